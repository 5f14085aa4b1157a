/*
 * Keeps a mark file in the program folder while a generation's output may not be on disk. The
 * constructor notes whether an earlier run left a mark, then writes it again. finish(), called at
 * the end or by the destructor, syncs the folder's disk and removes the mark only when that sync
 * succeeds.
 */
#include "album/generate/outputfolder/unsyncedoutput.h"

#include "album/generate/outputfolder/outputrecord.h"
#include "platform/fileio/folder.h"

#include <QFile>
#include <QFileInfo>

namespace outputfolder {

QString UnsyncedOutput::markFor(const QString &programFolder, const QString &outputFolder)
{
    return outputrecord::fileFor(programFolder, QLatin1String("unsynced"), outputFolder);
}

UnsyncedOutput::UnsyncedOutput(const QString &programFolder, const QString &outputFolder, const fileio::Folder *opened)
    : m_opened(opened)
{
    if (outputFolder.isEmpty() || !QFileInfo(outputFolder).isDir()) {
        // Without a usable folder the object starts finished, so finish() and the destructor sync
        // nothing.
        m_finished = true;
        return;
    }
    m_folder = outputFolder;
    if (programFolder.isEmpty())
        return; // nowhere to keep the mark: the sync at the end still comes
    const QString mark = markFor(programFolder, outputFolder);
    // This is read before the write below, which would create the file and hide an earlier run's
    // mark.
    m_leftBefore = QFileInfo::exists(mark);
    const QByteArray text = "A generation into " + QFile::encodeName(QFileInfo(outputFolder).absoluteFilePath())
                            + " has not synced its files yet.\n";
    if (outputrecord::write(mark, text, nullptr))
        m_mark = mark;
}

UnsyncedOutput::~UnsyncedOutput()
{
    finish();
}

void UnsyncedOutput::finish()
{
    if (m_finished)
        return;
    // This is set before the sync, so the destructor after an explicit finish() does nothing.
    m_finished = true;
    const bool synced = m_opened ? m_opened->syncFileSystem(nullptr) : fileio::syncFileSystem(m_folder, nullptr);
    if (synced && !m_mark.isEmpty())
        QFile::remove(m_mark);
}

} // namespace outputfolder
