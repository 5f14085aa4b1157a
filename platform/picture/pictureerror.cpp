#include "platform/picture/pictureerror.h"

namespace picture {

static QString joinMessage(const QString &fileName, const QString &reason)
{
    return fileName.isEmpty() ? reason : fileName + QStringLiteral(": ") + reason;
}

PictureError::PictureError(const QString &fileName, const QString &reason)
    : std::runtime_error(joinMessage(fileName, reason).toStdString()), m_fileName(fileName), m_reason(reason)
{
}

QString PictureError::message() const
{
    return joinMessage(m_fileName, m_reason);
}

} // namespace picture
