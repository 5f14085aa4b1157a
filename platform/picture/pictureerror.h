#pragma once

#include "platform/core/error.h"

#include <QString>

namespace picture {

// Every failure of the picture readers and writers: a missing or unreadable file, a malformed or
// truncated picture, a picture too large to hold, a failed save. The message names the file.
class PictureError : public core::Error
{
public:
    PictureError(const QString &fileName, const QString &reason);

    QString fileName() const { return m_fileName; }
    QString reason() const { return m_reason; }
    // message() is "<file name>: <reason>", the text callers show and log.

private:
    QString m_fileName;
    QString m_reason;
};

} // namespace picture
