/*
 * Brackets a generation with a mark file. The constructor notes whether a mark is already there
 * and writes a new one. finish() acts only once, and the destructor also calls it; it syncs the
 * folder's file system and removes the mark only after that sync succeeds.
 */
#include "album/generate/unsyncedoutput.h"

#include "platform/fileio/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace generate {

const QString UnsyncedOutput::MarkName = QStringLiteral(".pixoria-unsynced");

UnsyncedOutput::UnsyncedOutput(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_finished = true; // nothing can be written there
        return;
    }
    m_folder = folder;
    const QString mark = QDir(folder).filePath(MarkName);
    // Checked before the mark is written below, or the mark would always be found.
    m_leftBefore = QFileInfo::exists(mark);
    if (fileio::replaceFile(mark, QByteArrayLiteral("A generation of this album is writing here.\n"), nullptr,
                            fileio::LastLink::Refuse))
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
    m_finished = true;
    if (fileio::syncFileSystem(m_folder, nullptr) && !m_mark.isEmpty())
        QFile::remove(m_mark);
}

} // namespace generate
