#pragma once

#include <QMap>
#include <QString>

namespace outputfolder {

// What each rendered photo of an output folder was made from: the source's
// path, size and last-write time when it was rendered. A photo whose source
// has changed since (replaced by another of the same name, or edited) is
// rendered again, so the album never shows one picture and links to another.
// The record is kept in the program folder's temp folder, one small file per
// output folder, and never in the output folder, which is what gets
// published.
class RenderRecord
{
public:
    // Reads the record of outputFolder (ending in "/"); a missing or
    // unreadable record is an empty one. A record of the versions that did
    // not turn photos as their files ask makes every photo stale.
    RenderRecord(const QString &programFolder, const QString &outputFolder);

    // The record's file for outputFolder.
    static QString fileFor(const QString &programFolder, const QString &outputFolder);

    // A source photo as it is on disk.
    struct Source
    {
        QString path; // absolute
        qint64 size = -1;
        qint64 modified = 0; // last write, ms since the epoch
        bool operator==(const Source &) const = default;
    };
    static Source stateOf(const QString &source);

    // Whether target, a rendered photo in the folder, was made from another
    // source, or from another state of it, than source now. Without an entry
    // for target (a folder rendered before records were kept), a source
    // written after target is taken as changed.
    bool isStale(const QString &target, const Source &source) const;

    // target has been made from source in that state.
    void rendered(const QString &target, const Source &source);
    // target was not made (its rendering failed): what it holds is unknown.
    void forget(const QString &target);

    // Writes the record when it changed, replacing the old one whole; false
    // when it could not be written (the next generation then judges by the
    // files' times).
    bool save();

private:
    QString m_file;
    QString m_folder;                // the output folder, as the record names it
    QMap<QString, Source> m_entries; // by the rendered photo's file name
    bool m_changed = false;
    bool m_unturned = false; // the folder was rendered by a version that left photos sideways
};

} // namespace outputfolder
