/*
 * Turns the bytes of the control connection into replies and parses the texts the client exchanges
 * with the server. ReplyParser holds the unread bytes: takeLine cuts one line off the front, and
 * next() groups lines into single-line or multi-line replies, keeping an unfinished reply across
 * calls until more bytes are fed. Reply::informativeLines shapes a reply into the lines an error
 * carries. The free functions read host texts and EPSV, PASV and PWD replies, build EPRT and PORT
 * arguments, and split NLST listings. Reply lines and listing names are decoded as UTF-8 or
 * Windows-1252.
 */
#include "platform/ftp/ftpreply.h"

#include "platform/fileio/windows1252.h"
#include "platform/ftp/ftperror.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <sys/socket.h>

namespace ftp {

namespace {

using Kind = FtpError::Kind;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "ddd" followed by ' ' or '-' (or nothing): the code, else -1.
int codeOf(const QByteArray &line, char *separator)
{
    // A line of exactly three digits counts as "ddd ", so it ends a reply just as a line with a
    // space after the code does.
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return -1;
    *separator = line.size() > 3 ? line[3] : ' ';
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

std::optional<int> validPort(qint64 port)
{
    if (port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

} // namespace

std::optional<QByteArray> ReplyParser::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) {
        // With no '\n' yet, a buffer already longer than MaxLineLength can never become a valid
        // line, so it is refused now instead of growing with every feed.
        if (m_buffer.size() > MaxLineLength)
            throw FtpError(Kind::Protocol, QStringLiteral("The server sent a reply line that is too long"));
        return std::nullopt;
    }
    // end counts a trailing CR, so 8192 bytes before the '\n' still pass, while 8193 are refused.
    if (end > MaxLineLength)
        throw FtpError(Kind::Protocol, QStringLiteral("The server sent a reply line that is too long"));
    QByteArray line = m_buffer.left(end);
    // end + 1 removes the '\n' as well, so the next call starts on the following line.
    m_buffer.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

std::optional<Reply> ReplyParser::next()
{
    while (std::optional<QByteArray> line = takeLine()) {
        char separator = ' ';
        const int code = codeOf(*line, &separator);
        const QString text = fileio::decodeUtf8OrWindows1252(*line);
        if (!m_inReply) {
            if (code < 0)
                throw FtpError(
                    Kind::Protocol,
                    QStringLiteral("The server sent something that is not an FTP reply: %1").arg(text.left(200)));
            m_partial = Reply{code, {text}};
            // "230-Welcome" opens a multi-line reply; "230 OK" is a whole reply and is returned at
            // once, and m_partial is reset for the next one.
            if (separator != '-')
                return std::exchange(m_partial, Reply{});
            m_inReply = true;
            continue;
        }
        // The count includes the first line, so a reply holds at most MaxReplyLines lines.
        if (m_partial.lines.size() >= MaxReplyLines)
            throw FtpError(Kind::Protocol, QStringLiteral("The server sent a reply that is too long"));
        m_partial.lines << text;
        // Only the first line's code followed by a space ends the reply. Lines such as "230-more",
        // "  text" or "220 other" are kept as text: "230-A", "230-B", "230 C" give one reply of
        // three lines.
        if (code == m_partial.code && separator == ' ') {
            m_inReply = false;
            return std::exchange(m_partial, Reply{});
        }
    }
    return std::nullopt;
}

namespace {

// A line of nothing but how long a transfer took and how fast it went, as
// some servers end every transfer reply with: no reason for anything.
bool isTimingOnly(const QString &text)
{
    // Case-insensitive, so "0.027 seconds (measured here), 1.20 Mbytes per second" and "2
    // Seconds." both match, while a line that gives any other text does not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d+(?:[.,]\d+)? seconds?(?: \([^)]*\))?(?:, \d+(?:[.,]\d+)? [KMG]?bytes per second)?\.?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

QString withoutOuterBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QStringList Reply::informativeLines() const
{
    const QString codeText = QString::number(code);
    QStringList texts;
    QSet<QString> seen;
    for (const QString &line : lines) {
        // The code a server repeats on each line ("451-", "451 ") is said once, in front.
        const bool coded = line.startsWith(codeText) && (line.size() == 3 || line[3] == u'-' || line[3] == u' ');
        // Only a code followed by '-', ' ' or nothing is dropped. mid(4) removes the code and its
        // separator, so "4512 files" under code 451 is kept whole.
        const QString text = withoutOuterBlanks(coded ? line.mid(4) : line);
        // A text repeated after stripping is kept only once, at its first place.
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            texts << text;
        }
    }
    QStringList informative;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(informative),
                 [](const QString &text) { return !isTimingOnly(text); });
    // When every line is a timing, those lines are still better than nothing, so they are kept.
    if (informative.isEmpty())
        informative = texts;
    // A reply whose lines are all blank, or that has no lines, is reported as its bare code, such
    // as "550".
    if (informative.isEmpty())
        return {codeText};
    informative.first().prepend(codeText + QLatin1Char(' '));
    // An error box holds a reason, not a server's whole banner.
    if (informative.size() > MaxInformativeLines) {
        // With 25 lines and MaxInformativeLines 20: more = 25 - 19 = 6, so 19 lines stay and "(and
        // 6 more lines)" is added, 20 lines in all.
        const qsizetype more = informative.size() - (MaxInformativeLines - 1);
        informative.resize(MaxInformativeLines - 1);
        informative << QStringLiteral("(and %1 more lines)").arg(more);
    }
    return informative;
}

namespace {

bool isIpv6Address(const QString &text)
{
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// A bare IPv6 address followed by ":port", such as "::1:2207" or
// "2001:db8::5:2121": the address before the last colon, the port after it.
std::optional<HostPort> bareIpv6WithPort(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // At least two colons are needed, since one colon is read as "name:port" before this function
    // is called.
    if (colon <= 0 || text.count(QLatin1Char(':')) < 2)
        return std::nullopt;
    const QString portText = text.mid(colon + 1);
    // At most five decimal digits, so toLongLong cannot overflow; validPort then keeps 1..65535.
    // "2001:db8::5:2121" gives the address "2001:db8::5" and port 2121. "::1" is not matched,
    // because ":" is no address, so it stays a plain host.
    const bool decimal = !portText.isEmpty() && portText.size() <= 5
                         && std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); });
    const std::optional<int> port = decimal ? validPort(portText.toLongLong()) : std::nullopt;
    if (!port || !isIpv6Address(text.left(colon)))
        return std::nullopt;
    return HostPort{text.left(colon), *port};
}

} // namespace

HostPort ParseHostPort(const QString &text, int defaultPort)
{
    HostPort out{text.trimmed(), defaultPort};
    QString portText;
    // "[::1]:2121" gives host "::1" and port 2121, and "[::1]" keeps defaultPort. Text after ']'
    // that does not start with ':' is dropped; without a ']' the whole text stays the host.
    if (out.host.startsWith(QLatin1Char('['))) {
        const qsizetype close = out.host.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = out.host.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                portText = rest.mid(1);
            out.host = out.host.mid(1, close - 1);
        }
    } else if (out.host.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = out.host.indexOf(QLatin1Char(':'));
        portText = out.host.mid(colon + 1);
        out.host = out.host.left(colon);
    } else if (const std::optional<HostPort> ambiguous = bareIpv6WithPort(out.host)) {
        // "::1:2207" is itself an address; which one was meant cannot be told.
        throw FtpError(Kind::BadArgument,
                       QStringLiteral("\"%1\" reads as an IPv6 address and a port; write the address in brackets, "
                                      "as %2")
                           .arg(out.host, HostPortText(*ambiguous, true)));
    }
    // "name:" leaves portText empty, so defaultPort stays. "abc" fails the ok flag, and "70000" or
    // "0" fail validPort.
    if (!portText.isEmpty()) {
        bool ok = false;
        const std::optional<int> port = validPort(portText.toLongLong(&ok));
        if (!ok || !port)
            throw FtpError(Kind::BadArgument, QStringLiteral("\"%1\" is not a valid port").arg(portText));
        out.port = *port;
    }
    return out;
}

