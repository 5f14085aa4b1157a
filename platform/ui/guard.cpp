#include "platform/ui/guard.h"

#include "platform/ui/dialogs.h"
#include "platform/core/error.h"

using namespace core;

namespace ui {

void showException(const QString &message) noexcept
{
    try {
        messageBox(BoxKind::Error, message, BoxButtons::Ok, defaultCaption(BoxKind::Plain));
    } catch (...) {
        // Nothing sensible is left to do when even the box fails (out of memory).
    }
}

void showException(const std::exception &error) noexcept
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        showException(own->message());
    else
        showException(QString::fromUtf8(error.what()));
}

} // namespace ui
