#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace fileio {

// A whole file read from a place that anyone may have filled: the bytes, the status of the very
// file they came from, and why nothing was read.
struct RegularFile
{
    enum class Outcome {
        Read,    // bytes holds the file
        Missing, // nothing is there (a dangling link neither)
        Refused, // not a regular file, or larger than allowed: error says which
        Failed,  // it could not be opened or read: error says why
    };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    struct stat status
    {
    };             // of the file read (Read only)
    QString error; // the reason alone, such as "it is a FIFO, not a regular file"
};

// Reads the file at path, following links, without ever blocking or running without end: only a
// regular file is opened (looked at first, so a device is never opened, and checked again on the
// descriptor), the open does not wait for a writer, and at most the size the file has when opened
// is read. A file larger than largest bytes is refused unread.
RegularFile readRegularFile(const QString &path, qint64 largest);

// What kind of entry a status describes, in words: "a FIFO", "a folder", "a character device"...
QString fileKindText(mode_t mode);

} // namespace fileio
