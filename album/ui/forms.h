#pragma once

class MachineSettings;
class QString;
struct ProgramValues;
class TfrmFullScreen;

// The full-screen preview; created at start, never shown.
extern TfrmFullScreen *frmFullScreen;

// Creates every form of the program once, in its fixed order; the main window
// first. They live until DestroyForms.
void CreateForms(ProgramValues &values, const QString &programFolder, MachineSettings &machine);
void DestroyForms();

// Connects the dialogs to the main window's commands they run.
void ConnectFormCommands();
