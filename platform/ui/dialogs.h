#pragma once

#include "platform/ui/dialogseam.h"

#include <QString>

class QDialog;
class QUrl;

// The only way the programs show message boxes and file dialogs, run modal
// dialogs, open help or documents, or beep. Everything goes through the
// current DialogSeam, so tests script the answers and read what was shown.
namespace ui {

// The application's title: the caption of plain boxes and of the exception
// box. Unlike Qt's display name, the window system never adds it to the
// windows' own titles, which name the program themselves.
void setApplicationTitle(const QString &title);

// The caption a box gets when the caller gives none: "Warning", "Error",
// "Information", "Confirm"; a plain box and the exception box show the
// application's title, or its display name when it has no title.
QString defaultCaption(BoxKind kind);

// caption empty: defaultCaption(kind).
BoxAnswer messageBox(BoxKind kind, const QString &text, BoxButtons buttons = BoxButtons::Ok,
                     const QString &caption = {});

void showMessage(const QString &text); // plain box, OK
void showWarning(const QString &text, const QString &caption = {});
void showError(const QString &text, const QString &caption = {});
void showInformation(const QString &text, const QString &caption = {});

// A box of the given kind with Yes and No; true when the answer is Yes.
bool askYesNo(BoxKind kind, const QString &text, const QString &caption = {});

// A box of the given kind with Yes, No and Cancel; closing it is Cancel.
BoxAnswer askYesNoCancel(BoxKind kind, const QString &text, const QString &caption = {});

// Each returns the chosen path, or an empty text when cancelled. The request's
// mode is set by the function.
QString openFileDialog(FileDialogRequest request);
QString saveFileDialog(FileDialogRequest request);
QString folderDialog(FileDialogRequest request);

// Centres the dialog on the screen, then runs it modally; its result code.
int showModal(QDialog &dialog);

// The help window at the anchor named topic in helpFile (an HTML file); the
// top of the file when topic is empty.
void showHelp(const QString &helpFile, const QString &topic = {});

// A document or web address in the program the desktop associates with it; false when
// none could be started. When one was started but reports later that it could not open the
// address (no viewer for it, say), failedLater runs then.
bool openUrl(const QUrl &url, const std::function<void()> &failedLater = {});

// The system's default beep.
void beep();

} // namespace ui
