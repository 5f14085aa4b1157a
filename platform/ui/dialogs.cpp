/*
 * Thin front functions that fill in a caption or a dialog mode and pass each request to whichever
 * DialogSeam is current, so nothing here shows a window itself. The application title lives in one
 * function-local static set by setApplicationTitle. Plain boxes read it on each call and fall back
 * to Qt's display name while it is empty.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/dialoggeometry.h"

#include <QDialog>

#include <QGuiApplication>

namespace ui {

namespace {

QString &applicationTitle()
{
    // Empty until setApplicationTitle runs; defaultCaption treats empty as unset.
    static QString title;
    return title;
}

} // namespace

void setApplicationTitle(const QString &title)
{
    applicationTitle() = title;
}

QString defaultCaption(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return QStringLiteral("Warning");
    case BoxKind::Error: return QStringLiteral("Error");
    case BoxKind::Information: return QStringLiteral("Information");
    case BoxKind::Confirmation: return QStringLiteral("Confirm");
    case BoxKind::Plain: break;
    }
    // Only Plain reaches here; it uses the title if set, otherwise the display name.
    return applicationTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : applicationTitle();
}

BoxAnswer messageBox(BoxKind kind, const QString &text, BoxButtons buttons, const QString &caption)
{
    // Any empty caption, given or defaulted, is replaced, so the seam receives an empty caption
    // only when defaultCaption itself yields one.
    return DialogSeam::current().messageBox(kind, caption.isEmpty() ? defaultCaption(kind) : caption, text, buttons);
}

void showMessage(const QString &text)
{
    messageBox(BoxKind::Plain, text);
}

void showWarning(const QString &text, const QString &caption)
{
    messageBox(BoxKind::Warning, text, BoxButtons::Ok, caption);
}

void showError(const QString &text, const QString &caption)
{
    messageBox(BoxKind::Error, text, BoxButtons::Ok, caption);
}

void showInformation(const QString &text, const QString &caption)
{
    messageBox(BoxKind::Information, text, BoxButtons::Ok, caption);
}

bool askYesNo(BoxKind kind, const QString &text, const QString &caption)
{
    // No and Cancel both give false.
    return messageBox(kind, text, BoxButtons::YesNo, caption) == BoxAnswer::Yes;
}

BoxAnswer askYesNoCancel(BoxKind kind, const QString &text, const QString &caption)
{
    return messageBox(kind, text, BoxButtons::YesNoCancel, caption);
}

QString openFileDialog(FileDialogRequest request)
{
    // request is taken by value, so forcing the mode leaves the caller's copy unchanged.
    request.mode = FileDialogRequest::Mode::Open;
    return DialogSeam::current().fileDialog(request);
}

QString saveFileDialog(FileDialogRequest request)
{
    request.mode = FileDialogRequest::Mode::Save;
    return DialogSeam::current().fileDialog(request);
}

QString folderDialog(FileDialogRequest request)
{
    request.mode = FileDialogRequest::Mode::Folder;
    return DialogSeam::current().fileDialog(request);
}

int showModal(QDialog &dialog)
{
    // Centring is done here rather than in the seam, so it happens under every seam, scripted ones
    // included.
    centreOnScreen(dialog);
    return DialogSeam::current().execModal(dialog);
}

void showHelp(const QString &helpFile, const QString &topic)
{
    DialogSeam::current().showHelp(helpFile, topic);
}

bool openUrl(const QUrl &url, const std::function<void()> &failedLater)
{
    return DialogSeam::current().openUrl(url, failedLater);
}

void beep()
{
    DialogSeam::current().beep();
}

} // namespace ui
