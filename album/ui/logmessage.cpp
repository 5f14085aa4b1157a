#include "album/ui/logmessage.h"

#include "album/document/errorlog.h"
#include "platform/ui/datetexts.h"
#include "platform/ui/dialogs.h"

void LogMessage(const QString &programFolder, const QString &message)
{
    platform::showError(message);
    AppendErrorLog(programFolder, platform::nowText(), message);
}
