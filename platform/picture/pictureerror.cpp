/*
 * Builds the message callers show from file name and reason, and also keeps both apart; an empty
 * name leaves just the reason.
 */
#include "platform/picture/pictureerror.h"

namespace picture {

static QString joinMessage(const QString &fileName, const QString &reason)
{
    return fileName.isEmpty() ? reason : fileName + QStringLiteral(": ") + reason;
}

PictureError::PictureError(const QString &fileName, const QString &reason)
    : core::Error(joinMessage(fileName, reason)), m_fileName(fileName), m_reason(reason)
{
}

} // namespace picture
