/*
 * Writes and reads the zip backups of shortcut files that a repair deleted from a Wine prefix's
 * drives. write builds the whole archive in memory through libzip and only then creates the file;
 * entryNames lists what an archive holds; extract puts entries back. Each entry is named by its
 * Windows path with forward slashes, and extract compares names in that form, ignoring case. An
 * entry is restored only when it names a drive path, ends in .lnk, is among the deleted shortcuts,
 * maps inside a drive root, is reached through DriveWalk and does not already exist; every other
 * entry lands in ExtractResult as refused, left alone or failed.
 */
#include "cleaner/app/backuparchive.h"

#include "cleaner/scan/drivefolders.h"
#include "cleaner/scan/drivewalk.h"
#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scan;

namespace app {

namespace backuparchive {

namespace {

// Turns a libzip error code, such as the one zip_open reports, into text; fini releases what the
// error struct holds.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// cleanPath folds "." and ".." by text alone, so root/../x does not count as inside root; links on
// the way are left to DriveWalk.
bool lexicallyInsideDrives(const QString &hostPath, const QStringList &roots)
{
    const QString clean = QDir::cleanPath(hostPath);
    for (const QString &root : roots)
        if (isInsideFolder(clean, QDir::cleanPath(root)))
            return true;
    return false;
}

// A shortcut file holds a few kilobytes; an entry claiming more is damaged or hostile, and
// its claim decides nothing about what is allocated.
constexpr zip_uint64_t kLargestShortcut = 1 << 20;
// Reading goes through a fixed 64 KiB buffer, so memory grows with the bytes actually read, not
// with the size the entry claims.
constexpr zip_uint64_t kReadPiece = 64 * 1024;

// Gives the entry's bytes only when exactly as many come out as its header claims; on every
// failure it writes *error, so error must not be null.
std::optional<QByteArray> readEntry(zip_t *archive, zip_uint64_t index, QString *error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
    // Refused before any read: the limit is 1 << 20, 1048576 bytes.
    if (st.size > kLargestShortcut) {
        *error = QStringLiteral("the entry claims %1 bytes, more than a shortcut file holds (at most %2)")
                     .arg(st.size)
                     .arg(kLargestShortcut);
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
    QByteArray data;
    QByteArray piece(qsizetype(kReadPiece), Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file, piece.data(), kReadPiece);
        if (n < 0) {
            *error = QString::fromUtf8(zip_file_strerror(file)); // libzip checks the CRC at the end
            zip_fclose(file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(piece.constData(), qsizetype(n));
        // Stopping as soon as the data outgrows the claim bounds what is held to at most the claim
        // plus one piece.
        if (zip_uint64_t(data.size()) > st.size) {
            *error = QStringLiteral("the entry holds more than the %1 bytes it claims").arg(st.size);
            zip_fclose(file);
            return std::nullopt;
        }
    }
    zip_fclose(file);
    // A short read fails too, e.g. 900 bytes of a claimed 1000.
    if (zip_uint64_t(data.size()) != st.size) {
        *error = QStringLiteral("the entry holds %1 of the %2 bytes it claims").arg(data.size()).arg(st.size);
        return std::nullopt;
    }
    return data;
}

} // namespace

QString entryName(const QString &windowsPath)
{
    QString name = windowsPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

namespace {

// The bytes of a zip archive of the files, made in memory.
std::optional<QByteArray> zipBytes(const QList<ArchivedFile> &files, QString *error)
{
    zip_error_t problem;
    zip_error_init(&problem);
    // An empty, growable buffer source; ZIP_TRUNCATE opens an empty archive on it.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &problem);
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &problem) : nullptr;
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&problem));
        zip_error_fini(&problem);
        if (buffer)
            zip_source_free(buffer);
        return std::nullopt;
    }
    zip_error_fini(&problem);
    // The extra reference keeps the buffer source alive after zip_close, which is where the
    // written bytes are read; the final zip_source_free drops that reference.
    zip_source_keep(buffer); // its bytes are read once the archive is closed
    for (const ArchivedFile &file : files) {
        zip_source_t *source = zip_source_buffer(archive, file.data.constData(), zip_uint64_t(file.data.size()), 0);
        // With ZIP_FL_OVERWRITE two files with the same entry name leave only the later one. A
        // source not taken by zip_file_add is freed here.
        if (!source
            || zip_file_add(archive, entryName(file.windowsPath).toUtf8().constData(), source,
                            ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   < 0) {
            *error = file.windowsPath + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive));
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            // Frees the reference taken by zip_source_keep, since the discarded archive no longer
            // holds the buffer.
            zip_source_free(buffer);
            return std::nullopt;
        }
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // After zip_close the buffer holds the finished archive: it is opened, sized through stat and
    // read whole in one call.
    bool read = zip_source_open(buffer) == 0;
    if (read && zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        bytes.resize(qsizetype(st.size));
        read = zip_source_read(buffer, bytes.data(), st.size) == zip_int64_t(st.size);
    } else {
        read = false;
    }
    if (!read)
        *error = QString::fromUtf8(zip_error_strerror(zip_source_error(buffer)));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return read ? std::optional(bytes) : std::nullopt;
}

} // namespace

// The archive is built completely in memory first, so a failed build writes nothing at path.
bool write(const QString &path, const QList<ArchivedFile> &files, QString *error)
{
    const std::optional<QByteArray> bytes = zipBytes(files, error);
    if (!bytes)
        return false;
    return fileio::createFile(path, *bytes, error);
}

// An archive that cannot be opened gives an empty list, like an empty archive; entries whose name
// libzip cannot give are skipped.
QStringList entryNames(const QString &path)
{
    QStringList names;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names.append(QString::fromUtf8(name));
    zip_discard(archive);
    return names;
}

QString restorableWindowsPath(const QString &entryName)
{
    static const QRegularExpression onDrive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!onDrive.match(entryName).hasMatch())
        return QString();
    for (QChar c : entryName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    QString windows = entryName;
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = windows.mid(3).split(QLatin1Char('\\'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    return windows;
}

namespace {

bool isShortcutName(const QString &windowsPath)
{
    // Case-insensitive, so a.LNK counts as a shortcut.
    return windowsPath.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
}

} // namespace

ExtractResult extract(const QString &path, const PrefixPaths &paths, const QStringList &deletedShortcuts)
{
    ExtractResult result;
    // Folded once here, so each entry is looked up ignoring case, as Windows compares names.
    QSet<QString> named;
    for (const QString &windowsPath : deletedShortcuts)
        named.insert(entryName(windowsPath).toCaseFolded());
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks; an archive that fails to open is one
    // failure and nothing is restored.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        result.failures.append(path + QStringLiteral(": ") + zipErrorText(code));
        return result;
    }
    const QStringList roots = paths.driveRoots();
    const DriveWalk walk(roots);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A missing name becomes empty, which restorableWindowsPath refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const auto refuse = [&](const QString &why) { result.refused.append(name + QStringLiteral(": ") + why); };
        const QString windows = restorableWindowsPath(name);
        if (windows.isEmpty()) {
            refuse(QStringLiteral("refused, it does not name a file on the drives"));
            continue;
        }
        if (!isShortcutName(windows)) {
            refuse(QStringLiteral("refused, only shortcut files (.lnk) are restored"));
            continue;
        }
        if (!named.contains(entryName(windows).toCaseFolded())) {
            refuse(QStringLiteral("refused, the backup records no repair that deleted this file"));
            continue;
        }
        // hostPath may give an empty path, e.g. for a drive the prefix does not map; that is
        // refused like a path outside the drives.
        const QString host = paths.hostPath(windows);
        if (host.isEmpty() || !lexicallyInsideDrives(host, roots)) {
            refuse(QStringLiteral("refused, it does not name a file on the drives"));
            continue;
        }
        // Through the folders as the scan reaches them, so no link put on the way since the
        // repair leads the file anywhere else; folders are made only beneath ones reached so.
        using Outcome = DriveWalk::Step::Outcome;
        // The first walk makes no folders; when the parent is reached and the name already exists
        // there, the existing file is kept and never overwritten.
        DriveWalk::Step place = walk.parentOf(host, false);
        if (place.outcome == Outcome::Reached && place.folder.facts(place.name)) {
            result.leftAlone.append(windows);
            continue;
        }
        QString why;
        // The entry is read only when the parent was reached or is missing; other outcomes leave
        // data empty.
        const std::optional<QByteArray> data = place.outcome == Outcome::Reached || place.outcome == Outcome::Missing
                                                   ? readEntry(archive, zip_uint64_t(i), &why)
                                                   : std::nullopt;
        // Missing folders are made only once the entry has been read, so a damaged entry leaves no
        // new folders behind.
        if (place.outcome == Outcome::Missing && data)
            place = walk.parentOf(host, true);
        if (place.outcome == Outcome::Refused) {
            refuse(QStringLiteral("refused, ") + place.why);
            continue;
        }
        if (place.outcome != Outcome::Reached || !data) {
            // When the entry was read, the walk's reason is reported; otherwise the read error is.
            result.failures.append(name + QStringLiteral(": ") + (data ? place.why : why));
            continue;
        }
        bool existed = false;
        // A file that appeared between the checks and this write is reported as existing and
        // counted as left alone rather than as a failure.
        if (!place.folder.createFile(place.name, *data, &why, &existed)) {
            if (existed)
                result.leftAlone.append(windows);
            else
                result.failures.append(why);
            continue;
        }
        // Counts only entries actually written.
        ++result.restored;
    }
    zip_discard(archive);
    return result;
}

} // namespace backuparchive

} // namespace app
