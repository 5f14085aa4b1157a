#include "album/generate/runfolder.h"

#include "album/document/naming.h"
#include "album/generate/outputfolder/outputrecord.h"
#include "album/generate/outputfolder/protectedfiles.h"
#include "platform/fileio/folderidentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace generate {

namespace {

constexpr qint64 MostCopied = qint64(1) << 31;

// The file just written keeps the mode of the one it replaced; the album's files are readable and
// writable by their owner, as the album always made them. Only the file written is changed: the
// name is opened without following a link and must still be that file.
void allowReadWrite(const fileio::Folder &folder, const QString &name, const fileio::EntryFacts &written)
{
    if ((written.mode & 0600) == 0600)
        return;
    const int fd = ::openat(folder.descriptor(), QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && fileio::identityOf(st) == written.identity()
        && ::fchmod(fd, (st.st_mode & 07777) | 0600) != 0) {
        // A mode that cannot be set leaves the file as readable as it was.
    }
    ::close(fd);
}

} // namespace

RunFolder::RunFolder(fileio::Folder folder, QString path, QString recordName)
    : m_folder(std::move(folder)), m_path(std::move(path)), m_recordName(std::move(recordName))
{
}

std::unique_ptr<RunFolder> RunFolder::open(const QString &path, fileio::FolderIdentity chosen, QString *error)
{
    const QString folderPath = document::withSlash(path);
    const QString recordName = outputfolder::outputrecord::folderName(folderPath);
    fileio::Folder folder = fileio::Folder::open(folderPath, error);
    if (!folder.isOpen())
        return nullptr;
    // The folder opened is the one that was checked: another that took the path on the way is not.
    if ((chosen.valid() && folder.identity() != chosen) || !folder.isAt(folderPath)) {
        if (error)
            *error = QStringLiteral("the folder changed while it was being opened");
        return nullptr;
    }
    return std::unique_ptr<RunFolder>(new RunFolder(std::move(folder), folderPath, recordName));
}

void RunFolder::keepJournal(std::unique_ptr<outputfolder::GeneratedFiles::Journal> journal)
{
    const std::lock_guard lock(m_mutex);
    m_journal = std::move(journal);
}

bool RunFolder::stillThere()
{
    if (m_lost)
        return false;
    if (m_folder.isAt(m_path))
        return true;
    m_lost = true;
    return false;
}

bool RunFolder::mayChange(const QString &name, QString *error) const
{
    if (m_writing)
        m_writing(name);
    const std::optional<fileio::EntryFacts> there = m_folder.facts(name);
    if (!there || !m_protected.covers(there->identity()))
        return true;
    if (error)
        *error = QStringLiteral("\"%1\" is one of the album's own photos or sound files").arg(shownPath(name));
    return false;
}

void RunFolder::watchOverwrites(const QStringList &names)
{
    m_watched = QSet<QString>(names.begin(), names.end());
}

bool RunFolder::holdsAlready(const QString &name, const QByteArray &bytes) const
{
    // A larger file is not read at all: it cannot hold the same bytes.
    QByteArray old;
    return m_folder.readFile(name, bytes.size(), &old, nullptr) && old == bytes;
}

void RunFolder::wrote(const QString &name, const fileio::EntryFacts &facts, bool changed)
{
    allowReadWrite(m_folder, name, facts);
    const std::optional<outputfolder::GeneratedFiles::Stamp> stamp = outputfolder::GeneratedFiles::stampOf(facts);
    const std::lock_guard lock(m_mutex);
    if (changed && !m_overwritten.contains(name))
        m_overwritten << name;
    if (!stamp)
        return;
    if (m_journal)
        m_journal->add(name, *stamp);
    m_written.insert_or_assign(name, *stamp);
}

bool RunFolder::replace(const QString &name, const QByteArray &bytes, QString *error)
{
    if (!mayChange(name, error))
        return false;
    // A file left in place by the emptying that already holds these bytes (the album's own, made
    // again) loses nothing.
    const bool changed = m_watched.contains(name) && !holdsAlready(name, bytes);
    fileio::EntryFacts facts;
    if (!m_folder.replaceFile(name, bytes, error, fileio::Sync::Deferred, &facts))
        return false;
    wrote(name, facts, changed);
    return true;
}

bool RunFolder::copyIn(const QString &source, const QString &name, QString *error)
{
    if (!mayChange(name, error))
        return false;
    bool changed = false;
    if (m_watched.contains(name)) {
        const std::optional<fileio::EntryFacts> old = m_folder.facts(name);
        QByteArray bytes;
        changed = !old || !fileio::readRegularFile(source, old->size, &bytes, nullptr) || !holdsAlready(name, bytes);
    }
    fileio::EntryFacts facts;
    if (!m_folder.copyFileIn(source, name, error, fileio::Sync::Deferred, &facts))
        return false;
    wrote(name, facts, changed);
    return true;
}

bool RunFolder::copyWithin(const QString &from, const QString &to, QString *error)
{
    QByteArray bytes;
    return m_folder.readFile(from, MostCopied, &bytes, error) && replace(to, bytes, error);
}

bool RunFolder::remove(const QString &name, QString *error)
{
    if (!mayChange(name, error))
        return false;
    bool gone = false;
    return m_folder.remove(name, error, &gone);
}

bool RunFolder::isFile(const QString &name, const QString &path) const
{
    const std::optional<fileio::EntryFacts> here = m_folder.facts(name);
    return here && fileio::fileIdentity(path) == here->identity();
}

int RunFolder::openToRead(const QString &name, QString *error) const
{
    return m_folder.openFile(name, error);
}

QString RunFolder::shownPath(const QString &name) const
{
    return m_path + name;
}

std::map<QString, outputfolder::GeneratedFiles::Stamp> RunFolder::written() const
{
    const std::lock_guard lock(m_mutex);
    return m_written;
}

QStringList RunFolder::overwritten() const
{
    const std::lock_guard lock(m_mutex);
    QStringList paths;
    for (const QString &name : m_overwritten)
        paths << m_path + name;
    return paths;
}

} // namespace generate
