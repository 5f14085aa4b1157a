#pragma once

#include "album/document/programvalues.h"

#include <QString>

namespace document {

// The navigation button sets of the preferences dialog's list: item 0 the
// text buttons, items 1 to 9 the numbered sets of NAVBUTS, item 10 the plain
// set (NAVBUTS/next.gif and its companions).

inline constexpr int ButtonSetCount = 11;

// The list's caption of item.
QString ButtonSetName(int item);

// Points the four button pictures at the set of item; item 0 (text buttons)
// and any item outside the list leave them as they are.
void SetButtonPictures(const ProgramFiles &files, SettingsMirrors &mirrors, int item);

// The picture that stands for item in the list ("<n>home.gif", "home.gif"),
// found in NAVBUTS without regard to case; empty for item 0 and when the
// folder holds no such file.
QString ButtonSetListPicture(const QString &programFolder, int item);

// The file of folder whose name equals name without regard to case: name
// itself when it exists as given, else the first match; empty when none.
QString FindFileIgnoringCase(const QString &folder, const QString &name);

} // namespace document
