#include "platform/ftp/ftperror.h"

namespace ftp {

FtpError::FtpError(Kind kind, const QString &message, int replyCode)
    : core::Error(VisibleText(message)), m_kind(kind), m_replyCode(replyCode)
{
}

QString VisibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace ftp
