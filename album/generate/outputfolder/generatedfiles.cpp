#include "album/generate/outputfolder/generatedfiles.h"

#include "album/generate/outputfolder/outputrecord.h"

#include <QDateTime>
#include <QFileInfo>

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
           && !name.contains(QChar(0));
}

// The record's second line: the folder it is for, so that a record of another folder is none.
QByteArray folderLine(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath().toUtf8();
}

} // namespace

QString GeneratedFiles::fileFor(const QString &programFolder, const QString &folder)
{
    return outputrecord::fileFor(programFolder, QLatin1String("generated"), folder);
}

std::optional<GeneratedFiles::Stamp> GeneratedFiles::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    return Stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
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

    GeneratedFiles record;
    for (const QByteArray &line : lines) {
        // size TAB time TAB name; a line of another form names nothing.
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

bool GeneratedFiles::holds(const QString &folder, const QString &name) const
{
    const auto it = m_files.find(name);
    return it != m_files.end() && stampOf(folder + name) == it->second;
}

bool GeneratedFiles::update(const QString &programFolder, const QString &folder, const QStringList &written,
                            QString *error)
{
    std::map<QString, Stamp> files;
    if (const std::optional<GeneratedFiles> earlier = read(programFolder, folder)) {
        for (const auto &[name, stamp] : earlier->m_files) {
            if (stampOf(folder + name) == stamp)
                files.insert_or_assign(name, stamp);
        }
    }
    for (const QString &path : written) {
        if (!path.startsWith(folder))
            continue;
        const QString name = path.mid(folder.size());
        if (!isPlainName(name))
            continue;
        if (const std::optional<Stamp> stamp = stampOf(path))
            files.insert_or_assign(name, *stamp);
    }
    QByteArray text = outputrecord::opening(Heading, folderLine(folder));
    for (const auto &[name, stamp] : files)
        text += QByteArray::number(stamp.size) + '\t' + QByteArray::number(stamp.modified) + '\t' + name.toUtf8()
                + '\n';
    return outputrecord::write(fileFor(programFolder, folder), text, error, fileio::Sync::Deferred);
}

} // namespace outputfolder
