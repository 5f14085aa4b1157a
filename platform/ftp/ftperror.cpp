#include "platform/ftp/ftperror.h"

using namespace ui;

namespace ftp {

FtpError::FtpError(Kind kind, const QString &message, int replyCode)
    : ui::Error(message), m_kind(kind), m_replyCode(replyCode)
{
}

} // namespace ftp
