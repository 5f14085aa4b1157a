#pragma once

#include "album/ui/steppages.h"

#include <functional>

class QWidget;

namespace document {
class MachineSettings;
class PhotoList;
struct ProgramValues;
} // namespace document

namespace albumui {

class AlbumFileCommands;
class LiveSettings;
class MainMenu;
class TfrmFullScreen;

// The full-screen preview; created at start, never shown.
extern TfrmFullScreen *frmFullScreen;

// What the dialogs are given of the main window: it owns them, and they act
// on its step pages, its photo list, its album files and the live settings.
struct MainFormParts
{
    QWidget *window = nullptr;
    StepPages pages;
    document::PhotoList *photos = nullptr;
    AlbumFileCommands *albumFiles = nullptr;
    LiveSettings *settings = nullptr;
    MainMenu *menu = nullptr;
    // The window's marks of the album's flags, which the dialogs' changes set.
    std::function<void()> markRenderNeeded;
    std::function<void()> markAlbumModified;
    std::function<void(bool)> markConfigureOK;
};

// Creates the dialogs once, in their fixed order, after the main window, and
// connects them to the main window's commands they run.
void CreateDialogs(document::ProgramValues &values, document::MachineSettings &machine, const MainFormParts &main);
// The dialogs went with the main window.
void ForgetDialogs();

} // namespace albumui
