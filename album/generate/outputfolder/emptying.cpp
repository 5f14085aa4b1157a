/*
 * Decides whether a folder may be emptied at all (refusal), then empties it (run) by deleting only
 * the plain files that the generated-files record holds unchanged, and collects every other plain
 * file as left in place. After the generation has written its own files, writtenAgain picks out
 * the left files it overwrote, and message builds the user's report from m_folder, m_why, m_left
 * and that list. A missing or unreadable record does not stop run from listing the folder; it sets
 * m_why instead, so emptied() is false and every plain file counts as left.
 */
#include "album/generate/outputfolder/emptying.h"

#include "album/document/naming.h"
#include "album/generate/outputfolder/generatedfiles.h"
#include "platform/fileio/folder.h"
#include "platform/fileio/folderidentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace outputfolder {

QString Emptying::refusal(const QString &folder, const QString &programFolder, const QStringList &photoFolders)
{
    // Links are resolved first, so a link that points at a file-system root is refused as the root
    // itself.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical == QLatin1String("/") || QDir(canonical).isRoot())
        return QStringLiteral("it is the root of a file system");
    // The checks run in order and the first match is the reason given, so a folder that is both
    // the root and the home folder is reported as the root.
    if (fileio::sameFile(folder, QDir::homePath()))
        return QStringLiteral("it is your home folder");
    if (fileio::sameFile(folder, programFolder))
        return QStringLiteral("it is the program folder");
    for (const QString &photoFolder : photoFolders) {
        if (fileio::sameFile(folder, photoFolder))
            return QStringLiteral("it holds photos of this album");
    }
    // An empty text is the only answer that lets the caller go on to run.
    return {};
}

Emptying Emptying::run(const QString &programFolder, const QString &folder, const fileio::Folder &opened,
                       const QStringList &keep, const std::function<bool(const QString &name)> &remove)
{
    Emptying e;
    e.m_folder = folder;
    QString why;
    // With no record, every plain file fails the holds test below and lands in m_left, while m_why
    // keeps the reason for the report.
    const std::optional<GeneratedFiles> record = GeneratedFiles::read(programFolder, folder, &why);
    if (!record)
        e.m_why = why;

    QStringList names;
    // If the folder cannot be listed, m_left stays empty, so the message gives the reason with no
    // count of files left.
    if (!opened.names(&names, &why)) {
        e.m_why = why;
        return e;
    }
    // Sorting makes the order of left() and of the report the same whatever order the folder lists
    // its entries in.
    names.sort();
    for (const QString &f : names) {
        const std::optional<fileio::EntryFacts> facts = opened.facts(f);
        // Folders are never touched, nor links: only a plain file the record names as it is.
        if (!facts || facts->kind == fileio::EntryFacts::Kind::Folder)
            continue;
        // A recorded file whose size or time has changed stays in place: a record of 1200 bytes at
        // 1000 ms against a file now 1300 bytes keeps that file.
        if (!record || !record->holds(f, facts)) {
            e.m_left << folder + f;
            continue;
        }
        // A kept name is neither deleted nor added to m_left, and whatever remove answers, the
        // file is not added to m_left either.
        if (!keep.contains(f))
            remove(f);
    }
    return e;
}

QStringList Emptying::writtenAgain(const QStringList &written) const
{
    // Both sides are cleaned, so "out//a.jpg" written and "out/a.jpg" left count as the same path.
    QSet<QString> writtenPaths;
    for (const QString &path : written)
        writtenPaths.insert(QDir::cleanPath(path));
    QStringList again;
    for (const QString &path : m_left) {
        if (writtenPaths.contains(QDir::cleanPath(path)))
            again << path;
    }
    return again;
}

QString Emptying::message(const QStringList &writtenAgain) const
{
    // The files written again are taken out of the count: with 5 left and 2 written again, the
    // report says 3 stayed.
    const qsizetype left = m_left.size() - writtenAgain.size();
    const QString stayed = left == 1 ? QStringLiteral("file was") : QStringLiteral("files were");
    QString text;
    // Four wordings are chosen by whether the folder had no record to empty it by and whether any
    // files stayed.
    if (!m_why.isEmpty() && left > 0)
        text = QStringLiteral("The output folder %1 was not emptied: %2, so its %3 %4 left in place.")
                   .arg(m_folder, m_why)
                   .arg(left)
                   .arg(stayed);
    else if (!m_why.isEmpty())
        text = QStringLiteral("The output folder %1 was not emptied: %2.").arg(m_folder, m_why);
    else if (left > 0)
        text = QStringLiteral("The output folder %1 was emptied of the files earlier generations wrote there; "
                              "%2 other %3 left in place, since no generation wrote them or they have changed "
                              "since.")
                   .arg(m_folder)
                   .arg(left)
                   .arg(stayed);
    else
        text = QStringLiteral("The output folder %1 was emptied of the files earlier generations wrote there.")
                   .arg(m_folder);
    if (writtenAgain.isEmpty())
        return text;
    // The list of overwritten files follows on "\r\n" lines, with a singular wording when there is
    // exactly one file.
    text += writtenAgain.size() == 1
                ? QStringLiteral("\r\nThis generation then wrote over this file, so what it held before is gone:")
                : QStringLiteral("\r\nThis generation then wrote over these %1 files, so what they held before is "
                                 "gone:")
                      .arg(writtenAgain.size());
    for (const QString &path : writtenAgain)
        text += QStringLiteral("\r\n  ") + document::FileNamePart(path);
    return text;
}

} // namespace outputfolder
