/*
 * Runs one album generation from start to finish: it checks and opens the output folder, gathers
 * the run's inputs, renders and copies the photos through a RenderPass, writes the index pages and
 * photo pages, and then keeps the results. generate() refuses re-entry and calls run(), which
 * chains openOutputFolder, generateInto and finished. generateInto in turn calls renderPhotos,
 * writePages and endRun, or endCancelledRender when rendering stops early. A PageContext built
 * from the gathered inputs carries settings, paths, layout, photos and results between these
 * steps. The job writes back into state it shares with its owner: AlbumState flags, settings
 * mirrors such as the thumbnail size, and the generated page lists.
 */
#include "album/generate/generatejob.h"

#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/document/templates.h"
#include "album/generate/outputfolder/generatedfiles.h"
#include "album/generate/outputfolder/outputfolderstate.h"
#include "album/generate/indexpagewriter.h"
#include "album/generate/indexpictures.h"
#include "album/generate/pagegrid.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagenames.h"
#include "album/generate/photopagewriter.h"
#include "album/generate/renderpass.h"
#include "album/generate/renderqueue.h"
#include "album/generate/outputfolder/unsyncedoutput.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"
#include "album/generate/outputfolder/outputrecord.h"
#include "album/generate/runfolder.h"
#include "platform/fileio/folderidentity.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

using namespace document;
using outputfolder::OutputFolderState;
using outputfolder::outputFolderState;

