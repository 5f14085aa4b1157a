/*
 * Keeps, per output folder, the source each rendered photo came from (its path, size and
 * modification time), so that a photo is rendered again only when its source changed. The
 * constructor loads the record, isStale compares a source against it, rendered and forget change
 * the entries in memory and set m_changed, and save writes the whole record back only when
 * something changed. A record found only under the older heading leaves the entries empty and
 * marks every photo stale; after the next save, the record is read under the current heading.
 */
#include "album/generate/outputfolder/renderrecord.h"

#include "album/generate/outputfolder/outputrecord.h"

#include <QDateTime>
#include <QFileInfo>

namespace outputfolder {

namespace {

// A record is a line per photo; anything larger is not one of ours.
constexpr qint64 MaxRecordBytes = 8 * 1024 * 1024;
// The two headings differ, so outputrecord::read matches only the version asked for.
const QByteArray Heading = "Pixoria rendered photos 2";
// Photos recorded under this heading were rendered without the turn their files ask for.
const QByteArray UnturnedHeading = "Pixoria rendered photos 1";

QString nameOf(const QString &path)
{
    // Entries are keyed by file name alone, so every target is taken to lie in the one output
    // folder.
    return QFileInfo(path).fileName();
}

} // namespace

QString RenderRecord::fileFor(const QString &programFolder, const QString &outputFolder)
{
    return outputrecord::fileFor(programFolder, QLatin1String("rendered"), outputFolder);
}

RenderRecord::RenderRecord(const QString &programFolder, const QString &outputFolder)
    : m_file(fileFor(programFolder, outputFolder)), m_folder(outputrecord::folderName(outputFolder))
{
    QList<QByteArray> lines;
    if (outputrecord::read(m_file, Heading, m_folder.toUtf8(), MaxRecordBytes, &lines) != outputrecord::Found::Record) {
        // Lines read under the old heading are not used: only m_unturned is kept, and the entries
        // stay empty.
        m_unturned = outputrecord::read(m_file, UnturnedHeading, m_folder.toUtf8(), MaxRecordBytes, &lines)
                     == outputrecord::Found::Record;
        return;
    }
    // name TAB size TAB time TAB source path, one photo a line
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4)
            continue;
        bool sizeOk = false, timeOk = false;
        // Record fields run name, size, time, path, while Source takes path first, hence the order
        // 3, 1, 2.
        Source s{QString::fromUtf8(fields[3]), fields[1].toLongLong(&sizeOk), fields[2].toLongLong(&timeOk)};
        const QString name = QString::fromUtf8(fields[0]);
        // A line with a bad number or an empty name or path is dropped, so its photo falls back to
        // the time comparison in isStale.
        if (sizeOk && timeOk && !name.isEmpty() && !s.path.isEmpty())
            m_entries.insert(name, s);
    }
}

RenderRecord::Source RenderRecord::stateOf(const QString &source)
{
    const QFileInfo info(source);
    return {info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool RenderRecord::isStale(const QString &target, const Source &source) const
{
    if (m_unturned)
        return true;
    const auto entry = m_entries.constFind(nameOf(target));
    // With no entry, a photo is stale only when its source is newer than its output: a source at
    // 2000 ms against a target at 1500 ms is stale.
    if (entry == m_entries.constEnd())
        return source.modified > QFileInfo(target).lastModified().toMSecsSinceEpoch();
    // Any difference in path, size or time makes the photo stale, even when the source is older
    // than before.
    return *entry != source;
}

void RenderRecord::rendered(const QString &target, const Source &source)
{
    auto entry = m_entries.find(nameOf(target));
    // An entry that is already identical is left alone, so m_changed stays false and save writes
    // nothing.
    if (entry != m_entries.end() && *entry == source)
        return;
    m_entries.insert(nameOf(target), source);
    m_changed = true;
}

void RenderRecord::forget(const QString &target)
{
    if (m_entries.remove(nameOf(target)) > 0)
        m_changed = true;
}

bool RenderRecord::save()
{
    if (!m_changed)
        return true;
    // A folder name with a line break would not fit the record's second line, so the record cannot
    // be saved.
    if (m_folder.contains(QLatin1Char('\n')))
        return false;
    QByteArray data = outputrecord::opening(Heading, m_folder.toUtf8());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A name or path with a tab or line break cannot be recorded; its photo is judged by times.
        const QString fields = it.key() + it->path;
        // Such an entry is left out of the file but stays in memory for this run.
        if (fields.contains(QLatin1Char('\t')) || fields.contains(QLatin1Char('\n')))
            continue;
        data += it.key().toUtf8() + '\t' + QByteArray::number(it->size) + '\t' + QByteArray::number(it->modified) + '\t'
                + it->path.toUtf8() + '\n';
    }
    // The reason is dropped because it is passed nullptr; the write uses outputrecord::write's
    // default sync.
    if (!outputrecord::write(m_file, data, nullptr))
        return false;
    // m_changed is cleared only after a successful write, so a failed save is tried again on the
    // next call.
    m_changed = false;
    return true;
}

} // namespace outputfolder
