/*
 * A test seam that installs itself for its lifetime, records each request and answers from FIFO
 * queues instead of showing anything. Box answers, file paths and modal handlers are separate
 * queues, each consumed one item per matching call. An empty queue yields the cancel-like answer.
 * clear empties the queues and the records alike.
 */
#include "platform/ui/scripteddialogs.h"

#include <QDialog>

namespace ui {

// Installing in the initializer keeps the replaced seam, so the destructor can put it back.
ScriptedDialogs::ScriptedDialogs() : m_previous(install(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    install(m_previous);
}

void ScriptedDialogs::queueAnswer(BoxAnswer answer)
{
    m_answers.push_back(answer);
}

void ScriptedDialogs::queueFile(const QString &path)
{
    m_files.push_back(path);
}

void ScriptedDialogs::queueModal(ModalHandler handler)
{
    m_modals.push_back(std::move(handler));
}

void ScriptedDialogs::queueModalResult(int result)
{
    queueModal([result](QDialog &) { return result; });
}

int ScriptedDialogs::pendingAnswers() const
{
    return int(m_answers.size() + m_files.size() + m_modals.size());
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_files.clear();
    m_modals.clear();
    m_boxes.clear();
    m_fileDialogs.clear();
    m_modalDialogs.clear();
    m_helpRequests.clear();
    m_openedUrls.clear();
    m_beeps = 0;
}

BoxAnswer ScriptedDialogs::messageBox(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons)
{
    m_boxes.append({kind, caption, text, buttons});
    // An OK box takes no queued answer; the queue is left for later questions.
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    const bool cancel = buttons == BoxButtons::YesNoCancel;
    // For an unanswered question, the answer is Cancel when the box offers it, otherwise No.
    if (m_answers.empty())
        return cancel ? BoxAnswer::Cancel : BoxAnswer::No;
    const BoxAnswer answer = m_answers.front();
    m_answers.pop_front();
    // A queued Ok, or a Cancel on a Yes/No box, becomes No: queueAnswer(Cancel) followed by
    // askYesNoCancel gives Cancel, but followed by askYesNo gives No.
    if (answer == BoxAnswer::Yes || (cancel && answer == BoxAnswer::Cancel))
        return answer;
    return BoxAnswer::No;
}

QString ScriptedDialogs::fileDialog(const FileDialogRequest &request)
{
    m_fileDialogs.append(request);
    if (m_files.empty())
        return {};
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

int ScriptedDialogs::execModal(QDialog &dialog)
{
    // Dialogs are recorded by object name, so an unnamed dialog is recorded as empty text.
    m_modalDialogs.append(dialog.objectName());
    if (m_modals.empty())
        return QDialog::Rejected;
    ModalHandler handler = std::move(m_modals.front());
    m_modals.pop_front();
    const int result = handler(dialog);
    // Setting the result lets the caller read the same code from dialog.result() as from the
    // return value.
    dialog.setResult(result);
    return result;
}

void ScriptedDialogs::showHelp(const QString &helpFile, const QString &topic)
{
    m_helpRequests.append({helpFile, topic});
}

bool ScriptedDialogs::openUrl(const QUrl &url, const std::function<void()> &failedLater)
{
    m_openedUrls.append(url);
    // A late failure is simulated only when the open itself succeeds, and it runs before true is
    // returned.
    if (m_openUrlResult && m_openUrlFailsLater && failedLater)
        failedLater();
    return m_openUrlResult;
}

void ScriptedDialogs::beep()
{
    ++m_beeps;
}

} // namespace ui
