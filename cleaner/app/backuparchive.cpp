#include "cleaner/app/backuparchive.h"

#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace fileio;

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

bool isInside(const QString &path, const QString &root)
{
    const QString r = QDir::cleanPath(root);
    return path == r || path.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

// The existing folder that will hold path, resolved through links, must lie in a drive folder.
bool folderInsideDrives(const QString &folder, const QStringList &roots)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString &root : roots) {
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (!realRoot.isEmpty() && isInside(real, realRoot))
            return true;
    }
    return false;
}

bool lexicallyInsideDrives(const QString &hostPath, const QStringList &roots)
{
    const QString clean = QDir::cleanPath(hostPath);
    for (const QString &root : roots)
        if (!root.isEmpty() && isInside(clean, root))
            return true;
    return false;
}

std::optional<QByteArray> readEntry(zip_t *archive, zip_uint64_t index, QString *error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return std::nullopt;
    }
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const zip_int64_t n = zip_fread(file, data.data() + done, zip_uint64_t(data.size() - done));
        if (n <= 0)
            break;
        done += qsizetype(n);
    }
    // One more read reaches the end, where libzip checks the CRC.
    char probe;
    const zip_int64_t tail = done == data.size() ? zip_fread(file, &probe, 1) : -1;
    if (tail != 0) {
        *error = QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
        return std::nullopt;
    }
    zip_fclose(file);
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

ExtractResult extract(const QString &path, const PrefixPaths &paths)
{
    ExtractResult result;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        result.failures.append(path + QStringLiteral(": ") + zipErrorText(code));
        return result;
    }
    const QStringList roots = paths.driveRoots();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry: folders are made for the files
        const QString windows = restorableWindowsPath(name);
        const QString host = windows.isEmpty() ? QString() : paths.hostPath(windows);
        if (host.isEmpty() || !lexicallyInsideDrives(host, roots)) {
            result.failures.append(name + QStringLiteral(": refused, it does not name a place on the drives"));
            continue;
        }
        const QString folder = QFileInfo(host).absolutePath();
        if (!QDir().mkpath(folder) || !folderInsideDrives(folder, roots)) {
            result.failures.append(name + QStringLiteral(": the folder %1 cannot be used").arg(folder));
            continue;
        }
        QString why;
        const std::optional<QByteArray> data = readEntry(archive, zip_uint64_t(i), &why);
        if (!data) {
            result.failures.append(name + QStringLiteral(": ") + why);
            continue;
        }
        if (!fileio::replaceFile(host, *data, &why)) {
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
