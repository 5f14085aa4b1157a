#include "cleaner/app/backuparchive.h"

#include "cleaner/scan/drivefolders.h"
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

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool lexicallyInsideDrives(const QString &hostPath, const QStringList &roots)
{
    const QString clean = QDir::cleanPath(hostPath);
    for (const QString &root : roots)
        if (isInsideFolder(clean, QDir::cleanPath(root)))
            return true;
    return false;
}

enum class Folder { Ready, Refused, Failed };

// Makes the folder that will hold a restored file, checking first: the deepest folder that
// exists, links resolved, must lie in the drives before anything is made below it, and the
// whole folder once it is there.
Folder prepareFolder(const QString &folder, const DriveFolders &drives, QString *why)
{
    QString existing = QDir::cleanPath(folder);
    QStringList missing;
    while (!QFileInfo(existing).isDir()) {
        if (QFileInfo(existing).exists() || QFileInfo(existing).isSymLink()) {
            *why = QStringLiteral("%1 is in the way of the folder").arg(existing);
            return Folder::Failed;
        }
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    if (!drives.contains(QFileInfo(existing).canonicalFilePath())) {
        *why = QStringLiteral("refused, the folder %1 lies outside the drives or leads to a home folder").arg(existing);
        return Folder::Refused;
    }
    for (const QString &part : std::as_const(missing)) {
        existing += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(existing).constData(), 0777) != 0 && errno != EEXIST) {
            *why = QStringLiteral("the folder %1 cannot be made: %2")
                       .arg(existing, QString::fromLocal8Bit(std::strerror(errno)));
            return Folder::Failed;
        }
    }
    if (!drives.contains(QFileInfo(folder).canonicalFilePath())) {
        *why = QStringLiteral("refused, the folder %1 lies outside the drives or leads to a home folder").arg(folder);
        return Folder::Refused;
    }
    return Folder::Ready;
}

// A shortcut file holds a few kilobytes; an entry claiming more is damaged or hostile, and
// its claim decides nothing about what is allocated.
constexpr zip_uint64_t kLargestShortcut = 1 << 20;
constexpr zip_uint64_t kReadPiece = 64 * 1024;

std::optional<QByteArray> readEntry(zip_t *archive, zip_uint64_t index, QString *error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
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
        if (zip_uint64_t(data.size()) > st.size) {
            *error = QStringLiteral("the entry holds more than the %1 bytes it claims").arg(st.size);
            zip_fclose(file);
            return std::nullopt;
        }
    }
    zip_fclose(file);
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

bool write(const QString &path, const QList<ArchivedFile> &files, QString *error)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        *error = zipErrorText(code);
        return false;
    }
    for (const ArchivedFile &file : files) {
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(file.hostPath).constData(), 0, -1);
        if (!source
            || zip_file_add(archive, entryName(file.windowsPath).toUtf8().constData(), source,
                            ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   < 0) {
            *error = file.hostPath + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive));
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(path);
        return false;
    }
    if (!files.isEmpty() && !syncFile(path)) {
        *error = QStringLiteral("%1 could not be flushed to disk").arg(path);
        QFile::remove(path);
        return false;
    }
    return true;
}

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
    return windowsPath.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
}

} // namespace

ExtractResult extract(const QString &path, const PrefixPaths &paths, const QStringList &deletedShortcuts)
{
    ExtractResult result;
    QSet<QString> named;
    for (const QString &windowsPath : deletedShortcuts)
        named.insert(entryName(windowsPath).toCaseFolded());
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        result.failures.append(path + QStringLiteral(": ") + zipErrorText(code));
        return result;
    }
    const QStringList roots = paths.driveRoots();
    const DriveFolders drives(roots);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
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
        const QString host = paths.hostPath(windows);
        if (host.isEmpty() || !lexicallyInsideDrives(host, roots)) {
            refuse(QStringLiteral("refused, it does not name a file on the drives"));
            continue;
        }
        struct stat st;
        if (::lstat(QFile::encodeName(host).constData(), &st) == 0) {
            result.leftAlone.append(windows);
            continue;
        }
        QString why;
        const std::optional<QByteArray> data = readEntry(archive, zip_uint64_t(i), &why);
        if (!data) {
            result.failures.append(name + QStringLiteral(": ") + why);
            continue;
        }
        const Folder folder = prepareFolder(QFileInfo(host).absolutePath(), drives, &why);
        if (folder != Folder::Ready) {
            (folder == Folder::Refused ? result.refused : result.failures).append(name + QStringLiteral(": ") + why);
            continue;
        }
        bool existed = false;
        if (!fileio::createFile(host, *data, &why, &existed)) {
            if (existed)
                result.leftAlone.append(windows);
            else
                result.failures.append(why);
            continue;
        }
        ++result.restored;
    }
    zip_discard(archive);
    return result;
}

} // namespace backuparchive

} // namespace app
