/*
 * Searches a drive's host folder tree for .lnk files whose targets no longer exist, and adds one
 * ProblemRecord for each. GetAllHardDrives picks the fixed drive named by the section, and
 * ScanDrive checks that its host root can be used. DriveSearch then runs findFiles depth first,
 * listing the files of a folder before searching its subfolders. A set of (device, inode) pairs
 * ensures each folder is entered once even when links lead to it again. Links to folders are
 * followed only while they stay inside the drive.
 */
#include "cleaner/scan/shortcutsearch.h"

#include "cleaner/scan/drivefolders.h"
#include "cleaner/scan/drivewalk.h"
#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/pathhelpers.h"
#include "cleaner/scan/textpos.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace winenv;

namespace scan {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// One search of one drive; it keeps the folders already visited and the CD-ROM drive whose targets
// are never reported.
class DriveSearch
{
public:
    DriveSearch(ScanContext &context, const QString &section, const QString &driveRoot)
        : m_context(context), m_section(section), m_cdRom(GetCdRom(context)), m_folders({driveRoot})
    {
    }

    void findFiles(const QString &hostFolder, QString windowsFolder);

private:
    struct Listing
    {
        QStringList files;
        QStringList folders;
    };

    bool openFolder(const QString &hostFolder, Listing &listing);
    bool leadsIntoDrive(const QString &hostFolder, const char *name) const;
    void examineShortcut(const QString &hostPath, const QString &windowsPath);

