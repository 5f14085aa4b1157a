#include "album/generate/outputfolder/generatedfiles.h"

#include "album/generate/outputfolder/outputrecord.h"
#include "platform/fileio/folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outputfolder {

namespace {

const QByteArray Heading = "Pixoria generated files 1";
// A record of a few hundred thousand files; anything larger is not one of ours.
constexpr qint64 MaxRecordBytes = 16 * 1024 * 1024;

// A name of a file in the folder itself that a record line can hold.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'))
           && !name.contains(QLatin1Char('\t')) && !name.contains(QChar(0));
}

// The record's second line: the folder it is for, so that a record of another folder is none.
QByteArray folderLine(const QString &folder)
{
    return outputrecord::folderName(folder).toUtf8();
}

QByteArray lineOf(const QString &name, const GeneratedFiles::Stamp &stamp)
{
    return QByteArray::number(stamp.size) + '\t' + QByteArray::number(stamp.modified) + '\t' + name.toUtf8() + '\n';
}

} // namespace

QString GeneratedFiles::fileFor(const QString &programFolder, const QString &folder)
{
    return outputrecord::fileFor(programFolder, QLatin1String("generated"), folder);
}

std::optional<GeneratedFiles::Stamp> GeneratedFiles::stampOf(const fileio::EntryFacts &facts)
{
    if (facts.kind != fileio::EntryFacts::Kind::File)
        return std::nullopt;
    return Stamp{facts.size, facts.modifiedNanoseconds / 1000000};
}

std::optional<GeneratedFiles> GeneratedFiles::read(const QString &programFolder, const QString &folder, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<GeneratedFiles> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString path = fileFor(programFolder, folder);
    QList<QByteArray> lines;
    switch (outputrecord::read(path, Heading, folderLine(folder), MaxRecordBytes, &lines)) {
    case outputrecord::Found::Record: break;
    case outputrecord::Found::None:
        return refuse(QStringLiteral("no generation has recorded the files it wrote there"));
    case outputrecord::Found::Unreadable:
        return refuse(QStringLiteral("the record of the files generations wrote there (%1) cannot be read").arg(path));
    }

    // A line cut short by a crash while it was added names nothing.
    if (!lines.isEmpty())
        lines.removeLast();
    GeneratedFiles record;
    for (const QByteArray &line : lines) {
        // size TAB time TAB name; a line of another form names nothing. A later line of a name
        // is a later write of its file.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        bool sizeOk = false, timeOk = false;
        const Stamp stamp{fields[0].toLongLong(&sizeOk), fields[1].toLongLong(&timeOk)};
        const QString name = QString::fromUtf8(fields[2]);
        if (sizeOk && timeOk && stamp.size >= 0 && isPlainName(name))
            record.m_files.insert_or_assign(name, stamp);
    }
    return record;
}

bool GeneratedFiles::holds(const QString &name, const std::optional<fileio::EntryFacts> &now) const
{
    const auto it = m_files.find(name);
    return it != m_files.end() && now && stampOf(*now) == it->second;
}

std::unique_ptr<GeneratedFiles::Journal> GeneratedFiles::Journal::open(const QString &programFolder,
                                                                       const QString &folder, QString *error)
{
    const QString file = fileFor(programFolder, folder);
    QList<QByteArray> lines;
    QByteArray kept;
    switch (outputrecord::read(file, Heading, folderLine(folder), MaxRecordBytes, &lines)) {
    case outputrecord::Found::Record: break;
    case outputrecord::Found::None:
        // A record of another folder or kind under this name is none of this folder's.
        if (!outputrecord::write(file, outputrecord::opening(Heading, folderLine(folder)), error,
                                 fileio::Sync::Deferred))
            return nullptr;
        break;
    case outputrecord::Found::Unreadable:
        if (error)
            *error = QStringLiteral("the record %1 cannot be read").arg(file);
        return nullptr;
    }
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("the record %1 cannot be opened: %2")
                         .arg(file, QString::fromLocal8Bit(std::strerror(fd < 0 ? errno : EINVAL)));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // A line cut short by an earlier run that was stopped on the way is ended, so the next is whole.
    if (st.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && ::write(fd, "\n", 1) != 1) {
            // The next line then ends the cut one; its own entry is lost, which only keeps a file.
        }
    }
    return std::unique_ptr<Journal>(new Journal(fd));
}

GeneratedFiles::Journal::~Journal()
{
    ::close(m_fd);
}

void GeneratedFiles::Journal::add(const QString &name, const Stamp &stamp)
{
    if (!isPlainName(name))
        return;
    const QByteArray line = lineOf(name, stamp);
    // One write of a line opened for appending: lines of several threads never interleave.
    if (::write(m_fd, line.constData(), size_t(line.size())) != ssize_t(line.size())) {
        // A line not added leaves its file to the record the run writes at its end.
    }
}

bool GeneratedFiles::update(const QString &programFolder, const QString &folder, const fileio::Folder &opened,
                            const std::map<QString, Stamp> &written, QString *error)
{
    std::map<QString, Stamp> files;
    if (const std::optional<GeneratedFiles> earlier = read(programFolder, folder)) {
        for (const auto &[name, stamp] : earlier->m_files) {
            if (earlier->holds(name, opened.facts(name)))
                files.insert_or_assign(name, stamp);
        }
    }
    for (const auto &[name, stamp] : written) {
        if (isPlainName(name))
            files.insert_or_assign(name, stamp);
    }
    QByteArray text = outputrecord::opening(Heading, folderLine(folder));
    for (const auto &[name, stamp] : files)
        text += lineOf(name, stamp);
    return outputrecord::write(fileFor(programFolder, folder), text, error, fileio::Sync::Deferred);
}

} // namespace outputfolder
