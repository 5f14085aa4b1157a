#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace outputfolder {

// The record generations keep of the files they wrote into an output folder:
// a later emptying of that folder deletes what the record names, as long as
// each file is still as the generation left it, and nothing else. An album
// file may name any folder as its output folder; without this record a folder
// of someone's photos would be emptied of them.
//
// The record is a small text file in the program folder's temp folder, one per
// output folder, beside the folder's render record: never in the output
// folder, which gets published and may come from anywhere. A line per file:
// its size, its modification time and its name; replaced atomically.
class GeneratedFiles
{
public:
    // The record's file for folder (ending in "/").
    static QString fileFor(const QString &programFolder, const QString &folder);

    // The record of folder; nothing when there is none for it, or one that
    // cannot be read (why then says which).
    static std::optional<GeneratedFiles> read(const QString &programFolder, const QString &folder,
                                              QString *why = nullptr);

    // Whether name (a file of the folder) is recorded and still the file the
    // generation wrote: a plain file of the recorded size and time.
    bool holds(const QString &folder, const QString &name) const;

    // The record after a generation: what an earlier one recorded that is
    // still as it was, and the files this one wrote into folder (full paths;
    // files elsewhere, links and gone files are left out). Replaced
    // atomically, unsynced: the generation syncs it with its output; false
    // with the reason in error when it cannot be written.
    static bool update(const QString &programFolder, const QString &folder, const QStringList &written, QString *error);

private:
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        bool operator==(const Stamp &) const = default;
    };
    static std::optional<Stamp> stampOf(const QString &path);

    std::map<QString, Stamp> m_files; // file name -> as written
};

} // namespace outputfolder
