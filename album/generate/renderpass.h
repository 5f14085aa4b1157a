#pragma once

#include "album/generate/outputfolder/emptying.h"
#include "album/generate/renderqueue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace document {
class FileStorage;
}

namespace outputfolder {
class RenderRecord;
}

namespace generate {

class IndexPictures;
class PageContext;

// Roughly how long making the photo at source takes on one core, in nanoseconds; 0 for one that
// cannot be read.
qint64 PhotoWork(const QString &source);

// Before any page is written: the optional emptying of the output folder, and
// the pass that renders every photo that needs it into the output folder and
// copies the sound files, page backgrounds, style sheet and button pictures
// next to the pages. It reads the paths where the settings name them.
class RenderPass
{
public:
    // pictures makes, on the pool, what the index pages take of each photo's reduction.
    RenderPass(PageContext &context, const std::vector<document::FileStorage *> &records, IndexPictures &pictures)
        : m_context(context), m_records(records), m_pictures(pictures)
    {
    }

    enum class Result { Done, PhotoMissing, Cancelled };

    // The render-and-copy pass. A cancel leaves CancelGenerate set for the
    // caller to act on; an output folder found gone or replaced ends the pass
    // as a cancel does.
    Result RenderPhotos();

    // Empty Output Folder (outputfolder::Emptying), keeping the album's rendered photos unless
    // they are to be rendered again, and reporting what stayed. Refuses, with a message naming
    // the folder, a folder that must not be emptied. False when the folder was not emptied.
    bool EmptyOutputFolder();
    // Once the run has written its files: the emptying's message also names
    // the files it left in place that the run then wrote over with other
    // bytes than they held.
    void noteWrittenAgain();

    // Copies source to target, replacing target atomically. A missing source
    // is passed over; a target that is one of the album's own files is left
    // alone and reported. False when nothing was copied.
    static bool copyFile(PageContext &context, const QString &source, const QString &target);

    // What a file named by the album must be before it is copied next to the
    // pages; the album file that names it is outside input.
    enum class Kind { Picture, StyleSheet, Sound };
    // Why source is not of that kind, or an empty text when it is: a picture
    // must decode, a style sheet end in ".css", a sound file have a sound
    // file's extension.
    static QString kindRefusal(const QString &source, Kind kind);

private:
    struct PassPhoto;
    std::vector<RenderQueue::Photo> plan(std::vector<PassPhoto> &photos, int handled, bool renderAll,
                                         const outputfolder::RenderRecord &record);
    void make(int i, PassPhoto &photo, int workers, RenderQueue &queue);
    bool take(int i, const PassPhoto &photo, outputfolder::RenderRecord &record);
    void writeAutorun();
    void copyShared();
    // Copies source of the given kind into the output folder under its web
    // name; a file of another kind is left out and reported.
    void copyOfKind(const QString &source, Kind kind);

    PageContext &m_context;
    const std::vector<document::FileStorage *> &m_records;
    IndexPictures &m_pictures;
    std::optional<outputfolder::Emptying> m_emptying;
    int m_emptyingMessage = -1; // where the emptying's message stands among the run's
};

} // namespace generate
