#pragma once

#include "album/generate/generatehooks.h"
#include "album/generate/generatereport.h"
#include "album/generate/generatesettings.h"
#include "album/generate/indexpagewriter.h"
#include "platform/fileio/folderidentity.h"

#include <QString>

#include <memory>
#include <vector>

namespace document {
class PhotoList;
struct AlbumState;
struct GeneratedPages;
struct MachineValues;
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace generate {

class IndexPictures;
class PageContext;
class RenderPass;
class RunFolder;
struct RunInputs;
struct RunResults;

// The GENERATE command's work, without a window: turns the album into a
// static web album in the output folder. The step-4 page fills
// GenerateSettings from the live forms, calls generate() from
// imgGenerateClick and shows the report it returns; VIEW ALBUM opens
// startPage().
//
// The path values the pages name are pointed into the output folder only in
// the generator's own copy; the album's values are never changed, except
// StyleSheetFile (which keeps its place in the output folder) and the
// WorkingPath of converted photos (which then name their JPEG copy).
class GenerateJob
{
public:
    using Outcome = GenerateReport::Outcome;

    // A run reads files and machine; in mirrors it sets the thumbnail size a
    // template fits and the style sheet's place, in pages the index pages it
    // wrote, and in state the album's flags.
    GenerateJob(const document::ProgramFiles &files, const document::MachineValues &machine,
                document::SettingsMirrors &mirrors, document::GeneratedPages &pages, document::AlbumState &state,
                document::PhotoList &photos, IndexPictures &pictures);
    ~GenerateJob();

    void setHooks(GenerateHooks hooks) { m_hooks = std::move(hooks); }

    // While true the window keeps the commands that change the album
    // disabled; a second generate() returns Ignored.
    bool isRunning() const { return m_running; }
    // Stops the run at its next photo or page; the run then fails.
    void cancel();

    GenerateReport generate(const GenerateSettings &settings);

    // The page the album opens with: the frames page in frames mode, else
    // the first index page.
    QString startPage(const GenerateSettings &settings) const;
    // imgBrowser's hint: "Photo Album URL : " + the start page.
    QString albumLocation(const GenerateSettings &settings) const;

    // The frames page as last written.
    QString framePageFile() const { return m_framePageFile; }
    // The map number of template pages (0..99); by default from the clock.
    void setMapNumber(int number) { m_mapNumber = number; }
    // Photos rendered at once; 0 (the default) for as many as the machine's
    // worker pool runs. The output is the same either way.
    void setWorkers(int workers) { m_workers = workers; }
    // The most memory one photo or thumbnail may need, in bytes; one that
    // alone needs more is reported and left out.
    void setOnePhotoLimit(qint64 bytes) { m_onePhotoLimit = bytes; }
    // What the photos being made may hold together, in bytes; a photo that
    // alone needs more runs when no other does.
    void setPhotosBudget(qint64 bytes) { m_photosBudget = bytes; }

private:
    // The run's steps, in order.
    Outcome run(const GenerateSettings &settings, RunResults &results);
    // The output folder, opened once after the checks that it is the folder chosen and may be
    // written; nothing, with the reason reported, when it is not.
    std::unique_ptr<RunFolder> openOutputFolder(RunResults &results) const;
    // Renders, copies and writes the album into output. False when the run failed.
    bool generateInto(RunFolder &output, const GenerateSettings &settings, RunResults &results);
    RunInputs gatherInputs(const GenerateSettings &settings, bool remakeAll);
    // Empty Output Folder when asked, then the render-and-copy pass. False when the pass was
    // cancelled or lost its folder.
    bool renderPhotos(PageContext &context, RenderPass &pass);
    void endCancelledRender(PageContext &context, RenderPass &pass);
    // The index, photo and frames pages. False when not all of them were written.
    bool writePages(PageContext &context);
    // After the pages, written or not: what the album keeps of the run, and what it reports.
    void endRun(PageContext &context, RenderPass &pass, bool written);
    Outcome finished(const GenerateSettings &settings, const RunResults &results);
    void showStatus(int percent, const QString &label) const;
    bool GenerateHTML(PageContext &context);
    bool fitTemplate(PageContext &context, int *rows, int *columns);
    // The thumbnail cell the index pages will have, worked out before the render pass so that
    // the photos' decodes there also make their thumbnails; empty when it cannot be known yet.
    QSize thumbnailCell(const GenerateSettings &settings);
    bool writePhotoPages(PageContext &context, const std::vector<IndexPageWriter::Placed> &placed,
                         const std::vector<int> &leftOut);
    // Why nothing may be written into the output folder: it is gone, it is no
    // longer the folder that was chosen, or it cannot be written; an empty
    // text when the run may go on.
    QString outputFolderRefusal() const;
    // The folder the user chose at the output folder's path, when it is known.
    fileio::FolderIdentity chosenIdentity() const;
    // The message of a run that found its output folder gone midway.
    void reportLostFolder(PageContext &context) const;
    void pointPaths(PageContext &context) const;
    void keepResults(PageContext &context, bool pagesWritten);
    void reportProblems(PageContext &context) const;
    void recordWrittenFiles(PageContext &context) const;

    const document::ProgramFiles &m_files;
    const document::MachineValues &m_machine;
    document::SettingsMirrors &m_mirrors;
    document::GeneratedPages &m_pages;
    document::AlbumState &m_state;
    document::PhotoList &m_photos;
    IndexPictures &m_pictures;
    GenerateHooks m_hooks;
    QString m_framePageFile;
    int m_mapNumber = -1;
    int m_workers = 0;
    qint64 m_onePhotoLimit;
    qint64 m_photosBudget;
    bool m_running = false;
};

} // namespace generate
