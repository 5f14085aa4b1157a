#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace render {
class OutputFiles;
struct ThumbnailSource;
} // namespace render

namespace generate {

// Whether the run may delete or replace the file at path.
using MayReplaceFunction = std::function<bool(const QString &path)>;
// Takes a message for the run's report that also goes into error.log.
using ReportFunction = std::function<void(const QString &message)>;

// What a generation asks of the window that runs it. Every hook may be left
// empty; tests fill only what they watch.
struct GenerateHooks
{
    // ProgressBar1 and lblPerc, and lblGenerate: percent is 0..100, or -1
    // when only the status text changes; an empty label leaves the status.
    std::function<void(int percent, const QString &label)> progress;
    // Lets pending events run (the Cancel button's click arrives here).
    std::function<void()> processEvents;
    // RenderPhoto(index, SourcePath, Rotation) of the photo at index (the
    // photo is rendered into the output folder, which output is, as the run
    // opened it: every file goes through it). mayReplace answers false for
    // the files the run must keep (every photo and sound file of the album);
    // the renderer must neither delete nor replace those. Returns an empty
    // text when the photo was rendered, else why not: the reasons are listed
    // in the one report at the end of the run. What the renderer says about a
    // photo that did render goes to report. With thumbnail, the render keeps
    // what the photo's thumbnail needs of the decode. Called on worker
    // threads, several photos at once; mayReplace and report are the calling
    // photo's own.
    std::function<QString(int index, render::OutputFiles &output, const MayReplaceFunction &mayReplace,
                          const ReportFunction &report, render::ThumbnailSource *thumbnail)>
        renderPhoto;
    // The most memory rendering the photo at index holds at once, in bytes,
    // given its decoded size and what its decoder keeps besides the rows;
    // a photo that needs more than the run's memory budget is left out.
    // Left empty, a photo is taken to need its decoded picture. Called on
    // worker threads too, when a photo's decoder turns out to keep less.
    std::function<qint64(int index, QSize size, qint64 decoderBytes)> memoryNeed;
    // Template albums fit the thumbnail size to their picture; the window
    // writes the numbers into edThumbWidth and edThumbHeight.
    std::function<void(int thumbWidth, int thumbHeight)> thumbSizeFitted;
    // Told the name of each file of the output folder just before the run
    // writes or deletes it, on the thread that does it: a photo's is told
    // once the photo is decoded and made.
    std::function<void(const QString &name)> writing;
};

} // namespace generate
