/*
 * Exposes an opened fileio::Folder as OutputFiles. Each operation is passed on to the folder by
 * name, and replacements and copies use the Sync chosen when it was opened. OpenOutputFiles gives
 * null when the folder cannot be opened.
 */
#include "album/render/outputfiles.h"

#include "platform/fileio/folder.h"

#include <QFile>

#include <sys/stat.h>

namespace render {

namespace {

class OpenedOutputFiles final : public OutputFiles
{
public:
    OpenedOutputFiles(fileio::Folder folder, fileio::Sync sync) : m_folder(std::move(folder)), m_sync(sync) {}

    bool replace(const QString &name, const QByteArray &bytes, QString *error) override
    {
        return m_folder.replaceFile(name, bytes, error, m_sync);
    }
    bool copyIn(const QString &source, const QString &name, QString *error) override
    {
        return m_folder.copyFileIn(source, name, error, m_sync);
    }
    bool remove(const QString &name, QString *error) override
    {
        // Whether an entry was actually there is not passed on; only remove's result is returned.
        bool gone = false;
        return m_folder.remove(name, error, &gone);
    }
    bool isFile(const QString &name, const QString &path) const override
    {
        const std::optional<fileio::EntryFacts> here = m_folder.facts(name);
        struct stat st
        {
        };
        // True only when the folder's entry and the file at path are the same file by device and
        // inode. It is false when the name is absent or stat fails.
        return here && ::stat(QFile::encodeName(path).constData(), &st) == 0 && here->device == quint64(st.st_dev)
               && here->inode == quint64(st.st_ino);
    }
    int openToRead(const QString &name, QString *error) const override { return m_folder.openFile(name, error); }
    QString shownPath(const QString &name) const override { return m_folder.shownPath(name); }

private:
    fileio::Folder m_folder;
    fileio::Sync m_sync;
};

} // namespace

std::unique_ptr<OutputFiles> OpenOutputFiles(const QString &path, fileio::Sync sync, QString *error)
{
    fileio::Folder folder = fileio::Folder::open(path, error);
    // Any error text is whatever Folder::open left in error.
    if (!folder.isOpen())
        return nullptr;
    return std::make_unique<OpenedOutputFiles>(std::move(folder), sync);
}

} // namespace render
