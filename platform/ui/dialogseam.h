#pragma once

#include <QString>

#include <functional>

class QDialog;
class QUrl;

namespace ui {

enum class BoxKind {
    Plain,   // no icon; the application's name as caption
    Warning, // exclamation icon
    Error,   // stop icon
    Information,
    Confirmation, // question icon
};

enum class BoxButtons { Ok, YesNo, YesNoCancel };

enum class BoxAnswer { Ok, Yes, No, Cancel };

struct FileDialogRequest
{
    enum class Mode { Open, Save, Folder };

    Mode mode = Mode::Open;
    QString caption;
    QString folder;        // where the dialog starts
    QString fileName;      // name proposed in the name field
    QString filter;        // Qt form: "Photo albums (*.cat);;All files (*)"
    QString defaultSuffix; // added by a save dialog when the user types none
    // A save dialog asks before it names a file that exists; off for a caller that asks its own
    // question (one that adds to the file rather than replacing it).
    bool confirmOverwrite = true;
};

// Everything that would stop a test to wait for a person, or reach outside the
// program: message boxes, file dialogs, modal dialogs, help, opening documents
// and the beep. The program runs on QtDialogSeam; tests install
// ScriptedDialogs. Call it through the functions of dialogs.h.
class DialogSeam
{
public:
    virtual ~DialogSeam();

    // caption is already resolved (never empty unless the caller wants none).
    virtual BoxAnswer messageBox(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons) = 0;
    // The chosen path, or an empty text when cancelled.
    virtual QString fileDialog(const FileDialogRequest &request) = 0;
    // Runs the dialog modally and returns its result code.
    virtual int execModal(QDialog &dialog) = 0;
    // topic empty: the contents.
    virtual void showHelp(const QString &helpFile, const QString &topic) = 0;
    // False when no program could be started for it. When one was started but reports later
    // that it could not open the address, failedLater (when given) runs then, on this thread.
    virtual bool openUrl(const QUrl &url, const std::function<void()> &failedLater) = 0;
    virtual void beep() = 0;

    static DialogSeam &current();

protected:
    DialogSeam() = default;
    // Makes seam the current one; returns the one it replaces (null: the
    // built-in Qt seam). Passing null restores the built-in one.
    static DialogSeam *install(DialogSeam *seam);
};

} // namespace ui
