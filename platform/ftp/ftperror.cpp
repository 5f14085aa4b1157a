#include "platform/ftp/ftperror.h"

using namespace core;

namespace ftp {

FtpError::FtpError(Kind kind, const QString &message, int replyCode)
    : core::Error(message), m_kind(kind), m_replyCode(replyCode)
{
}

} // namespace ftp
