/*
 * Reports a message twice: first in an error box, then appended with the current time text to the
 * program folder's error log.
 */
#include "album/ui/logmessage.h"

#include "album/document/errorlog.h"
#include "platform/ui/datetexts.h"
#include "platform/ui/dialogs.h"

using namespace document;

namespace albumui {

void LogMessage(const QString &programFolder, const QString &message)
{
    ui::showError(message);
    AppendErrorLog(programFolder, ui::nowText(), message);
}

} // namespace albumui
