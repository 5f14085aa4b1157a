#pragma once

#include "platform/core/error.h"

namespace ftp {

// Every failure of the FTP client. The message is the server's reply line
// (code included) when the server refused something, else the socket error or
// the reason the client gave up; it never holds a password, and control
// characters the server sent are written visibly (VisibleText), so the
// message is safe for a log read in a terminal.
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

    FtpError(Kind kind, const QString &message, int replyCode = 0);

    Kind kind() const noexcept { return m_kind; }
    int replyCode() const noexcept { return m_replyCode; }

private:
    Kind m_kind;
    int m_replyCode;
};

// text with every control character (C0, DEL, C1) written as "\xHH".
QString VisibleText(const QString &text);

} // namespace ftp
