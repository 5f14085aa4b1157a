#include "cleaner/app/leftovers.h"

#include "platform/fileio/folder.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

// A lock on the folder itself: shared while a repair writes in it, taken alone to tidy it.
int lockFolder(const QString &folder, int how)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, how) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void removeFrom(const fileio::Folder &folder, QStringList *removed)
{
    QStringList names;
    if (!folder.names(&names, nullptr))
        return;
    for (const QString &name : std::as_const(names)) {
        const std::optional<fileio::EntryFacts> facts = folder.facts(name);
        if (isLeftoverName(name) && facts && facts->kind == fileio::EntryFacts::Kind::File
            && folder.remove(name, nullptr))
            removed->append(folder.shownPath(name));
    }
}

} // namespace

bool isLeftoverName(const QString &fileName)
{
    // The partner names of fileio (a base-36 number of at most 7 digits) and libzip's temporary
    // archive (the archive's name and six letters or digits).
    static const QRegularExpression pattern(
        QStringLiteral("^(\\.~[0-9a-z]{1,7}\\.(tmp|old)|SaltruneBK[^/]*\\.zip\\.[A-Za-z0-9]{6})$"));
    return pattern.match(fileName).hasMatch();
}

QStringList removeLeftovers(const QString &prefixFolder, const QString &backupFolder)
{
    QStringList removed;
    if (!prefixFolder.isEmpty()) {
        const fileio::Folder prefix = fileio::Folder::open(prefixFolder, nullptr);
        if (prefix.isOpen())
            removeFrom(prefix, &removed);
    }
    const int lock = lockFolder(backupFolder, LOCK_EX | LOCK_NB);
    if (lock < 0)
        return removed; // missing, or a repair of another instance works there now
    const fileio::Folder backups = fileio::Folder::open(backupFolder, nullptr);
    if (backups.isOpen())
        removeFrom(backups, &removed);
    ::close(lock);
    return removed;
}

BackupFolderInUse::BackupFolderInUse(const QString &backupFolder) : m_fd(lockFolder(backupFolder, LOCK_SH)) {}

BackupFolderInUse::~BackupFolderInUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace app