    ScanContext &m_context;
    QString m_section;
    QString m_cdRom;
    DriveFolders m_folders;
    // Device and inode of every folder entered, so a folder reached through a second link is
    // skipped.
    std::set<FileId> m_visited;
};

bool DriveSearch::openFolder(const QString &hostFolder, Listing &listing)
{
    const int dirFd = open(QFile::encodeName(hostFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    struct stat st;
    // A folder is entered only if it can be stat'ed, has not been visited, and
    // unsearchedFolderReason gives no reason against it.
    const bool enter = fstat(dirFd, &st) == 0 && m_visited.insert({st.st_dev, st.st_ino}).second
                       && unsearchedFolderReason(dirFd).isEmpty();
    DIR *dir = enter ? fdopendir(dirFd) : nullptr;
    if (!dir) {
        close(dirFd);
        return false;
    }
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (!strcmp(name, ".") || !strcmp(name, ".."))
            continue;
        // The entry's type as the listing gives it; links (followed) and file systems that do
        // not tell need a stat. An entry that cannot be examined counts as a folder: listing
        // it later yields nothing.
        unsigned char type = entry->d_type;
        struct stat st;
        // With no type from the listing, an lstat first tells whether the entry is a link; the
        // later stat then follows it.
        if (type == DT_UNKNOWN && fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            type = DT_LNK;
        const bool link = type == DT_LNK;
        if (link || type == DT_UNKNOWN) {
            if (fstatat(dirfd(dir), name, &st, 0) != 0)
                type = DT_DIR;
            else
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // A link to a folder is followed only when its resolved path is one of the drive's own
        // folders.
        if (type == DT_DIR && link && !leadsIntoDrive(hostFolder, name))
            continue;
        if (type == DT_DIR)
            listing.folders.append(QFile::decodeName(name));
        else if (type == DT_REG)
            listing.files.append(QFile::decodeName(name));
    }
    closedir(dir);
    // Names are sorted without regard to case, so files are examined in the same order whatever
    // the host listing order is.
    const auto byName = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(listing.files.begin(), listing.files.end(), byName);
    std::sort(listing.folders.begin(), listing.folders.end(), byName);
    return true;
}

// A folder reached through a link is searched only where the link stays in the drive as
// Windows sees it (a user-folder link to its own folder included), never the home folder.
bool DriveSearch::leadsIntoDrive(const QString &hostFolder, const char *name) const
{
    char resolved[PATH_MAX];
    const QByteArray path = QFile::encodeName(hostFolder) + '/' + name;
    return realpath(path.constData(), resolved) && m_folders.contains(QFile::decodeName(resolved));
}

void DriveSearch::findFiles(const QString &hostFolder, QString windowsFolder)
{
    if (!windowsFolder.endsWith(QLatin1Char('\\')))
        windowsFolder += QLatin1Char('\\');
    Listing listing;
    // A return inside this lambda leaves only the file loop, so the folder loop below tests the
    // cancel flag again.
    bool searched = trapErrors(QStringLiteral("FindFilesAPI"), [&] {
        if (!openFolder(hostFolder, listing))
            return;
        for (const QString &name : std::as_const(listing.files)) {
            m_context.pendingEvents();
            if (blnCancelScan)
                return;
            const QString windowsPath = windowsFolder + name;
            m_context.valueShown(windowsPath);
            // The extension test only picks shortcut files; every file is still shown first.
            if (GetFileExtension(name) != QLatin1String("lnk"))
                continue;
            if (textpos::has(windowsPath, QStringLiteral("Temporary Internet Files"))
                || textpos::has(windowsPath, QStringLiteral("Recycled")))
                continue;
            examineShortcut(hostFolder + QLatin1Char('/') + name, windowsPath);
        }
    });
    // Subfolders are searched only when trapErrors returns true; a folder that could not be opened
    // has an empty listing anyway.
    if (!searched)
        return;
    for (const QString &name : std::as_const(listing.folders)) {
        if (blnCancelScan)
            return;
        findFiles(hostFolder + QLatin1Char('/') + name, windowsFolder + name);
        m_context.pendingEvents();
    }
}

void DriveSearch::examineShortcut(const QString &hostPath, const QString &windowsPath)
{
    QString target;
    trapErrors(QStringLiteral("GetTarget"), [&] { target = m_context.environment.shortcutTarget(hostPath); });
    // Targets on the CD-ROM drive, such as "D:\setup.exe", are never reported, since the disc may
    // simply be out.
    if (!m_cdRom.isEmpty() && textpos::has(target, m_cdRom + QLatin1Char('\\')))
        return;
    // A target containing "NODE" or with no dot anywhere (an empty target included) is skipped.
    if (textpos::has(target, QStringLiteral("NODE")) || !textpos::has(target, QStringLiteral(".")))
        return;
    // Only a target that pathState reports as Missing becomes a problem; a target whose state is
    // anything else is left alone.
    if (m_context.environment.pathState(target) != PathState::Missing)
        return;
    trapErrors(QStringLiteral("FileTargetPath"), [&] {
        ProblemRecord record;
        record.MainKey = m_section;
        // A shortcut "C:\Desk\old.lnk" pointing to "C:\Apps\old.exe" gives "C:\Apps\old.exe ->
        // C:\Desk\old.lnk".
        record.KeyValue = target + QStringLiteral(" -> ") + windowsPath;
        record.Section = m_section;
        record.FullKeyPath = windowsPath;
        m_context.lvwErrors.append(record);
    });
}

QString driveLabel(QChar letter)
{
    // The trailing space is dropped by trimmed() when the label is compared with a section name.
    return QStringLiteral("Drive ") + letter + QStringLiteral(": ");
}

} // namespace

QString GetCdRom(ScanContext &context)
{
    QString drive;
    trapErrors(QStringLiteral("GetCdRom"), [&] {
        // When there are several CD-ROM drives the last one in the list wins; the result has the
        // form "D:".
        for (const WinDrive &candidate : context.environment.drives()) {
            if (candidate.type == WinDrive::Type::CdRom)
                drive = QString(candidate.letter) + QLatin1Char(':');
        }
    });
    return drive;
}

void ScanDrive(ScanContext &context, const WinDrive &drive, const QString &section)
{
    trapErrors(QStringLiteral("ScanDrive"), [&] {
        if (blnCancelScan)
            return;
        struct statvfs volume;
        // A drive with no host root, or one whose root statvfs cannot reach, is not searched.
        if (drive.hostRoot.isEmpty() || statvfs(QFile::encodeName(drive.hostRoot).constData(), &volume) != 0)
            return;
        if (ownDrives({drive}, context.environment.registry().prefixDir()).isEmpty())
            return; // a drive that opens a folder outside the prefix, such as the host's root
        DriveSearch search(context, section, drive.hostRoot);
        search.findFiles(drive.hostRoot, QString(drive.letter) + QStringLiteral(":\\"));
    });
}

void GetAllHardDrives(ScanContext &context, const QList<ScanSection> &sections, const QString &section)
{
    trapErrors(QStringLiteral("GetAllHardDrives"), [&] {
        for (const WinDrive &drive : context.environment.drives()) {
            if (drive.type != WinDrive::Type::Fixed)
                continue;
            for (const ScanSection &row : sections) {
                if (blnCancelScan)
                    return;
                // For "Windows Shortcuts(Drive C:)" the text between the parentheses is "Drive
                // C:"; with no ")" the text runs to the end of the name.
                const int open = int(row.name.indexOf(QLatin1Char('(')));
                if (!row.checked || open < 0)
                    continue;
                const int close = int(row.name.indexOf(QLatin1Char(')')));
                const QString named = row.name.mid(open + 1, close < 0 ? -1 : close - open - 1);
                // A row matches only if its drive label, the drive's readiness and the section
                // asked for all agree, so at most one drive is searched per call.
                if (named.trimmed() == driveLabel(drive.letter).trimmed() && drive.ready
                    && shortcutSectionName(drive.letter) == section) {
                    ScanDrive(context, drive, section);
                    return;
                }
            }
            // Events run only after a drive that did not match; a match returns at once.
            context.pendingEvents();
        }
    });
}

} // namespace scan
