#include "cleaner/scan/drivewalk.h"

#include <QDir>

#include <optional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

using namespace fileio;

namespace scan {

namespace {

// File systems that describe the kernel rather than hold files; walking them is slow,
// endless or has side effects (autofs mounts on lookup).
bool isPseudoFileSystem(const struct statfs &fs)
{
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case SECURITYFS_MAGIC:
    case TRACEFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
    case NSFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
    case 0x19800202: // mqueue
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default: return false;
    }
}

bool hasEntry(int dirFd, const char *name)
{
    struct stat st;
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A folder with system.reg beside drive_c or dosdevices is a Wine prefix: the prefix under
// search reached again through a link into the home folder, or another installation.
bool isWinePrefix(int dirFd)
{
    return hasEntry(dirFd, "system.reg") && (hasEntry(dirFd, "drive_c") || hasEntry(dirFd, "dosdevices"));
}

// The device of /dev when it is the usual tmpfs of device nodes.
std::optional<dev_t> deviceFolderDevice()
{
    struct stat st;
    struct statfs fs;
    if (stat("/dev", &st) == 0 && statfs("/dev", &fs) == 0 && static_cast<unsigned long>(fs.f_type) == TMPFS_MAGIC)
        return st.st_dev;
    return std::nullopt;
}

} // namespace

QString unsearchedFolderReason(int folderFd)
{
    static const std::optional<dev_t> devices = deviceFolderDevice();
    struct stat st;
    struct statfs fs;
    if (fstat(folderFd, &st) != 0 || fstatfs(folderFd, &fs) != 0)
        return QStringLiteral("it cannot be examined");
    if (devices && st.st_dev == *devices)
        return QStringLiteral("it is in the system's device folder");
    if (isPseudoFileSystem(fs))
        return QStringLiteral("it is a file system of the kernel's own");
    if (isWinePrefix(folderFd))
        return QStringLiteral("it is a Wine prefix");
    return QString();
}

DriveWalk::DriveWalk(const QStringList &driveRoots, const QStringList &homes) : m_folders(driveRoots, homes)
{
    for (const QString &root : driveRoots)
        m_roots.append(QDir::cleanPath(root));
}

QString DriveWalk::rootOf(const QString &hostPath, QStringList *names) const
{
    const QString path = QDir::cleanPath(hostPath);
    QString best;
    for (const QString &root : m_roots)
        if (isInsideFolder(path, root) && path != root && root.size() > best.size())
            best = root;
    if (!best.isEmpty())
        *names = path.mid(best.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return best;
}

QString DriveWalk::existingName(const Folder &folder, const QString &name)
{
    if (folder.facts(name))
        return name;
    QStringList names;
    if (!folder.names(&names, nullptr))
        return QString();
    for (const QString &candidate : std::as_const(names))
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return QString();
}

QString DriveWalk::refusal(const Folder &opened, const QString &shown, bool judgeWhere) const
{
    const QString real = judgeWhere ? opened.realPath() : QString();
    if (judgeWhere && (real.isEmpty() || !m_folders.contains(real)))
        return QStringLiteral("%1 leads to %2, outside the drives or to a home folder, where the scan does not go")
            .arg(shown, real.isEmpty() ? QStringLiteral("a place that cannot be told") : real);
    if (const QString why = unsearchedFolderReason(opened.descriptor()); !why.isEmpty())
        return QStringLiteral("the scan does not search %1: %2").arg(shown, why);
    return QString();
}

DriveWalk::Step DriveWalk::enter(const Folder &folder, const QString &name, bool makeMissing) const
{
    Step step;
    QString existing = existingName(folder, name);
    if (existing.isEmpty()) {
        if (!makeMissing)
            return step;      // Missing
        bool existed = false; // made meanwhile by someone else: as good
        if (!folder.makeFolder(name, &step.why, &existed)) {
            step.outcome = Step::Outcome::Failed;
            return step;
        }
        existing = name;
    }
    const std::optional<fileio::EntryFacts> facts = folder.facts(existing);
    if (!facts || (facts->kind != EntryFacts::Kind::Folder && facts->kind != EntryFacts::Kind::Link)) {
        step.outcome = Step::Outcome::Failed;
        step.why = QStringLiteral("%1 is in the way of the folder").arg(folder.shownPath(existing));
        return step;
    }
    const bool link = facts->kind == EntryFacts::Kind::Link;
    QString error;
    step.folder = link ? folder.folderThroughLink(existing, &error) : folder.folder(existing, &error);
    if (!step.folder.isOpen()) {
        // A link that leads nowhere, or to no folder: nothing of the path is there.
        step.outcome = link ? Step::Outcome::Missing : Step::Outcome::Failed;
        step.why = error;
        return step;
    }
    // A plain folder lies in its tree already; where a link leads is judged on the folder it
    // opened, so a link changed afterwards decides nothing.
    step.why = refusal(step.folder, folder.shownPath(existing), link);
    step.outcome = step.why.isEmpty() ? Step::Outcome::Reached : Step::Outcome::Refused;
    if (step.outcome != Step::Outcome::Reached)
        step.folder = Folder();
    return step;
}

DriveWalk::Step DriveWalk::parentOf(const QString &hostPath, bool makeMissing) const
{
    Step step;
    QStringList names;
    const QString root = rootOf(hostPath, &names);
    if (root.isEmpty()) {
        step.outcome = Step::Outcome::Refused;
        step.why = QStringLiteral("%1 lies on none of the prefix's drives").arg(hostPath);
        return step;
    }
    step.folder = Folder::open(root, &step.why);
    if (!step.folder.isOpen())
        return step; // Missing: the drive's folder is not there
    if (const QString why = refusal(step.folder, root, true); !why.isEmpty()) {
        step.folder = Folder();
        step.outcome = Step::Outcome::Refused;
        step.why = why;
        return step;
    }
    const QString name = names.takeLast();
    for (const QString &folderName : std::as_const(names)) {
        Step next = enter(step.folder, folderName, makeMissing);
        if (next.outcome != Step::Outcome::Reached)
            return next;
        step.folder = std::move(next.folder);
    }
    const QString existing = existingName(step.folder, name);
    step.name = existing.isEmpty() ? name : existing;
    step.outcome = Step::Outcome::Reached;
    step.why.clear();
    return step;
}

} // namespace scan