QString HostPortText(const HostPort &hostPort, bool alwaysPort)
{
    // A host containing a colon is an IPv6 address, and it is bracketed so that its colons are not
    // read as the port's.
    const QString host = hostPort.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + hostPort.host + QLatin1Char(']')
                                                                  : hostPort.host;
    return hostPort.port == 21 && !alwaysPort ? host : host + QLatin1Char(':') + QString::number(hostPort.port);
}

std::optional<int> ParseEpsvPort(const QString &replyText)
{
    // The delimiter is any one character, written three times before the digits and once after
    // them, through the back-reference: "(|||6446|)" gives 6446.
    static const QRegularExpression pattern(QStringLiteral(R"(\((.)\1\1(\d+)\1\))"));
    const QRegularExpressionMatch m = pattern.match(replyText);
    if (!m.hasMatch())
        return std::nullopt;
    return validPort(m.captured(2).toLongLong());
}

std::optional<int> ParsePasvPort(const QString &replyText)
{
    static const QRegularExpression pattern(QStringLiteral(R"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))"));
    const QRegularExpressionMatch m = pattern.match(replyText);
    if (!m.hasMatch())
        return std::nullopt;
    // Only the last two numbers count: "(192,168,0,2,25,10)" gives 25 * 256 + 10 = 6410. A number
    // above 255 is refused, and so is a port that works out to 0.
    const int high = m.captured(5).toInt();
    const int low = m.captured(6).toInt();
    if (high > 255 || low > 255)
        return std::nullopt;
    return validPort(high * 256 + low);
}

QString ParsePwdReply(const QString &replyText)
{
    const qsizetype open = replyText.indexOf(QLatin1Char('"'));
    // mid(4) drops the code and its separator. With quotes, "257 "/a ""b"" dir"" gives /a "b" dir;
    // an unclosed quote runs to the end of the text.
    if (open < 0)
        return replyText.mid(4).trimmed();
    QString out;
    for (qsizetype i = open + 1; i < replyText.size(); ++i) {
        if (replyText[i] != QLatin1Char('"')) {
            out += replyText[i];
        } else if (i + 1 < replyText.size() && replyText[i + 1] == QLatin1Char('"')) {
            out += QLatin1Char('"');
            ++i;
        } else {
            break;
        }
    }
    return out;
}

QString EprtArgument(int family, const QString &host, int port)
{
    return QStringLiteral("|%1|%2|%3|").arg(family == AF_INET6 ? 2 : 1).arg(host).arg(port);
}

QString PortArgument(const QString &ipv4Host, int port)
{
    QString h = ipv4Host;
    h.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("%1,%2,%3").arg(h).arg(port / 256).arg(port % 256);
}

QStringList ParseNameList(const QByteArray &data)
{
    QStringList names;
    // Lines may end in LF or CR LF, because any CR before the '\n' is stripped; lines left empty
    // are skipped.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        names << fileio::decodeUtf8OrWindows1252(line);
    }
    return names;
}

} // namespace ftp
