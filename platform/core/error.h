#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// The project's own exception: carries its message as text, so messages with
// characters outside ASCII reach the error box unchanged. what() gives UTF-8.
// It lives in platform/core, the one library every other one may link, so the
// picture, INI, render, scan and FTP errors all derive from it and the window's
// guard shows any of them by its message without knowing the library it came from.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A text that is not a whole number (StrToInt).
class ConvertError : public Error
{
public:
    using Error::Error;
};

} // namespace core
