/*
 * Answers whether a Windows path names something on the prefix's host folders, and which host path
 * it names, ignoring letter case. exists and hostPath parse the text into a WinPath. lookUp picks
 * the walk's starting folder: the drive's folder, or "/" for a host path. walk then steps through
 * the components one by one, trying the name as written first and falling back to a case-folded
 * search of the folder's listing. Listings are cached per host folder in m_listings and reused by
 * later calls until clearCache. windowsPath maps the other way, from host path to drive letter,
 * and touches no disk.
 */
#include "platform/winenv/pathlookup.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace winenv {

namespace {

QString joinHost(const QString &folder, const QString &name)
{
    // Avoids a doubled slash when the folder is the root: "/" and "etc" give "/etc", "/a" and "b"
    // give "/a/b".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

enum class EntryKind { Folder, File, Absent, Error };

// What a host path is, following links; a link to nothing cannot be judged.
EntryKind entryKind(const QString &hostPath)
{
    struct stat st
    {
    };
    // stat follows links, so a link whose target is gone fails here; that failure, like any other,
    // reads as Error rather than Absent.
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return EntryKind::Error;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
}

// lstat, which tells "no such entry" apart from every other failure.
EntryKind entryPresence(const QString &hostPath)
{
    struct stat st
    {
    };
    // lstat does not follow links, so even a dangling link counts as present; File here only means
    // "present", and only ENOENT is reported Absent.
    if (::lstat(QFile::encodeName(hostPath).constData(), &st) == 0)
        return EntryKind::File;
    return errno == ENOENT ? EntryKind::Absent : EntryKind::Error;
}

bool looksLikeShortName(const QString &component)
{
    // A tilde is taken as the mark of a short name such as PROGRA~1.
    return component.contains(u'~');
}

} // namespace

// If windowsDirectory does not parse as a drive path, m_system32 is Unknown and underSystem32
// never matches.
PathLookup::PathLookup(QList<WinDrive> drives, const QString &windowsDirectory, bool is64Bit)
    : m_drives(std::move(drives)), m_system32(WinPath::parse(windowsDirectory + QLatin1String("\\system32"))),
      m_is64Bit(is64Bit)
{
}

PathState PathLookup::exists(const QString &windowsPath)
{
    const WinPath path = WinPath::parse(windowsPath);
    if (path.kind == WinPath::Kind::Unknown)
        return PathState::Unknown;
    const PathState state = lookUp(path, nullptr);
    WinPath wow;
    // Only a Missing result is retried, once, under syswow64 on a 64-bit prefix; Exists and
    // Unknown are returned as they are.
    if (state == PathState::Missing && m_is64Bit && underSystem32(path, wow))
        return lookUp(wow, nullptr);
    return state;
}

QString PathLookup::hostPath(const QString &windowsPath)
{
    const WinPath path = WinPath::parse(windowsPath);
    if (path.kind == WinPath::Kind::Unknown)
        return {};
    QString host;
    lookUp(path, &host);
    return host;
}

QString PathLookup::windowsPath(const QString &hostPath) const
{
    const WinDrive *best = nullptr;
    for (const WinDrive &d : m_drives) {
        if (d.hostRoot.isEmpty())
            continue;
        // A root of "/" holds every path; otherwise the path must equal the root or continue past
        // it with a separator, so /home/ab is not inside /home/a.
        const bool inside = d.hostRoot == QLatin1String("/") || hostPath == d.hostRoot
                            || hostPath.startsWith(d.hostRoot + u'/');
        // The longest matching root wins: with C at /p/drive_c and Z at /, the path /p/drive_c/x
        // maps to C:\x, not Z:\p\drive_c\x.
        if (inside && (!best || d.hostRoot.size() > best->hostRoot.size()))
            best = &d;
    }
    if (!best)
        return {};
    // Strips the root and its separator; with root /p/drive_c, /p/drive_c/a/b/ becomes "a/b" once
    // trailing slashes go, then C:\a\b.
    QString rest = best->hostRoot == QLatin1String("/") ? hostPath.mid(1) : hostPath.mid(best->hostRoot.size() + 1);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    return best->rootPath() + rest.replace(u'/', u'\\');
}

PathState PathLookup::lookUp(const WinPath &path, QString *host)
{
    QString root;
    if (path.kind == WinPath::Kind::Host) {
        root = QStringLiteral("/");
    } else {
        const WinDrive *drive = driveFor(path.drive);
        // An unknown letter or a drive folder that does not resolve gives no host path; host is
        // left untouched.
        if (!drive || drive->hostRoot.isEmpty())
            return PathState::Unknown;
        root = drive->hostRoot;
        // A drive whose folder does not open still yields a host path, built from the components
        // as written, but no walk is made and the state stays Unknown.
        if (!drive->ready) {
            if (host)
                *host = joinHost(root, path.components.join(u'/'));
            return PathState::Unknown;
        }
    }
    const Walk result = walk(root, path.components, path.mustBeFolder, path.hasWildcard());
    if (host) {
        // The walk's path covers only the components it found, in their real case; the rest are
        // appended as written. For C:\Windows\Foo where only "windows" exists (found = 1), the
        // result is <root>/windows/Foo.
        QString h = result.hostPath;
        for (qsizetype i = result.found; i < path.components.size(); ++i)
            h = joinHost(h, path.components[i]);
        *host = h;
    }
    return result.state;
}

PathLookup::Walk PathLookup::walk(const QString &root, const QStringList &components, bool mustBeFolder, bool wildcard)
{
    // The state starts as Unknown, so every early return below reports Unknown unless it sets a
    // state first.
    Walk w;
    w.hostPath = root;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString &name = components[i];
        const bool last = i + 1 == components.size();
        // A wildcard last component is matched against the folder's listing. The first matching
        // folder, or the first matching file when no folder is required, means Exists.
        if (last && wildcard) {
            const Listing &l = listing(w.hostPath);
            // An unreadable folder cannot prove absence.
            if (!l.readable)
                return w;
            for (const QString &entry : l.names) {
                if (!matchesDosPattern(entry, name))
                    continue;
                const EntryKind kind = entryKind(joinHost(w.hostPath, entry));
                if (kind == EntryKind::Folder || (kind == EntryKind::File && !mustBeFolder)) {
                    w.state = PathState::Exists;
                    return w;
                }
            }
            w.state = looksLikeShortName(name) ? PathState::Unknown : PathState::Missing;
            return w;
        }

        // The name as written is tried first, so the common exact-case path needs no listing.
        QString found = joinHost(w.hostPath, name);
        const EntryKind presence = entryPresence(found);
        // Any failure other than "no such entry", such as no access, leaves the state Unknown.
        if (presence == EntryKind::Error)
            return w;
        if (presence == EntryKind::Absent) {
            const Listing &l = listing(w.hostPath);
            if (!l.readable)
                return w;
            // Only an entry whose case-folded name equals the folded component can match. If two
            // entries differ only in case, the one recorded first in the listing is used.
            const auto match = l.byFoldedName.constFind(name.toCaseFolded());
            if (match == l.byFoldedName.constEnd()) {
                // Short names exist only on Windows volumes; one that is not a
                // real name here says nothing about the long name it stood for.
                w.state = looksLikeShortName(name) ? PathState::Unknown : PathState::Missing;
                return w;
            }
            // Continues with the entry's real spelling, so later components and the reported host
            // path use the case on disk.
            found = joinHost(w.hostPath, *match);
        }

        const EntryKind kind = entryKind(found);
        if (kind == EntryKind::Error)
            return w; // a link to nothing, or no access
        w.hostPath = found;
        w.found = i + 1;
        // A file in the middle of the path, or a file where a trailing separator asked for a
        // folder, is Missing.
        if (kind == EntryKind::File && (!last || mustBeFolder)) {
            w.state = PathState::Missing;
            return w;
        }
    }
    // Every component was found.
    w.state = PathState::Exists;
    return w;
}

