/*
 * Path-based entry points for writing whole files. Each one turns its path into a folder opened
 * once plus a name inside it (openPlace), and leaves the writing, renaming and syncing to the
 * detail helpers that work on that Place. replaceFiles writes a Replacement for every file first.
 * It then keeps every old file but the last aside with OldFile and renames the new files in order,
 * putting the kept files back when a rename fails.
 */
#include "platform/fileio/atomicfile.h"

#include "platform/fileio/folder.h"
#include "platform/fileio/replacement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileio {

using detail::failure;
using detail::Place;
using detail::report;

namespace {

// The file that really gets replaced: the end of a chain of symbolic links.
QString targetOf(const QString &path)
{
    // canonicalFilePath resolves the whole chain of links at once; it is empty when the chain ends
    // at a name that does not exist.
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return info.symLinkTarget(); // dangling link: create the file it names
}

bool isLink(const QString &path)
{
    struct stat st
    {
    };
    // lstat looks at the path itself, so a link counts even when it dangles.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A file's folder, opened once, and the file's own name in it: every step of a write then lands
// in that folder, whatever its path names meanwhile.
struct Opened
{
    Folder folder;
    Place place;
};

// Opens the target's folder and records the target's last name in it; shown keeps the caller's
// path, so messages name the link rather than the file it leads to.
bool openPlace(const QString &path, const QString &target, Opened *opened, QString *error)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    opened->folder = Folder::open(info.absolutePath(), nullptr);
    // An empty name (a path ending in "/") or ".." cannot be replaced in its folder. With the
    // folder open, that is reported as EISDIR; otherwise the reason is the errno left by opening
    // the folder.
    if (!opened->folder.isOpen() || name.isEmpty() || name == QLatin1String("..")) {
        const int why = opened->folder.isOpen() ? EISDIR : errno;
        return report(failure(QStringLiteral("Cannot create a temporary file beside"), path, why), error);
    }
    opened->place = {opened->folder.descriptor(), QFile::encodeName(name), path};
    return true;
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &data, QString *error, LastLink link, Sync sync)
{
    // Refusal happens before anything is opened; with Refuse, the path itself and not its target
    // becomes the place.
    if (link == LastLink::Refuse && isLink(path))
        return report(QStringLiteral("\"%1\" is a symbolic link; it is not replaced").arg(path), error);
    Opened opened;
    return openPlace(path, link == LastLink::Follow ? targetOf(path) : path, &opened, error)
           && detail::replaceAt(opened.place, data, sync, error);
}

bool createFile(const QString &path, const QByteArray &data, QString *error, bool *existed)
{
    if (existed)
        *existed = false;
    Opened opened;
    return openPlace(path, path, &opened, error) && detail::createAt(opened.place, data, error, existed);
}

bool replaceFiles(const QList<NewContent> &files, QString *error, QStringList *leftReplaced)
{
    std::vector<std::unique_ptr<Opened>> places;
    std::vector<std::unique_ptr<detail::Replacement>> parts;
    for (const NewContent &file : files) {
        places.push_back(std::make_unique<Opened>());
        // Every file's folder is opened, and its new content written and finished, before any old
        // file is touched, so a failure in this loop leaves the whole set unchanged.
        if (!openPlace(file.path, targetOf(file.path), places.back().get(), error))
            return false;
        // Each Opened sits behind its own pointer, so the Place given here keeps its address while
        // places grows.
        auto part = std::make_unique<detail::Replacement>(places.back()->place);
        if (!part->open() || !part->write(file.data.constData(), file.data.size()) || !part->finish())
            return report(part->error(), error);
        parts.push_back(std::move(part));
    }
    // The last file needs no way back: once it is replaced the set is complete.
    std::vector<std::unique_ptr<detail::OldFile>> olds;
    // Written as i + 1 < size so that an empty list does not wrap around. With three files, only
    // files 0 and 1 are kept aside.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        olds.push_back(std::make_unique<detail::OldFile>(places[i]->place));
        if (!olds.back()->keep(error))
            return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->rename())
            continue;
        // Only files 0..i-1 were renamed; file i still holds its old content because its rename
        // failed.
        for (size_t j = 0; j < i; ++j) {
            if (!olds[j]->putBack() && leftReplaced)
                leftReplaced->append(files[qsizetype(j)].path);
        }
        // The restored files' folders are synced so that the rollback itself reaches the disk.
        for (size_t j = 0; j < i; ++j)
            detail::syncFolder(places[j]->place.folder);
        return report(parts[i]->error(), error);
    }
    // The kept old files are dropped only after every rename has succeeded.
    olds.clear();
    for (const auto &place : places)
        detail::syncFolder(place->place.folder);
    return true;
}

bool copyFileOver(const QString &from, const QString &to, QString *error, Sync sync)
{
    // The source is opened first, so a source that cannot be read leaves the destination
    // untouched.
    const detail::Descriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return report(failure(QStringLiteral("Cannot open"), from, errno), error);
    Opened opened;
    return openPlace(to, targetOf(to), &opened, error) && detail::copyAt(in.get(), from, opened.place, sync, error);
}

bool syncFileSystem(const QString &path, QString *error)
{
    const detail::Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return report(failure(QStringLiteral("Cannot open"), path, errno), error);
    // syncfs flushes the whole file system that holds the descriptor, not only this one file.
    return ::syncfs(fd.get()) == 0 || report(failure(QStringLiteral("Cannot flush the disk of"), path, errno), error);
}

} // namespace fileio
