#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ftp {

// One reply of the server: its three-digit code and its lines as received
// (a multi-line reply has several), without line ends.
struct Reply
{
    int code = 0;
    QStringList lines;

    // The last line, code included: where the figures of a reply stand.
    QString text() const { return lines.isEmpty() ? QString() : lines.last(); }
    // The lines a person reads, as errors carry them: the first with the code
    // in front ("451 Error during write to file"), the others without the
    // code the server repeats on them; lines of transfer timings only
    // ("451 0.027 seconds (measured here), 1.20 Mbytes per second") are left
    // out, unless there is nothing else. At most MaxInformativeLines, the
    // last then saying how many more there were.
    QStringList informativeLines() const;
    static constexpr int MaxInformativeLines = 20;
    bool preliminary() const { return code >= 100 && code < 200; }
    bool positive() const { return code >= 200 && code < 400; }
};

// Collects the bytes of the control connection into replies. A reply line is
// at most MaxLineLength bytes and a reply at most MaxReplyLines lines, so a
// server cannot make the client hold without end.
class ReplyParser
{
public:
    static constexpr int MaxLineLength = 8192;
    static constexpr int MaxReplyLines = 1000;

    void feed(const char *data, qsizetype size) { m_buffer.append(data, size); }
    // The next complete reply, or nullopt while more bytes are needed. Throws
    // FtpError (Protocol) on a malformed or oversized reply.
    std::optional<Reply> next();

private:
    std::optional<QByteArray> takeLine();

    QByteArray m_buffer;
    Reply m_partial;
    bool m_inReply = false;
};

// A host text "name", "name:port", "[v6 address]" or "[v6 address]:port".
struct HostPort
{
    QString host;
    int port = 21;
};
// Throws FtpError (BadArgument) on a port that is not 1..65535, and on a
// bare IPv6 address followed by a port ("::1:2207"), which must be written
// in brackets.
HostPort ParseHostPort(const QString &text, int defaultPort = 21);
// The inverse: the port is written only when it is not 21, unless alwaysPort.
QString HostPortText(const HostPort &hostPort, bool alwaysPort = false);

// The port of a 229 reply "Entering Extended Passive Mode (|||port|)".
std::optional<int> ParseEpsvPort(const QString &replyText);
// The port of a 227 reply "Entering Passive Mode (h1,h2,h3,h4,p1,p2)"; the
// address in it is not used: data connections go to the control peer.
std::optional<int> ParsePasvPort(const QString &replyText);
// The folder of a 257 reply: the quoted text with doubled quotes undone; the
// text after the code when there are no quotes.
QString ParsePwdReply(const QString &replyText);

// The arguments of EPRT and PORT for a numeric address and port.
QString EprtArgument(int family, const QString &host, int port);
QString PortArgument(const QString &ipv4Host, int port);

// The names of an NLST listing: one a line, without line ends and empty
// lines, each kept whole: an entry "other/x.jpg" is not the file x.jpg here.
QStringList ParseNameList(const QByteArray &data);

} // namespace ftp