const PathLookup::Listing &PathLookup::listing(const QString &folder)
{
    auto it = m_listings.find(folder);
    if (it != m_listings.end())
        return *it;
    Listing l;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        l.readable = true;
        // readdir signals both the end of the folder and an error by returning null. Clearing
        // errno first lets the check after the loop tell the two apart.
        errno = 0;
        while (const dirent *e = ::readdir(dir)) {
            const QString name = QFile::decodeName(e->d_name);
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            l.names.append(name);
            const QString folded = name.toCaseFolded();
            // Keeps the first entry for each folded name, matching what walk relies on.
            if (!l.byFoldedName.contains(folded))
                l.byFoldedName.insert(folded, name);
        }
        // A read error part way through marks the whole listing unreadable, so its names are not
        // used to prove absence.
        if (errno != 0)
            l.readable = false;
        ::closedir(dir);
    }
    // Unreadable listings are cached too, so a folder that failed is not tried again until
    // clearCache.
    return *m_listings.insert(folder, l);
}

const WinDrive *PathLookup::driveFor(QChar letter) const
{
    for (const WinDrive &d : m_drives) {
        if (d.letter == letter)
            return &d;
    }
    return nullptr;
}

bool PathLookup::underSystem32(const WinPath &path, WinPath &wow) const
{
    // Both paths must be drive paths on the same letter, and the path must be at least as deep as
    // system32.
    if (m_system32.kind != WinPath::Kind::Drive || path.kind != WinPath::Kind::Drive || path.drive != m_system32.drive
        || path.components.size() < m_system32.components.size())
        return false;
    for (qsizetype i = 0; i < m_system32.components.size(); ++i) {
        if (path.components[i].compare(m_system32.components[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    wow = path;
    // Replaces the system32 component itself: C:\windows\system32\foo.dll becomes
    // C:\windows\syswow64\foo.dll.
    wow.components[m_system32.components.size() - 1] = QStringLiteral("syswow64");
    return true;
}

} // namespace winenv
