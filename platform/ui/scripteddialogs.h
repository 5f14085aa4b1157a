#pragma once

#include "platform/ui/dialogseam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>

namespace ui {

struct ShownBox
{
    BoxKind kind;
    QString caption;
    QString text;
    BoxButtons buttons;
};

struct HelpRequest
{
    QString helpFile;
    QString topic;
};

// The seam for tests: nothing is shown and nothing waits. While an object
// lives it is the current seam (the previous one comes back when it goes).
// It records every box, file dialog, modal dialog, help request, opened
// address and beep, and answers from what the test queued:
// - an OK box needs no answer and takes none from the queue;
// - a Yes/No box takes the next queued answer, No when none is left;
// - a Yes/No/Cancel box takes the next queued answer, Cancel when none is left;
// - a file dialog takes the next queued path, cancelled when none is left;
// - a modal dialog runs the next queued handler with the dialog and returns
//   its result; without one it returns QDialog::Rejected and never shows.
class ScriptedDialogs final : public DialogSeam
{
public:
    using ModalHandler = std::function<int(QDialog &)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void queueAnswer(BoxAnswer answer);
    void queueFile(const QString &path); // empty: the user cancels
    void queueModal(ModalHandler handler);
    void queueModalResult(int result);

    const QList<ShownBox> &boxes() const { return m_boxes; }
    const QList<FileDialogRequest> &fileDialogs() const { return m_fileDialogs; }
    const QStringList &modalDialogs() const { return m_modalDialogs; } // objectNames
    const QList<HelpRequest> &helpRequests() const { return m_helpRequests; }
    const QList<QUrl> &openedUrls() const { return m_openedUrls; }
    int beeps() const { return m_beeps; }
    // What openUrl answers from now on (true at first: a program was started).
    void setOpenUrlResult(bool opened) { m_openUrlResult = opened; }
    // From now on, a program started for an address reports at once that it could not open it.
    void setOpenUrlFailsLater(bool fails) { m_openUrlFailsLater = fails; }
    // Queued answers, paths and handlers nobody used yet.
    int pendingAnswers() const;

    void clear(); // forgets the records and the queues

    BoxAnswer messageBox(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons) override;
    QString fileDialog(const FileDialogRequest &request) override;
    int execModal(QDialog &dialog) override;
    void showHelp(const QString &helpFile, const QString &topic) override;
    bool openUrl(const QUrl &url, const std::function<void()> &failedLater) override;
    void beep() override;

private:
    DialogSeam *m_previous = nullptr;
    std::deque<BoxAnswer> m_answers;
    std::deque<QString> m_files;
    std::deque<ModalHandler> m_modals;
    QList<ShownBox> m_boxes;
    QList<FileDialogRequest> m_fileDialogs;
    QStringList m_modalDialogs;
    QList<HelpRequest> m_helpRequests;
    QList<QUrl> m_openedUrls;
    int m_beeps = 0;
    bool m_openUrlResult = true;
    bool m_openUrlFailsLater = false;
};

} // namespace ui
