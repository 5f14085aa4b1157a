#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace fileio {
class Folder;
struct EntryFacts;
} // namespace fileio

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
// its size, its modification time and its name. A generation adds a line as
// it writes each file (Journal), so the files of a run cut short are known as
// the album's too, and at its end replaces the record whole, each file once.
class GeneratedFiles
{
public:
    // A file as a generation left it.
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        bool operator==(const Stamp &) const = default;
    };
    // A plain file's stamp; nothing for a link, a folder or anything else.
    static std::optional<Stamp> stampOf(const fileio::EntryFacts &facts);

    // The record's file for folder (ending in "/").
    static QString fileFor(const QString &programFolder, const QString &folder);

    // The record of folder; nothing when there is none for it, or one that
    // cannot be read (why then says which).
    static std::optional<GeneratedFiles> read(const QString &programFolder, const QString &folder,
                                              QString *why = nullptr);

    // Whether name (a file of the folder, as it is now) is recorded and still
    // the file the generation wrote: a plain file of the recorded size and time.
    bool holds(const QString &name, const std::optional<fileio::EntryFacts> &now) const;

    // Adds to the record of folder a line a file, as a generation writes them.
    class Journal
    {
    public:
        // Opens the record of folder to add to (made when there is none, never through a
        // link); nothing, with the reason in error, when that cannot be done.
        static std::unique_ptr<Journal> open(const QString &programFolder, const QString &folder, QString *error);
        ~Journal();
        Journal(const Journal &) = delete;
        Journal &operator=(const Journal &) = delete;

        // name, just written as stamp. Safe on several threads at once: each line is one write.
        void add(const QString &name, const Stamp &stamp);

    private:
        explicit Journal(int fd) : m_fd(fd) {}
        int m_fd;
    };

    // The record after a generation into opened, the folder at folder when it
    // began: what an earlier one recorded that is still as it was, and the
    // files this one wrote (by name, as written). Replaced atomically,
    // unsynced: the generation syncs it with its output; false with the reason
    // in error when it cannot be written.
    static bool update(const QString &programFolder, const QString &folder, const fileio::Folder &opened,
                       const std::map<QString, Stamp> &written, QString *error);

private:
    std::map<QString, Stamp> m_files; // file name -> as written
};

} // namespace outputfolder
