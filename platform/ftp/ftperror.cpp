/*
 * Builds every FtpError so that its lines are already passed through VisibleText: the two public
 * constructors hand their lines to the private one, which joins them with CR LF and appends the
 * part-left note to form the core::Error message. withPartLeft builds a new error from the stored
 * lines and adds that note, so the message and headline() both end with it.
 */
#include "platform/ftp/ftperror.h"

namespace ftp {

namespace {

QStringList visibleLines(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out << VisibleText(line);
    return out;
}

QString partLeftNote(const QString &remoteName, const QString &why)
{
    return QStringLiteral("; the part of %1 that arrived may still be on the server (%2)").arg(remoteName, why);
}

} // namespace

FtpError::FtpError(Kind kind, const QString &message, int replyCode)
    : FtpError(kind, QStringList{VisibleText(message)}, replyCode, {})
{
}

FtpError::FtpError(const Reply &reply) : FtpError(Kind::Reply, visibleLines(reply.informativeLines()), reply.code, {})
{
}

FtpError::FtpError(Kind kind, QStringList lines, int replyCode, QString partLeftNote)
    : core::Error(lines.join(QLatin1String("\r\n")) + partLeftNote), m_kind(kind), m_replyCode(replyCode),
      m_lines(std::move(lines)), m_partLeftNote(std::move(partLeftNote))
{
}

QString FtpError::headline() const
{
    return (m_lines.isEmpty() ? QString() : m_lines.first()) + m_partLeftNote;
}

FtpError FtpError::withPartLeft(const QString &remoteName, const QString &why) const
{
    // The note is made visible as a whole because remoteName and why arrive unfiltered. m_lines
    // are visible already and are reused as they are.
    FtpError out(m_kind, m_lines, m_replyCode, VisibleText(partLeftNote(remoteName, why)));
    out.m_partLeft = VisibleText(why);
    return out;
}

QString VisibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 (below 0x20), DEL and C1 (0x7F to 0x9F) are rewritten as two uppercase hex digits: a
        // tab becomes "\x09" and DEL becomes "\x7F". Every other character, non-ASCII included, is
        // kept.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace ftp
