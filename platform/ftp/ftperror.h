#pragma once

#include "platform/core/error.h"
#include "platform/ftp/ftpreply.h"

#include <QStringList>

namespace ftp {

// Every failure of the FTP client. The message is the server's reply (code
// included, one line a line of the reply) when the server refused something,
// else the socket error or the reason the client gave up; it never holds a
// password, and control characters the server sent are written visibly
// (VisibleText), so the message is safe for a log read in a terminal.
class FtpError : public core::Error
{
public:
    enum class Kind {
        Reply,        // the server answered with an error; replyCode() holds its code
        HostNotFound, // the host name could not be resolved
        Socket,       // connect refused, connection reset or closed, and the like
        Timeout,      // no connection or no reply within the time-out
        Aborted,      // abort() was called
        BadArgument,  // a text with a line break or NUL; nothing was sent
        Protocol,     // a reply the client cannot understand
        LocalFile,    // the file to send cannot be read
    };

    // message is one line: a line break in it is written visibly too.
    FtpError(Kind kind, const QString &message, int replyCode = 0);
    // The server's error reply, its lines as Reply::informativeLines gives them.
    explicit FtpError(const Reply &reply);

    Kind kind() const noexcept { return m_kind; }
    int replyCode() const noexcept { return m_replyCode; }
    // The first line of the message, with the note of a part left: what a
    // one-line status shows.
    QString headline() const;
    // Why the part of a stored file that arrived may still be on the server
    // (its DELE refused or never sent); empty when no part was left. The
    // message and the headline end with a note of it.
    const QString &partLeft() const noexcept { return m_partLeft; }
    // This error with the note that the part of remoteName that arrived may
    // still be on the server, for the reason why.
    FtpError withPartLeft(const QString &remoteName, const QString &why) const;

private:
    FtpError(Kind kind, QStringList lines, int replyCode, QString partLeftNote);

    Kind m_kind;
    int m_replyCode;
    QStringList m_lines; // written visibly
    QString m_partLeft;
    QString m_partLeftNote;
};

// text with every control character (C0, DEL, C1) written as "\xHH".
QString VisibleText(const QString &text);

} // namespace ftp
