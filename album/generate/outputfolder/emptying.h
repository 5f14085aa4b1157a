#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fileio {
class Folder;
}

namespace outputfolder {

// Empty Output Folder. Deletes the files of an output folder that earlier generations wrote
// there, as their record of generated files names them (GeneratedFiles) and as long as each is
// still as they left it; folders, links and every other file stay, and the report says how many
// stayed. A folder without such a record is not emptied: what an album file names as its output
// folder may be any folder at all.
class Emptying
{
public:
    // Why folder must not be emptied, or an empty text when it may be: a file-system root, the
    // home folder, the program folder or a folder that holds photos of the album (photoFolders).
    static QString refusal(const QString &folder, const QString &programFolder, const QStringList &photoFolders);

    // Empties folder (ending in "/"), opened as opened: every file is judged and deleted through
    // it, whatever the path names meanwhile. Files named in keep stay even when a generation wrote
    // them; remove deletes the file of the name given, or answers false when it must stay.
    static Emptying run(const QString &programFolder, const QString &folder, const fileio::Folder &opened,
                        const QStringList &keep, const std::function<bool(const QString &name)> &remove);

    // False when the folder had no record to empty it by.
    bool emptied() const { return m_why.isEmpty(); }
    // The files left in place (full paths).
    const QStringList &left() const { return m_left; }
    // Those of left() that are among written (full paths), in the order of left().
    QStringList writtenAgain(const QStringList &written) const;
    // The report for the user; writtenAgain names the files left in place that the run then
    // wrote over with other bytes than they held, so that the report does not promise they are
    // kept (a file the album made, made again the same, loses nothing and is not named).
    QString message(const QStringList &writtenAgain = {}) const;

private:
    QString m_folder;
    QString m_why; // why the folder was not emptied at all
    QStringList m_left;
};

} // namespace outputfolder
