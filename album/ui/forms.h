#pragma once

class QString;

namespace document {
class MachineSettings;
struct ProgramValues;
} // namespace document

namespace albumui {

class TfrmFullScreen;

// The full-screen preview; created at start, never shown.
extern TfrmFullScreen *frmFullScreen;

// Creates every form of the program once, in its fixed order; the main window
// first. They live until DestroyForms.
void CreateForms(document::ProgramValues &values, const QString &programFolder, document::MachineSettings &machine);
void DestroyForms();

// Connects the dialogs to the main window's commands they run.
void ConnectFormCommands();

} // namespace albumui
