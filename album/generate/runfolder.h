#pragma once

#include "album/generate/outputfolder/generatedfiles.h"
#include "album/generate/outputfolder/protectedfiles.h"
#include "album/render/outputfiles.h"
#include "platform/fileio/folder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace generate {

// The output folder as one generation writes it: opened once, when the run begins, after the
// checks that it is the folder the user chose. Every file the run writes, replaces or deletes goes
// through it (the photos on the render workers, the copies, pages, thumbnails and composite
// pictures, Empty Output Folder's deletes), so no rename of the folder, no folder put in its place
// and no link to somewhere else can redirect a write: a write lands in the folder the run opened,
// wherever that folder is by then. The run asks stillThere() at its checks and stops once its
// path names another folder, or none. Each file written is added to the folder's record of
// generated files at once, so the files of a run cut short are known as the album's. Writes are
// unsynced: the generation syncs the folder's disk once, at its end. Safe on the render workers.
class RunFolder final : public render::OutputFiles
{
public:
    // The folder at path (ending in "/"), opened when it is the folder of identity chosen (any
    // folder when chosen is invalid); nothing, with the reason in error, when it cannot be opened
    // or is another folder.
    static std::unique_ptr<RunFolder> open(const QString &path, fileio::FolderIdentity chosen, QString *error);

    // Files the run must never replace nor delete, judged by what is at the name itself.
    void protect(outputfolder::ProtectedFiles files) { m_protected = std::move(files); }
    // Each file written is added to this record as it is written.
    void keepJournal(std::unique_ptr<outputfolder::GeneratedFiles::Journal> journal);
    // Told each name just before its file is written or deleted, on the thread that does it.
    void setWriting(std::function<void(const QString &name)> writing) { m_writing = std::move(writing); }

    const fileio::Folder &folder() const { return m_folder; }
    // The path the folder was opened by, ending in "/".
    const QString &path() const { return m_path; }
    // The name the folder's records were kept under when the run opened it.
    const QString &recordName() const { return m_recordName; }

    // False, from then on, once the path names another folder than this one, or none.
    bool stillThere();
    bool lost() const { return m_lost; }

    bool replace(const QString &name, const QByteArray &bytes, QString *error) override;
    bool copyIn(const QString &source, const QString &name, QString *error) override;
    bool remove(const QString &name, QString *error) override;
    bool isFile(const QString &name, const QString &path) const override;
    int openToRead(const QString &name, QString *error) const override;
    QString shownPath(const QString &name) const override;

    // Copies the folder's own file from over to.
    bool copyWithin(const QString &from, const QString &to, QString *error);

    // Files the emptying left in place (names): a write over one of them notes whether it changed
    // what the file held. Set before the first write.
    void watchOverwrites(const QStringList &names);
    // Those the run wrote over with other bytes than they held (paths beneath path()), in the
    // order written: what the user may have lost.
    QStringList overwritten() const;

    // The files written, by name, as each was last written.
    std::map<QString, outputfolder::GeneratedFiles::Stamp> written() const;

private:
    RunFolder(fileio::Folder folder, QString path, QString recordName);
    // Whether the file at name may be replaced or deleted (after the hook that comes before each
    // change); error says why it must stay.
    bool mayChange(const QString &name, QString *error) const;
    // Whether name, one of the watched files, holds bytes now.
    bool holdsAlready(const QString &name, const QByteArray &bytes) const;
    void wrote(const QString &name, const fileio::EntryFacts &facts, bool changed);

    fileio::Folder m_folder;
    QString m_path;
    QString m_recordName;
    outputfolder::ProtectedFiles m_protected;
    std::function<void(const QString &name)> m_writing;
    std::atomic<bool> m_lost{false};
    mutable std::mutex m_mutex; // guards what follows
    std::unique_ptr<outputfolder::GeneratedFiles::Journal> m_journal;
    std::map<QString, outputfolder::GeneratedFiles::Stamp> m_written;
    QSet<QString> m_watched; // read-only once the writes begin
    QStringList m_overwritten;
};

} // namespace generate
