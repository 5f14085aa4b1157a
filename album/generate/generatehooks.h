#pragma once

#include <QString>

#include <functional>

// What a generation asks of the window that runs it. Every hook may be left
// empty; tests fill only what they watch.
struct GenerateHooks
{
    // ProgressBar1 and lblPerc, and lblGenerate: percent is 0..100, or -1
    // when only the status text changes; an empty label leaves the status.
    std::function<void(int percent, const QString &label)> progress;
    // Lets pending events run (the Cancel button's click arrives here).
    std::function<void()> processEvents;
    // TfrmMain::LogMessage: error box and one line in error.log. When empty,
    // the generator shows the box through the dialog seam and appends the
    // line to ProgramFolder + "error.log" itself.
    std::function<void(const QString &message)> logMessage;
    // RenderPhoto(index, SourcePath, Rotation) of the photo at index (the
    // photo is rendered into the output folder). False when it failed.
    std::function<bool(int index)> renderPhoto;
    // Template albums fit the thumbnail size to their picture; the window
    // writes the numbers into edThumbWidth and edThumbHeight.
    std::function<void(int thumbWidth, int thumbHeight)> thumbSizeFitted;
};
