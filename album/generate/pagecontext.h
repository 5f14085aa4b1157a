#pragma once

#include "album/document/filestorage.h"
#include "album/document/programvalues.h"
#include "album/generate/generatehooks.h"
#include "album/generate/generatereport.h"
#include "album/generate/generatesettings.h"
#include "album/generate/keptthumbnails.h"
#include "album/generate/outputfolder/protectedfiles.h"
#include "album/generate/runfolder.h"
#include "album/render/photorenderer.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <vector>

namespace generate {

class PageWriter;

// One photo as the page writers see it during a run: its paths pointed into
// the output folder. The record itself keeps its own paths; only the decoded
// size is written back to it.
struct GeneratePhoto
{
    document::FileStorage *record = nullptr;
    QString SourcePath;
    QString WorkingPath; // output folder + the file name of the record's WorkingPath
    QString AudioFile;   // output folder + its file name, or empty
    QString Caption;
    QString WebTitle;
    QStringList Description;
    int Rotation = 0;
};

// The path values the pages name, pointed into the output folder for the run.
struct PagePaths
{
    QString OutputFolder; // ends in "/"
    QString IndexPageName, IndexPictureName, FramePageName;
    QString IndexPageBgFileName, PhotoTileBgFileName;
    QString ButtonHomeImage, ButtonIndexImage, ButtonPrevImage, ButtonNextImage;
    QString NavHomeImage, NavFirstImage, NavPrevImage, NavNextImage, NavLastImage;
    QString SpeakerImage;
    QString StyleSheetFile;
};

// The thumbnail grid of the run (pixels or counts).
struct PageLayout
{
    int ThumbWidth = 0, ThumbHeight = 0;
    int SpacingRows = 0, SpacingCols = 0;
    int ThumbsPerRow = 0, RowsPerPage = 0;
    int LabelHeight = 0;
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int ThumbsAreaWidth = 0, ThumbsAreaHeight = 0;
    int PictureWidth = 0, PictureHeight = 0; // the template's page picture
};

// What a generation is given: built once, before its first write, and only read from then on.
struct RunInputs
{
    const GenerateSettings &settings;
    const document::ProgramFiles &files;      // the program folder
    const document::MachineValues &machine;   // the index pictures' quality
    const document::SettingsMirrors &mirrors; // colours, the output folder, the pictures copied
    const document::GeneratedPages &pages;    // the page names and the photo pages' pictures
    const GenerateHooks &hooks;
    // The album's photo records, in album order.
    std::vector<document::FileStorage *> records;
    // The album's own files and the sources of the files the run copies: never replaced nor deleted.
    outputfolder::ProtectedFiles protectedFiles;
    // The thumbnail cell (TW x TH) the index pages will have, known before
    // the render pass; empty when it cannot be known then.
    QSize thumbnailCell;
    // An earlier generation into the output folder ended before its files
    // were synced: any of them may be cut short, so every photo is made again.
    bool remakeAll = false;
    // Photos made at once by the render pass; 0 for as many as the machine's
    // worker pool runs.
    int workers = 0;
    // The most memory one photo or picture of the run may need, in bytes.
    qint64 onePhotoLimit = 0;
    // What the photos being made by the render pass may hold together, in bytes.
    qint64 photosBudget = 0;

    // Why a picture (what: "it", "its thumbnail of 80 x 80 pixels") cannot
    // be made within what one photo may use, or an empty text when it can.
    QString memoryRefusal(qint64 need, const QString &what) const;
};

// What a generation finds and reports, filled as it goes.
struct RunResults
{
    // The run's messages, in the order met: Logged ones also go into error.log.
    QList<GenerateMessage> messages;
    // Problems reported once, at the end of the run: photos that could not be
    // rendered or given a thumbnail (by album position, the first reason
    // kept), and files left alone because they are the album's own.
    std::map<int, QString> failedPhotos;
    QStringList skippedFiles;
    // Files named by the album that were not copied into the output folder,
    // each with the reason: they are not of the kind their place asks for.
    QStringList refusedCopies;
    // Photos left out of the album because making them would need more than
    // one photo may use, with the reason, by album position.
    std::map<int, QString> tooLarge;
    QString FramePageFile; // the frames page as last written

    void note(GenerateMessage::Kind kind, const QString &message) { messages.append({kind, message}); }
    bool hasProblems() const { return !failedPhotos.empty() || !skippedFiles.isEmpty() || !refusedCopies.isEmpty(); }
};

// Everything the page writers of one generation share: its inputs, its
// results, and the state of the run between them.
class PageContext
{
public:
    // The pages change only the album's flags in state. Every file of the run goes through output.
    PageContext(const RunInputs &inputs, RunResults &results, document::AlbumState &state, RunFolder *output)
        : inputs(inputs), results(results), state(state), output(output)
    {
    }

    const RunInputs &inputs;
    RunResults &results;
    document::AlbumState &state; // RenderNeeded, CancelGenerate

    // The output folder as the run opened it: every file of the run is written, replaced and
    // deleted through it. Every write first checks that its path still names that folder: once
    // it names another folder, or none, the run writes nothing more and stops.
    RunFolder *output = nullptr;

    PagePaths paths;
    PageLayout layout;
    std::vector<GeneratePhoto> photos;
    // Photos whose pages this run writes: all of them, or in quick mode those
    // of the one index page.
    int photoPagesWritten = 0;
    // What the render pass kept of each photo's decode for its thumbnail, by
    // album position; empty entries for photos it did not decode.
    // Their reduced pictures are laid aside in keptThumbnails.
    std::vector<render::ThumbnailSource> thumbnailSources;
    KeptThumbnails keptThumbnails;

    int count() const { return int(photos.size()); }
    document::NamingOptions naming() const { return inputs.settings.Naming; }

    // Relative to the output folder.
    QString relative(const QString &path) const;
    // The photo page of photo i (0-based), full path and relative name.
    QString photoPagePath(int i) const;
    QString photoPage(int i) const { return relative(photoPagePath(i)); }
    // Web title, else caption, else empty.
    QString linkText(int i) const;

    // False, from then on, once the output folder has been found gone or
    // replaced; safe on the render workers.
    bool outputStillThere() { return !output || output->stillThere(); }
    bool outputLost() const { return output && output->lost(); }

    // Whether the run may write path: false when the output folder is gone,
    // and (with the file noted as skipped) when path is one of the album's
    // own files.
    bool mayWrite(const QString &path);
    // The name in the output folder of path, a file the run writes there.
    QString nameOf(const QString &path) const;
    // Writes bytes as path in the output folder, when the run may write it; false, with the
    // reason in error when one is given, when it was not written.
    bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // Copies the file at source (outside the output folder) over path in it, the same way.
    bool copyFile(const QString &source, const QString &path, QString *error = nullptr);
    // Saves a page; a page that cannot be written is reported with failure and the reason.
    bool savePage(const PageWriter &page, const QString &path, const QString &failure);

    // Into the results' messages: log() also goes into error.log.
    void log(const QString &message) { results.note(GenerateMessage::Kind::Logged, message); }
    void inform(const QString &message) { results.note(GenerateMessage::Kind::Information, message); }
    void warn(const QString &message) { results.note(GenerateMessage::Kind::Warning, message); }
    void error(const QString &message) { results.note(GenerateMessage::Kind::Error, message); }
    void photoFailed(int i, const QString &reason) { results.failedPhotos.emplace(i, reason); }

    void progress(int percent, const QString &label) const;
    void processEvents() const;
    // Tests CancelGenerate; a set flag is cleared by the one that acts on it.
    bool takeCancel();
};

} // namespace generate
