#pragma once

#include "platform/fileio/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace render {

// The folder the renderer's files go into, named by file name: the output folder as its caller
// opened it, so that no rename, replacement or link put in its place meanwhile can redirect a
// write. A generation gives its own, which also records what it writes; the caller that gives
// none gets one opened for the call.
class OutputFiles
{
public:
    virtual ~OutputFiles() = default;

    // name written whole with bytes, in the place of what is there (a link there is replaced,
    // never written through); false with the reason in error.
    virtual bool replace(const QString &name, const QByteArray &bytes, QString *error) = 0;
    // The file at source (a path outside) copied over name, the same way.
    virtual bool copyIn(const QString &source, const QString &name, QString *error) = 0;
    // name removed (a link itself, never what it names); a name that is not there counts as removed.
    virtual bool remove(const QString &name, QString *error) = 0;
    // Whether name is the file at path, by another name too (the photo itself in its own folder).
    virtual bool isFile(const QString &name, const QString &path) const = 0;
    // name opened to read, when it is a regular file (never through a link): a descriptor the
    // caller closes, or -1 with the reason in error.
    virtual int openToRead(const QString &name, QString *error) const = 0;
    // The path of name, for messages.
    virtual QString shownPath(const QString &name) const = 0;
};

// The folder at path, opened once for the caller's writes, each synced as sync says; nothing, with
// the reason in error, when it cannot be opened.
std::unique_ptr<OutputFiles> OpenOutputFiles(const QString &path, fileio::Sync sync, QString *error);

} // namespace render
