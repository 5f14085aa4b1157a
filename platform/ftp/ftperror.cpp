#include "platform/ftp/ftperror.h"

namespace ftp {

FtpError::FtpError(Kind kind, const QString &message, int replyCode)
    : platform::Error(message), m_kind(kind), m_replyCode(replyCode)
{
}

} // namespace ftp
