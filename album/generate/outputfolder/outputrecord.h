#pragma once

#include "platform/fileio/atomicfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace outputfolder {

// The small files the program keeps about an output folder (what its photos were rendered from,
// which files generations wrote there, whether the last generation got to its sync): in the
// program folder's temp folder, one of each kind per output folder, and never in the output
// folder, which is what gets published and may come from anywhere. A record's first line says
// what it is and its second which folder it is for, so that a record of another kind or of
// another folder is none.
namespace outputrecord {

// The file of kind ("rendered", "generated", "unsynced") for outputFolder (ending in "/"), named
// by a short key that is the same for every path of the folder.
QString fileFor(const QString &programFolder, QLatin1String kind, const QString &outputFolder);
// The same for the folder whose folderName was name: what its records' files are named by,
// whatever the path names now.
QString fileForName(const QString &programFolder, QLatin1String kind, const QString &name);

// outputFolder by the path it has now, links resolved where it exists: what its records' files are
// named by.
QString folderName(const QString &outputFolder);

// The first two lines of a record of heading for the folder named folderLine.
QByteArray opening(const QByteArray &heading, const QByteArray &folderLine);

enum class Found {
    Record,
    None,       // no file, or a record of another kind or folder
    Unreadable, // a link, not a plain file, larger than allowed, or one that cannot be opened
};

// The lines after the opening of the record in file, when it is one of heading for the folder
// named folderLine and holds no more than maxBytes.
Found read(const QString &file, const QByteArray &heading, const QByteArray &folderLine, qint64 maxBytes,
           QList<QByteArray> *lines);

// Replaces file whole with data, never writing through a link at it; false with the reason in
// error when it cannot be written.
bool write(const QString &file, const QByteArray &data, QString *error, fileio::Sync sync = fileio::Sync::EachFile);

// The folder whose folderName was oldName is now at newFolder: a rename the program made itself,
// or one a generation found its folder had meanwhile. Its records follow it, so that the files
// generations wrote there are still known as theirs. False with the reason in error when a record
// could not be moved; the records not moved stay where they were.
bool followRename(const QString &programFolder, const QString &oldName, const QString &newFolder, QString *error);
// The folder whose folderName was name is gone: its records go too, so that no folder that takes
// its path later passes for it.
void forget(const QString &programFolder, const QString &name);

} // namespace outputrecord

} // namespace outputfolder
