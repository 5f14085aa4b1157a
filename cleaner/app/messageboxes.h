#pragma once

#include "cleaner/app/productname.h"
#include "platform/ui/dialogs.h"

#include <QString>

namespace app {

// A report to the user: the information icon and the product name as title.
inline void info(const QString &text)
{
    ui::showInformation(text, productName);
}

// A question with Yes and No, the product name as title; true on Yes.
inline bool confirm(const QString &text)
{
    return ui::askYesNo(ui::BoxKind::Confirmation, text, productName);
}

} // namespace app
