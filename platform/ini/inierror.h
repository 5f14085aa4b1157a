#pragma once

#include <QString>
#include <stdexcept>

namespace ini {

// Raised where an INI file cannot be opened or written, or a path cannot be used as given.
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ini