namespace generate {

namespace {

// Status text shown on every failure or cancellation path.
const QString FailureStatus = QStringLiteral("Failure or User Cancellation occurred");

// Sets the referenced flag true for its own lifetime and false again on destruction, so m_running
// drops back on every way out of generate(), exceptions included. Copying is deleted so that no
// two objects reset the same flag.
class RunningFlag
{
public:
    explicit RunningFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &m_flag;
};

// A picture copied next to the pages: the name the render-and-copy pass gives it.
QString copiedName(const PageContext &c, const QString &path)
{
    // An empty path stays empty, so an unset picture yields no link. Otherwise the file name part
    // is made web-safe under the run's naming rules and placed in the output folder.
    return path.isEmpty() ? path : c.paths.OutputFolder + WebFileName(FileNamePart(path), c.naming());
}

QString withJpgExtension(const QString &name)
{
    const int d = LastDotPos(name);
    // When LastDotPos gives no positive position, .jpg is appended to the whole name. Otherwise
    // the first d - 1 characters are kept and .jpg replaces the rest.
    return (d > 0 ? name.left(d - 1) : name) + QLatin1String(".jpg");
}

// A size worked out in 64 bits, held where the grid check still sees it as too large.
int heldSize(qint64 size)
{
    // Clamping to one past MaxLayoutPixels on either side lets the int conversion stay in range
    // for any 64-bit result.
    return int(std::clamp(size, -MaxLayoutPixels - 1, MaxLayoutPixels + 1));
}

// TW x TH of a template picture of pictureSize holding the settings' rows and columns, labels of
// labelHeight above each row but the first; empty when the settings ask for no grid.
QSize templateThumbSize(const GenerateSettings &s, QSize pictureSize, int labelHeight)
{
    // Example: an 800x600 picture, Left and Right 10, SpacingCols 20 and 3 columns give a width of
    // (800 - 20 - 40) / 3 = 246. Top and Bottom 10, SpacingRows 15, labelHeight 20 and 2 rows give
    // a height of (600 - 20 - 35) / 2 = 272. Division truncates, and the sums are done in 64 bits
    // so large settings cannot overflow.
    const qint64 rows = core::StrToInt(s.RowsPerPage);
    const qint64 columns = core::StrToInt(s.ThumbsPerRow);
    if (rows <= 0 || columns <= 0)
        return {};
    const qint64 width = (qint64(pictureSize.width()) - core::StrToInt(s.Left) - core::StrToInt(s.Right)
                          - core::StrToInt(s.SpacingCols) * (columns - 1))
                         / columns;
    const qint64 height = (qint64(pictureSize.height()) - core::StrToInt(s.Top) - core::StrToInt(s.Bottom)
                           - (qint64(core::StrToInt(s.SpacingRows)) + labelHeight) * (rows - 1))
                          / rows;
    return {heldSize(width), heldSize(height)};
}

} // namespace

// The render limits start at the RenderQueue defaults; gatherInputs hands them on to each run.
GenerateJob::GenerateJob(const ProgramFiles &files, const MachineValues &machine, SettingsMirrors &mirrors,
                         GeneratedPages &pages, AlbumState &state, PhotoList &photos, IndexPictures &pictures)
    : m_files(files), m_machine(machine), m_mirrors(mirrors), m_pages(pages), m_state(state), m_photos(photos),
      m_pictures(pictures), m_onePhotoLimit(RenderQueue::MostForOnePhoto), m_photosBudget(RenderQueue::DefaultBudget)
{
}

GenerateJob::~GenerateJob() = default;

void GenerateJob::cancel()
{
    // Only raises the flag: the run notices it between steps and pages. Within this code, only
    // endCancelledRender lowers it again.
    m_state.CancelGenerate = true;
}

GenerateReport GenerateJob::generate(const GenerateSettings &settings)
{
    // A call made while a run is under way returns an empty report and starts nothing.
    if (m_running)
        return {};
    RunningFlag running(m_running);
    RunResults results;
    const Outcome outcome = run(settings, results);
    return {outcome, results.messages};
}

// Also after a cancel or a failure: the files written so far are the album's too. Each was added
// to the record as it was written; here the record is made whole again, each file once. It is
// synced with the rest of the output; one cut short by a crash names nothing that could be
// deleted. A folder that was renamed meanwhile takes its records along; one deleted, or replaced
// by another, leaves none for what now has its path.
void GenerateJob::recordWrittenFiles(PageContext &c) const
{
    const RunFolder &out = *c.output;
    const QString programFolder = withSlash(m_files.ProgramFolder);
    // Without a program folder there is no place for the record, so nothing is done.
    if (programFolder.isEmpty())
        return;
    QString error;
    // A lost folder's record is forgotten when the folder no longer resolves to a real path, and
    // is moved to the new path otherwise. A move that fails only produces a warning.
    if (out.lost()) {
        const QString now = out.folder().realPath();
        if (now.isEmpty())
            outputfolder::outputrecord::forget(programFolder, out.recordName());
        else if (!outputfolder::outputrecord::followRename(programFolder, out.recordName(), now, &error))
            c.warn(QStringLiteral("The list of the files this generation wrote could not be moved along with "
                                  "the output folder to %1: %2\r\nEmptying that folder later will leave them in "
                                  "place.")
                       .arg(now, error));
        return;
    }
    const std::map<QString, outputfolder::GeneratedFiles::Stamp> written = out.written();
    // When nothing was written and no record file exists yet, no empty record is created. An
    // existing record is still updated with an empty list.
    if (written.empty() && !QFileInfo::exists(outputfolder::GeneratedFiles::fileFor(programFolder, out.recordName())))
        return;
    if (!outputfolder::GeneratedFiles::update(programFolder, out.recordName(), out.folder(), written, &error))
        c.warn(QStringLiteral("The list of the files this generation wrote could not be kept in %1: %2\r\n"
                              "Emptying that folder later will leave them in place.")
                   .arg(out.path(), error));
}

// Every way the run fails, each reported where it was met, ends in the one return of Failed.
GenerateJob::Outcome GenerateJob::run(const GenerateSettings &settings, RunResults &results)
{
    // The folder stays open until run returns, so finished still runs while it is held.
    const std::unique_ptr<RunFolder> output = openOutputFolder(results);
    if (!output || !generateInto(*output, settings, results))
        return Outcome::Failed;
    return finished(settings, results);
}

std::unique_ptr<RunFolder> GenerateJob::openOutputFolder(RunResults &results) const
{
    // Nothing is written, nor deleted, anywhere but in the folder that was chosen.
    QString refusal = outputFolderRefusal();
    std::unique_ptr<RunFolder> output;
    if (refusal.isEmpty()) {
        QString why;
        output = RunFolder::open(m_mirrors.OutputFolder, chosenIdentity(), &why);
        if (!output)
            refusal = QStringLiteral("The output folder %1 cannot be opened: %2.\r\nNothing was written. Choose the "
                                     "output folder in Step 3.")
                          .arg(withSlash(m_mirrors.OutputFolder), why);
    }
    // Any refusal becomes an Error message plus the failure status, and the caller receives null.
    if (!output) {
        results.note(GenerateMessage::Kind::Error, refusal);
        showStatus(-1, FailureStatus);
    }
    return output;
}

RunInputs GenerateJob::gatherInputs(const GenerateSettings &settings, bool remakeAll)
{
    RunInputs inputs{.settings = settings,
                     .files = m_files,
                     .machine = m_machine,
                     .mirrors = m_mirrors,
                     .pages = m_pages,
                     .hooks = m_hooks};
    // Every photo's source and sound file is protected, indexed like m_photos.
    for (int i = 0; i < m_photos.count(); ++i) {
        FileStorage *record = m_photos.record(i);
        inputs.records.push_back(record);
        inputs.protectedFiles.add(record->SourcePath);
        inputs.protectedFiles.add(record->AudioFile);
    }
    // Sources of the files the pass copies.
    for (const QString &source :
         {m_mirrors.PhotoTileBgFileName, m_mirrors.IndexPageBgFileName, settings.StyleSheetPath,
          m_mirrors.ButtonNextImage, m_mirrors.ButtonPrevImage, m_mirrors.ButtonIndexImage, m_mirrors.ButtonHomeImage,
          m_pages.NavHomeImage, m_pages.NavFirstImage, m_pages.NavPrevImage, m_pages.NavNextImage, m_pages.NavLastImage,
          m_pages.SpeakerImage, m_files.ProgramFolder + QStringLiteral("WINOPEN.EXE")})
        inputs.protectedFiles.add(source);
    // Worked out up front, from the template picture or the mirrors, before any photo is rendered.
    inputs.thumbnailCell = thumbnailCell(settings);
    inputs.remakeAll = remakeAll;
    inputs.workers = m_workers;
    inputs.onePhotoLimit = m_onePhotoLimit;
    inputs.photosBudget = m_photosBudget;
    return inputs;
}

bool GenerateJob::generateInto(RunFolder &output, const GenerateSettings &settings, RunResults &results)
{
    // Output that can be made again is synced once, at the end, rather than file by file.
    outputfolder::UnsyncedOutput unsynced(m_files.ProgramFolder, output.recordName(), &output.folder());
    // remakeAll is whether UnsyncedOutput reports output left behind by an earlier run.
    const RunInputs inputs = gatherInputs(settings, unsynced.leftByEarlierRun());
    // Protection and the writing hook are in place before the render pass writes anything.
    output.protect(inputs.protectedFiles);
    output.setWriting(m_hooks.writing);
    PageContext c(inputs, results, m_state, &output);
    RenderPass pass(c, inputs.records, m_pictures);
    // A stopped render skips page writing and unsynced.finish(), and the run fails.
    if (!renderPhotos(c, pass)) {
        endCancelledRender(c, pass);
        return false;
    }
    // endRun runs whether or not the pages were written. The run succeeds only if the pages were
    // written and the folder was not lost along the way.
    const bool written = writePages(c);
    endRun(c, pass, written);
    unsynced.finish();
    return written && !c.outputLost();
}

bool GenerateJob::renderPhotos(PageContext &c, RenderPass &pass)
{
    // The folder is emptied only when both DeleteFolder and RenderPhotos are set.
    if (c.inputs.settings.DeleteFolder && c.inputs.settings.RenderPhotos)
        pass.EmptyOutputFolder();
    // From here on each file written is added to the record at once; the emptying judged the
    // folder by the record as the earlier runs left it.
    if (!m_files.ProgramFolder.isEmpty()) {
        QString why;
        c.output->keepJournal(outputfolder::GeneratedFiles::Journal::open(withSlash(m_files.ProgramFolder),
                                                                          c.output->recordName(), &why));
    }
    const RenderPass::Result rendered = pass.RenderPhotos();
    // Only a cancellation stops the run. Missing photos are reported as an error while rendering
    // and page writing go on.
    if (rendered == RenderPass::Result::Cancelled)
        return false;
    if (rendered == RenderPass::Result::PhotoMissing)
        c.error(
            QStringLiteral("Some photos in the Photo Album no longer exist.\r\nThis can happen if you have renamed a "
                           "file or if you have\r\n"
                           "renamed a folder and thus invalidated the photo's pathname.\r\nYou may want to consider "
                           "removing these photos "
                           "and adding them again.\r\nSome files will not be copied to the Output Folder."));
    return true;
}

void GenerateJob::endCancelledRender(PageContext &c, RenderPass &pass)
{
    // What was written before the stop is noted and recorded, so a later emptying of the folder
    // can find it. CancelGenerate is cleared so that the next run does not stop at once, and
    // RenderNeeded marks the album for rendering again.
    pass.noteWrittenAgain();
    reportLostFolder(c);
    recordWrittenFiles(c);
    m_state.CancelGenerate = false;
    m_state.RenderNeeded = true;
    c.progress(-1, FailureStatus);
}

bool GenerateJob::writePages(PageContext &c)
{
    // Paths and c.photos must be filled before any page is written, because the page writers read
    // them.
    pointPaths(c);
    try {
        return GenerateHTML(c);
    } catch (const std::exception &error) {
        // A core::Error contributes its own message, and any other exception its what() text;
        // either one is logged and ends page writing with the failure status.
        const auto *own = dynamic_cast<const core::Error *>(&error);
        c.log(own ? own->message() : QString::fromUtf8(error.what()));
        c.progress(-1, FailureStatus);
        return false;
    }
}

void GenerateJob::endRun(PageContext &c, RenderPass &pass, bool written)
{
    // Results are kept as written only when the pages were written and the folder still exists,
    // because only then is RenderNeeded cleared.
    keepResults(c, written && !c.outputLost());
    if (c.outputLost()) {
        m_state.RenderNeeded = true;
        c.progress(-1, FailureStatus);
        reportLostFolder(c);
    }
    // Problems are reported and the written files recorded after the lost-folder handling, on both
    // successful and failed page runs.
    pass.noteWrittenAgain();
    reportProblems(c);
    recordWrittenFiles(c);
}

GenerateJob::Outcome GenerateJob::finished(const GenerateSettings &settings, const RunResults &results)
{
    // Any problem in the results turns the outcome into FinishedWithErrors. Quick (test) mode
    // never sets AlbumGenerated.
    const bool problems = results.hasProblems();
    if (problems)
        showStatus(100, QStringLiteral("Photo album generated with errors - see the error log"));
    else
        showStatus(100, settings.quickMode() ? QStringLiteral("Generate Test Mode Photo Album")
                                             : QStringLiteral("Finished generating photo album!"));
    if (!settings.quickMode())
        m_state.AlbumGenerated = true;
    return problems ? Outcome::FinishedWithErrors : Outcome::Finished;
}

void GenerateJob::showStatus(int percent, const QString &label) const
{
    if (m_hooks.progress)
        m_hooks.progress(percent, label);
}

fileio::FolderIdentity GenerateJob::chosenIdentity() const
{
    // Both paths are compared with a trailing slash, so the two spellings of one folder match. A
    // different folder gets an empty identity.
    if (withSlash(m_mirrors.ChosenOutputFolder) == withSlash(m_mirrors.OutputFolder))
        return m_mirrors.ChosenOutputIdentity;
    return {};
}

QString GenerateJob::outputFolderRefusal() const
{
    const QString folder = withSlash(m_mirrors.OutputFolder);
    const QString again = QStringLiteral("\r\nNothing was written. Choose the output folder in Step 3.");
    // The checks run in order — gone, replaced, not writable — and the first that applies is
    // reported. An empty text means the folder may be used.
    const OutputFolderState state = outputFolderState(m_mirrors);
    if (state == OutputFolderState::Gone)
        return QStringLiteral("The output folder %1 does not exist: it may have been deleted or renamed since it was "
                              "chosen.")
                   .arg(folder)
               + again;
    if (state == OutputFolderState::Replaced)
        return QStringLiteral("The output folder %1 is no longer the folder that was chosen: that one was deleted or "
                              "renamed, and another folder has taken its name.")
                   .arg(folder)
               + again;
    if (const QString reason = fileio::folderWriteRefusal(folder); !reason.isEmpty())
        return QStringLiteral("The output folder %1 cannot be written: %2.").arg(folder, reason) + again;
    return {};
}

void GenerateJob::reportLostFolder(PageContext &c) const
{
    if (!c.outputLost())
        return;
    const RunFolder &out = *c.output;
    // An empty real path means the folder was deleted; any other path means it was renamed or
    // replaced. The extra sentence appears only when something was already written.
    const QString now = out.folder().realPath();
    const bool wrote = !out.written().empty();
    QString message;
    if (now.isEmpty())
        message = QStringLiteral("The output folder %1 was deleted while the album was being generated, and the "
                                 "generation stopped there.\r\n")
                      .arg(out.path())
                  + (wrote ? QStringLiteral("What it had written was deleted with the folder. ") : QString());
    else
        message = QStringLiteral("The output folder %1 was renamed or replaced while the album was being generated, "
                                 "and the generation stopped there.\r\n")
                      .arg(out.path())
                  + (wrote ? QStringLiteral("What it had written is in %1, the folder it was writing into. ")
                                 .arg(withSlash(now))
                           : QString());
    c.error(message + QStringLiteral("Nothing was written anywhere else."));
}

void GenerateJob::pointPaths(PageContext &c) const
{
    const GenerateSettings &s = c.inputs.settings;
    PagePaths &p = c.paths;
    p.OutputFolder = withSlash(m_mirrors.OutputFolder);
    p.IndexPageName = PointInto(p.OutputFolder, m_pages.IndexPageName);
    p.IndexPictureName = PointInto(p.OutputFolder, m_pages.IndexPictureName);
    p.FramePageName = PointInto(p.OutputFolder, m_pages.FramePageName);
    p.PhotoTileBgFileName = copiedName(c, m_mirrors.PhotoTileBgFileName);
    p.IndexPageBgFileName = copiedName(c, m_mirrors.IndexPageBgFileName);
    // Button images are given their copied names only when navigation buttons are shown; otherwise
    // the configured paths pass through unchanged.
    if (s.DisplayNavigationButtons) {
        p.ButtonNextImage = copiedName(c, m_mirrors.ButtonNextImage);
        p.ButtonPrevImage = copiedName(c, m_mirrors.ButtonPrevImage);
        p.ButtonIndexImage = copiedName(c, m_mirrors.ButtonIndexImage);
        p.ButtonHomeImage = copiedName(c, m_mirrors.ButtonHomeImage);
    } else {
        p.ButtonNextImage = m_mirrors.ButtonNextImage;
        p.ButtonPrevImage = m_mirrors.ButtonPrevImage;
        p.ButtonIndexImage = m_mirrors.ButtonIndexImage;
        p.ButtonHomeImage = m_mirrors.ButtonHomeImage;
    }
    p.NavHomeImage = copiedName(c, m_pages.NavHomeImage);
    p.NavFirstImage = copiedName(c, m_pages.NavFirstImage);
    p.NavPrevImage = copiedName(c, m_pages.NavPrevImage);
    p.NavNextImage = copiedName(c, m_pages.NavNextImage);
    p.NavLastImage = copiedName(c, m_pages.NavLastImage);
    p.SpeakerImage = copiedName(c, m_pages.SpeakerImage);
    // Only StyleSheet 1 links the copy placed in the output folder.
    p.StyleSheetFile = s.StyleSheet == 1 ? copiedName(c, m_mirrors.StyleSheetFile) : m_mirrors.StyleSheetFile;

    // The page photos are rebuilt from the records on every run, in the same order and with the
    // same indices as m_photos.
    c.photos.clear();
    for (int i = 0; i < m_photos.count(); ++i) {
        FileStorage *record = m_photos.record(i);
        GeneratePhoto photo;
        photo.record = record;
        photo.SourcePath = record->SourcePath;
        photo.WorkingPath = PointInto(p.OutputFolder, record->WorkingPath);
        // The sound is copied and linked under its web-safe name, the name the upload gives it.
        if (!record->AudioFile.isEmpty())
            photo.AudioFile = copiedName(c, record->AudioFile);
        photo.Caption = record->Caption;
        photo.WebTitle = record->WebTitle;
        photo.Description = record->Description;
        photo.Rotation = record->Rotation;
        c.photos.push_back(std::move(photo));
    }
}

bool GenerateJob::fitTemplate(PageContext &c, int *rows, int *columns)
{
    const GenerateSettings &s = c.inputs.settings;
    PageLayout &l = c.layout;
    const QString picture = TemplateFile(m_files.ProgramFolder, s.PhotoAlbumText, QStringLiteral(".bmp"));
    const QSize size = m_pictures.templateSize(picture);
    // An empty size means the picture could not be loaded; this is logged and the pages are not
    // written.
    if (size.isEmpty()) {
        c.log(QStringLiteral("Running low on resources - could not load graphic.\r\n"
                             "You will need to free some system resources to continue.\r\n"));
        return false;
    }
    l.PictureWidth = size.width();
    l.PictureHeight = size.height();
    l.MarginLeft = core::StrToInt(s.Left);
    l.MarginTop = core::StrToInt(s.Top);
    l.MarginRight = core::StrToInt(s.Right);
    l.MarginBottom = core::StrToInt(s.Bottom);
    const int wantedRows = core::StrToInt(s.RowsPerPage);
    const int wantedColumns = core::StrToInt(s.ThumbsPerRow);
    // The thumbnail size is fitted only when positive rows and columns are asked for. With labels
    // off, LabelHeight is zeroed first so no label space is taken.
    if (wantedRows > 0 && wantedColumns > 0) {
        if (!s.Labels)
            l.LabelHeight = 0;
        const QSize thumb = templateThumbSize(s, size, l.LabelHeight);
        l.ThumbWidth = thumb.width();
        l.ThumbHeight = thumb.height();
        // The fitted size is written back to the mirrors and shown in the window, so later runs
        // and thumbnailCell start from it.
        m_mirrors.ThumbWidth = l.ThumbWidth;
        m_mirrors.ThumbHeight = l.ThumbHeight;
        if (c.inputs.hooks.thumbSizeFitted)
            c.inputs.hooks.thumbSizeFitted(l.ThumbWidth, l.ThumbHeight);
    }
    l.ThumbsAreaWidth = heldSize(qint64(l.PictureWidth) - l.MarginRight);
    l.ThumbsAreaHeight = heldSize(qint64(l.PictureHeight) - l.MarginBottom);

    // The same walk that places the thumbnails, counted.
    *rows = 0;
    *columns = 0;
    const qint64 stepX = qint64(l.ThumbWidth) + l.SpacingCols;
    const qint64 stepY = qint64(l.ThumbHeight) + l.SpacingRows + l.LabelHeight;
    // Zero or negative sizes or steps leave the counts at 0, which GenerateHTML reports as an
    // album too small for thumbnails.
    if (wantedRows > 0 && wantedColumns > 0 && l.ThumbWidth > 0 && l.ThumbHeight > 0 && stepX > 0 && stepY > 0) {
        const qint64 down = WalkCount(l.MarginTop, l.ThumbHeight, qint64(l.PictureHeight) - l.MarginBottom, stepY);
        const qint64 across = WalkCount(l.MarginLeft, l.ThumbWidth, qint64(l.PictureWidth) - l.MarginRight, stepX);
        // A row of no position still counts as a row.
        *rows = int(std::min(down, MaxGridLines + 1));
        *columns = down > 0 ? int(std::min(across, MaxGridLines + 1)) : 0;
    }
    return true;
}

QSize GenerateJob::thumbnailCell(const GenerateSettings &s)
{
    // A plain album uses the thumbnail size from the mirrors. A template album works it out from
    // its picture exactly as fitTemplate does.
    if (!s.templateAlbum())
        return {m_mirrors.ThumbWidth, m_mirrors.ThumbHeight};
    try {
        const QSize picture = m_pictures.templateSize(
            TemplateFile(m_files.ProgramFolder, s.PhotoAlbumText, QStringLiteral(".bmp")));
        if (picture.isEmpty())
            return {};
        return templateThumbSize(s, picture, s.Labels ? m_mirrors.LabelHeight : 0);
    } catch (const std::exception &) {
        return {}; // the page writer reports what is wrong with the settings
    }
}

bool GenerateJob::GenerateHTML(PageContext &c)
{
    const GenerateSettings &s = c.inputs.settings;
    PageLayout &l = c.layout;
    c.progress(-1, QStringLiteral("Generating Photo Album"));
    // The layout is reset from the mirrors on every run; fitTemplate may then overwrite parts of
    // it for a template album.
    l.ThumbWidth = m_mirrors.ThumbWidth;
    l.ThumbHeight = m_mirrors.ThumbHeight;
    l.SpacingRows = m_mirrors.SpacingRows;
    l.SpacingCols = m_mirrors.SpacingCols;
    l.ThumbsPerRow = m_mirrors.ThumbsPerRow;
    l.RowsPerPage = m_mirrors.RowsPerPage;
    l.LabelHeight = m_mirrors.LabelHeight;

    int rows = 0;
    int columns = 0;
    if (s.templateAlbum()) {
        if (!fitTemplate(c, &rows, &columns))
            return false;
    } else {
        rows = l.RowsPerPage;
        columns = l.ThumbsPerRow;
        // A non-positive step between thumbnails forces rows to 0, so the check below refuses the
        // grid.
        if (qint64(l.ThumbWidth) + l.SpacingCols <= 0 || qint64(l.ThumbHeight) + l.SpacingRows + l.LabelHeight <= 0)
            rows = 0;
    }
    if (rows <= 0 || columns <= 0) {
        c.error(QStringLiteral("An error was detecting - Album is not large enough to display thumbnails"));
        return false;
    }
    if (const QString refusal = GridRefusal(l, s.Labels, !s.templateAlbum()); !refusal.isEmpty()) {
        c.error(refusal);
        return false;
    }

    const qint64 perPage = qint64(rows) * columns;
    const int count = c.count();
    m_pages.IndexPageList.clear();
    m_pages.IndexPictureList.clear();
    // Example: 25 photos on a 3x4 grid (12 per page) give (25 + 11) / 12 = 3 pages. Quick mode
    // writes at most one page.
    const int pageCount = s.quickMode() ? (count > 0 ? 1 : 0) : int((count + perPage - 1) / perPage);
    // Page 1 keeps the base name; later pages and pictures get numbered names.
    auto pageName = [&](int n) {
        return n == 1 ? c.paths.IndexPageName : NumberedName(c.paths.IndexPageName, n, ".htm");
    };
    auto pictureName = [&](int n) {
        return n == 1 ? c.paths.IndexPictureName : NumberedName(c.paths.IndexPictureName, n, ".jpg");
    };
    const QString lastPage = pageCount > 0 ? pageName(pageCount) : QString();

    IndexPageWriter writer(c, m_pictures);
    writer.setMapNumber(m_mapNumber);
    int n = 1;
    // For the 25-photo example, first takes the values 0, 12 and 24, and the last page holds
    // photos 24 and 25. next stays empty once the remaining photos fit on the current page.
    for (qint64 first = 0; first < count; ++n, first += perPage) {
        const QString page = pageName(n);
        const QString previous = n == 1 ? QString() : pageName(n - 1);
        QString next = count > first + perPage ? pageName(n + 1) : QString();
        QString last = lastPage;
        const QString picture = pictureName(n);
        m_pages.IndexPictureList << picture;
        m_pages.IndexPageList << page;
        // Quick mode links to no later page and leaves the loop after the first one.
        if (s.quickMode()) {
            next.clear();
            last.clear();
        }
        const bool ok = writer.CreateIndexPage(int(first), int(std::min<qint64>(first + perPage, count)), picture, page,
                                               previous, next, c.paths.IndexPageName, last, n, pageCount);
        // A page that fails, or a cancel, stops the run with RenderNeeded set.
        if (!ok || c.takeCancel()) {
            c.progress(-1, FailureStatus);
            m_state.RenderNeeded = true;
            return false;
        }
        if (s.quickMode())
            break;
    }
    return writePhotoPages(c, writer.placed(), writer.leftOut());
}

// The pages of the placed photos, chained and listed among themselves: a photo that could not be
// read has no page and no place in the Next/Prev chain or the drop-down list.
bool GenerateJob::writePhotoPages(PageContext &c, const std::vector<IndexPageWriter::Placed> &placed,
                                  const std::vector<int> &leftOut)
{
    // position maps each old photo index to its index among the kept photos, or -1. Example: 5
    // photos with photo 1 left out give -1 for 1 and 0, 1, 2, 3 for 0, 2, 3, 4.
    std::vector<int> position(c.photos.size(), -1);
    std::vector<GeneratePhoto> kept;
    for (int i = 0; i < c.count(); ++i) {
        if (std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end())
            continue;
        position[size_t(i)] = int(kept.size());
        // The photos are moved out, and c.photos is then replaced by the kept list, so page paths
        // and numbers count only kept photos.
        kept.push_back(std::move(c.photos[size_t(i)]));
    }
    c.photos = std::move(kept);
    c.photoPagesWritten = int(placed.size());
    PhotoPageWriter photoPages(c);
    for (const IndexPageWriter::Placed &p : placed) {
        // Checked before each page, so a cancel or a lost folder stops the run between pages.
        if (c.takeCancel() || c.outputLost()) {
            c.progress(-1, FailureStatus);
            m_state.RenderNeeded = true;
            return false;
        }
        const int n = position[size_t(p.photo)];
        // Page numbers are 1-based among the kept photos.
        photoPages.CreatePhotoPage(c.photoPagePath(n), p.indexPage, n + 1);
    }
    return true;
}

void GenerateJob::keepResults(PageContext &c, bool pagesWritten)
{
    const GenerateSettings &s = c.inputs.settings;
    const QString folder = c.paths.OutputFolder;
    if (s.StyleSheet == 1)
        m_mirrors.StyleSheetFile = c.paths.StyleSheetFile;
    for (int i = 0; i < m_photos.count(); ++i) {
        FileStorage *record = m_photos.record(i);
        // Only pictures whose source is not a web picture type are switched to their JPEG copy.
        if (!IsWebPictureName(record->SourcePath)) {
            // The record keeps pointing at its JPEG copy.
            record->ConvertedToJPEG = true;
            record->WorkingPath = folder + WebFileName(withJpgExtension(FileNamePart(record->SourcePath)), c.naming());
        }
    }
    // The frames page name is kept only when one was written, and startPage prefers it over the
    // configured name.
    if (!c.results.FramePageFile.isEmpty())
        m_framePageFile = c.results.FramePageFile;
    // For CD-ROM albums with photos, the start page is also copied as __INDEX.HTM, if the run may
    // write that file.
    if (s.CDROM && m_photos.count() > 0 && c.mayWrite(folder + QStringLiteral("__INDEX.HTM")))
        c.output->copyWithin(c.nameOf(startPage(s)), QStringLiteral("__INDEX.HTM"), nullptr);
    // RenderNeeded is cleared only when the pages were written.
    if (pagesWritten)
        m_state.RenderNeeded = false;
}

void GenerateJob::reportProblems(PageContext &c) const
{
    // One message with up to three sections, each present only when its list has entries, goes to
    // the log once.
    if (!c.results.hasProblems())
        return;
    QString message;
    if (!c.results.failedPhotos.empty()) {
        message += QStringLiteral("These photos could not be rendered or given a thumbnail:\r\n");
        // Each failed index refers to m_photos, the full list before any photo is left out.
        for (const auto &[index, reason] : c.results.failedPhotos)
            message += QStringLiteral("  ") + m_photos.record(index)->SourcePath + QStringLiteral(" - ") + reason
                       + QStringLiteral("\r\n");
    }
    if (!c.results.skippedFiles.isEmpty()) {
        message += QStringLiteral("These files were not written, because they are the album's own photos or "
                                  "sound files:\r\n");
        for (const QString &file : c.results.skippedFiles)
            message += QStringLiteral("  ") + file + QStringLiteral("\r\n");
    }
    if (!c.results.refusedCopies.isEmpty()) {
        message += QStringLiteral("These files were not copied into the output folder:\r\n");
        for (const QString &file : c.results.refusedCopies)
            message += QStringLiteral("  ") + file + QStringLiteral("\r\n");
    }
    c.log(message);
}

QString GenerateJob::startPage(const GenerateSettings &settings) const
{
    const QString folder = withSlash(m_mirrors.OutputFolder);
    // Frames albums start at the frames page: the name kept from the last written one, else the
    // configured name. Other albums start at the first index page. Only the file name part is kept
    // and joined to the output folder.
    if (settings.frames())
        return folder + FileNamePart(m_framePageFile.isEmpty() ? m_pages.FramePageName : m_framePageFile);
    return folder + FileNamePart(m_pages.IndexPageName);
}

QString GenerateJob::albumLocation(const GenerateSettings &settings) const
{
    return QStringLiteral("Photo Album URL : ") + startPage(settings);
}

} // namespace generate
