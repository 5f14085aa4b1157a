#pragma once

#include <QString>

class QWidget;

namespace app {

// OpenWith: a page, file or web address opened in the program the desktop associates with
// it. A web address is opened as it stands; anything else is a local path, passed whole as
// one argument (no temporary file, no change of letter case). FileExt names the kind of
// document the caller means ("htm", "html"); the desktop tells it from the file itself.
// False when nothing could be started, after saying so; when the program started reports later
// that it could not open the page, that is said then. Either message says where the page is.
bool OpenWith(QWidget *frm, const QString &sFileName, const QString &FileExt);

} // namespace app
