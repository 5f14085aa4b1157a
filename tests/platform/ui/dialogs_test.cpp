/*
 * Drives the dialog layer along two paths: while a ScriptedDialogs object lives, every box, file
 * dialog, modal run, help request, URL and beep is recorded and answered from its queues; without
 * one, the real MessageBoxDialog is shown and driven by timed events. The guard and guarded
 * wrappers turn each escaping exception into one error box. The last test runs openUrl against a
 * shell script put first in PATH.
 */
#include "platform/ui/dialogs.h"
#include "album/render/rendererror.h"
#include "cleaner/scan/errorlog.h"
#include "platform/core/error.h"
#include "platform/ini/inierror.h"
#include "platform/picture/pictureerror.h"
#include "platform/ui/guard.h"
#include "platform/ui/messageboxdialog.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace core;
using namespace ui;

namespace {

// Each test gets a fresh script, so recorded boxes and queues start empty; SetUp sets the display
// name that guard boxes and uncaptioned plain boxes use as their caption.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { QApplication::setApplicationDisplayName(QStringLiteral("Pixoria")); }
    ScriptedDialogs script;
};

} // namespace

TEST_F(Dialogs, GuardShowsOneErrorBoxPerEscapingException)
{
    // Core errors keep their non-ASCII text, a std::exception shows its what() text, and a throw
    // of anything else shows Unknown error.
    EXPECT_FALSE(guard([] { throw Error(QStringLiteral("Fehler: Größe")); }));
    EXPECT_FALSE(guard([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(guard([] { throw 7; }));
    // When nothing is thrown, guard returns true and shows no box, which the count of three
    // confirms.
    EXPECT_TRUE(guard([] {}));

    ASSERT_EQ(script.boxes().size(), 3);
    const ShownBox &first = script.boxes().at(0);
    EXPECT_EQ(first.kind, BoxKind::Error);
    EXPECT_EQ(first.buttons, BoxButtons::Ok);
    // Guard boxes carry the display name, not the Error caption that showError uses.
    EXPECT_EQ(first.caption, QStringLiteral("Pixoria"));
    EXPECT_EQ(first.text, QStringLiteral("Fehler: Größe"));
    EXPECT_EQ(script.boxes().at(1).text, QStringLiteral("disk full"));
    EXPECT_EQ(script.boxes().at(2).text, QStringLiteral("Unknown error"));
}

// The libraries' own errors share one base class, so the guard shows each by its
// message, characters outside ASCII included.
static_assert(std::is_base_of_v<Error, scan::ScanError>);

TEST_F(Dialogs, GuardShowsEveryLibraryErrorByItsMessage)
{
    EXPECT_FALSE(guard([] { throw picture::PictureError(QStringLiteral("Été.jpg"), QStringLiteral("truncated")); }));
    EXPECT_FALSE(guard([] { throw ini::IniError(QStringLiteral("Cannot write Größe.ini")); }));
    EXPECT_FALSE(guard([] { throw render::RenderError("Source bitmap too small"); }));

    ASSERT_EQ(script.boxes().size(), 3);
    // PictureError joins its file name and reason with a colon and a space.
    EXPECT_EQ(script.boxes().at(0).text, QStringLiteral("Été.jpg: truncated"));
    EXPECT_EQ(script.boxes().at(1).text, QStringLiteral("Cannot write Größe.ini"));
    EXPECT_EQ(script.boxes().at(2).text, QStringLiteral("Source bitmap too small"));
}

TEST_F(Dialogs, GuardedSlotKeepsTheExceptionOutOfTheEventLoop)
{
    QPushButton button;
    int runs = 0;
    // The wrapped slot's throw is caught inside it, so the click returns normally and the next
    // connected slot still runs.
    QObject::connect(&button, &QPushButton::clicked, &button, guarded([&] {
        ++runs;
        throw Error(QStringLiteral("'x' is not a valid integer value"));
    }));
    // Starts true so that only the forwarded clicked(bool) argument of an uncheckable button can
    // make it false.
    bool checkedSeen = true;
    QObject::connect(&button, &QPushButton::clicked, &button, guarded([&](bool checked) { checkedSeen = checked; }));
    button.click();

    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(checkedSeen);
    ASSERT_EQ(script.boxes().size(), 1);
    EXPECT_EQ(script.boxes().at(0).text, QStringLiteral("'x' is not a valid integer value"));
}

TEST_F(Dialogs, BoxesAreRecordedAndQuestionsAnsweredInOrder)
{
    // Queued answers are consumed one per question, in order.
    script.queueAnswer(BoxAnswer::Yes);
    script.queueAnswer(BoxAnswer::No);

    showWarning(QStringLiteral("No photos are selected!"));
    EXPECT_TRUE(askYesNo(BoxKind::Warning, QStringLiteral("Save photo album now? ")));
    showInformation(QStringLiteral("Stop scanning and then exit."), QStringLiteral("Saltrune"));
    EXPECT_FALSE(askYesNo(BoxKind::Confirmation, QStringLiteral("Are you sure?"), QStringLiteral("Saltrune")));
    // With the queue empty, a question answers No.
    EXPECT_FALSE(askYesNo(BoxKind::Confirmation, QStringLiteral("Nothing queued: No")));
    showMessage(QStringLiteral("plain"));
    showError(QStringLiteral("You must enter a user name"));

    ASSERT_EQ(script.boxes().size(), 7);
    struct Expected
    {
        BoxKind kind;
        const char *caption;
        BoxButtons buttons;
    } const expected[] = {
        {BoxKind::Warning, "Warning", BoxButtons::Ok},
        {BoxKind::Warning, "Warning", BoxButtons::YesNo},
        {BoxKind::Information, "Saltrune", BoxButtons::Ok},
        {BoxKind::Confirmation, "Saltrune", BoxButtons::YesNo},
        {BoxKind::Confirmation, "Confirm", BoxButtons::YesNo},
        {BoxKind::Plain, "Pixoria", BoxButtons::Ok},
        {BoxKind::Error, "Error", BoxButtons::Ok},
    };
    // Captions default by kind (Warning, Confirm, Error, and the display name for plain), and a
    // caption that is passed in replaces the default.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.boxes().at(i).kind, expected[i].kind);
        EXPECT_EQ(script.boxes().at(i).caption, QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(script.boxes().at(i).buttons, expected[i].buttons);
    }
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST_F(Dialogs, FileDialogsTakeQueuedPathsAndCancelWhenNoneIsLeft)
{
    // An empty queued path reads as a cancel, and a dialog with nothing left in the queue also
    // returns an empty path.
    script.queueFile(QStringLiteral("/albums/Trip.cat"));
    script.queueFile(QString());

    EXPECT_EQ(openFileDialog({.caption = {},
                              .folder = QStringLiteral("/albums"),
                              .fileName = {},
                              .filter = QStringLiteral("Photo albums (*.cat)")}),
              QStringLiteral("/albums/Trip.cat"));
    EXPECT_EQ(saveFileDialog({.fileName = QStringLiteral("Album_Dec_11_2026.Cat")}), QString());
    EXPECT_EQ(folderDialog({}), QString());

    // Every request is logged with its mode and fields, cancelled ones too.
    ASSERT_EQ(script.fileDialogs().size(), 3);
    EXPECT_EQ(script.fileDialogs().at(0).mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(script.fileDialogs().at(0).folder, QStringLiteral("/albums"));
    EXPECT_EQ(script.fileDialogs().at(1).mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(script.fileDialogs().at(1).fileName, QStringLiteral("Album_Dec_11_2026.Cat"));
    EXPECT_EQ(script.fileDialogs().at(2).mode, FileDialogRequest::Mode::Folder);
}

TEST_F(Dialogs, ModalDialogsHelpUrlsAndBeepsAreRecorded)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmFileTypes"));
    dialog.resize(300, 200);
    // With no handler queued, showModal records the dialog's object name and returns Rejected.
    EXPECT_EQ(showModal(dialog), QDialog::Rejected);
    // A queued handler receives the dialog itself, and its return value becomes the result.
    script.queueModal([](QDialog &d) {
        d.setWindowTitle(QStringLiteral("touched"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(showModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("touched"));
    EXPECT_EQ(script.modalDialogs(), QStringList({"frmFileTypes", "frmFileTypes"}));

    showHelp(QStringLiteral("/prog/album.html"), QStringLiteral("Output_Folder"));
    openUrl(QUrl(QStringLiteral("https://example.org/")));
    beep();
    beep();
    // Help and URL calls are kept as requests; beeps are counted.
    ASSERT_EQ(script.helpRequests().size(), 1);
    EXPECT_EQ(script.helpRequests().at(0).topic, QStringLiteral("Output_Folder"));
    EXPECT_EQ(script.openedUrls().size(), 1);
    EXPECT_EQ(script.beeps(), 2);
}

TEST(DialogSeamNesting, TheInnerScriptGivesTheOuterOneBack)
{
    ScriptedDialogs outer;
    {
        // The newest script takes every call while it lives, and once it is destroyed the outer
        // one receives them again.
        ScriptedDialogs inner;
        beep();
        EXPECT_EQ(inner.beeps(), 1);
    }
    beep();
    EXPECT_EQ(outer.beeps(), 1);
}

// No script exists here, so the real box runs its own modal loop; the zero-delay timer fires
// inside that loop, reads the box and clicks Yes.
TEST(QtDialogSeam, ShowsThePlainTextWithOneBreakPerLineAndAnswers)
{
    QString shownText;
    bool hasIcon = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<MessageBoxDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        hasIcon = box->findChild<QLabel *>(QStringLiteral("boxIcon")) != nullptr;
        box->button(BoxAnswer::Yes)->click();
    });
    EXPECT_TRUE(askYesNo(BoxKind::Warning, QStringLiteral("<b>a</b>\r\nb\n\rc ")));
    // Tags stay as literal text, CRLF and LF-CR each become one newline, and the trailing space is
    // kept.
    EXPECT_EQ(shownText, QStringLiteral("<b>a</b>\nb\nc "));
    EXPECT_TRUE(hasIcon);
}

TEST(QtDialogSeam, EscapeAnswersTheBoxesLeastDoingButton)
{
    const struct
    {
        BoxButtons buttons;
        BoxAnswer answer;
    } cases[] = {{BoxButtons::Ok, BoxAnswer::Ok},
                 {BoxButtons::YesNo, BoxAnswer::No},
                 {BoxButtons::YesNoCancel, BoxAnswer::Cancel}};
    for (const auto &c : cases) {
        // The timer fires once messageBox has entered its loop, then sends Escape to whatever
        // modal box is active.
        QTimer::singleShot(0, [] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::activeModalWidget(), &escape);
        });
        // Escape picks Ok when it is alone, No over Yes, and Cancel whenever Cancel is offered.
        EXPECT_EQ(messageBox(BoxKind::Information, QStringLiteral("?"), c.buttons), c.answer);
    }
}

// A box listing many files fits the screen: the list scrolls and OK stays in
// reach. A short text needs no scrolling.
TEST(QtDialogSeam, LongListScrollsInsideABoxThatFitsTheScreen)
{
    QStringList lines{QStringLiteral("These files could not be written:")};
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("/home/user/Pictures/album/output/photo_%1.jpg - permission denied").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    MessageBoxDialog box(BoxKind::Error, QStringLiteral("Error"), text, BoxButtons::Ok);
    box.show();
    QApplication::processEvents();
    // The box stays within the screen's available area while its text area scrolls, and OK lies
    // wholly inside the box.
    EXPECT_LE(box.height(), screen.height());
    EXPECT_LE(box.width(), screen.width());
    EXPECT_TRUE(box.textArea()->verticalScrollBar()->isVisible());
    const QAbstractButton *ok = box.button(BoxAnswer::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())));
    // Each CRLF joint becomes a single newline in the shown text.
    EXPECT_EQ(box.text(), lines.join(QLatin1Char('\n')));

    // Short texts, one of them wider than the box may grow: shown whole, without scrolling.
    for (const QString &text :
         {lines.first(), QStringLiteral("Photo Album [Unnamed Photo Album] has changed - Save Photo Album now? "),
          QString(lines.mid(1, 3).join(QLatin1Char(' ')).repeated(3))}) {
        // The third text runs three long lines together with spaces and repeats that three times,
        // giving one line with no break.
        MessageBoxDialog shortBox(BoxKind::Warning, QStringLiteral("Warning"), text, BoxButtons::YesNoCancel);
        shortBox.show();
        QApplication::processEvents();
        EXPECT_FALSE(shortBox.textArea()->verticalScrollBar()->isVisible()) << text.toStdString();
        EXPECT_LT(shortBox.height(), screen.height() / 2);
        const QWidget *label = shortBox.findChild<QLabel *>(QStringLiteral("boxText"));
        ASSERT_NE(label, nullptr);
        // The label's rectangle, mapped into viewport coordinates, must lie inside the viewport,
        // so no part of it is cut off.
        EXPECT_TRUE(shortBox.textArea()->viewport()->rect().contains(
            QRect(label->mapTo(shortBox.textArea()->viewport(), QPoint(0, 0)), label->size())));
    }
}

namespace {

// The program's own opener: xdg-open, found in PATH, whose exit code says whether some program
// took the address. A stand-in plays it here.
TEST(BuiltInOpener, ReportsAnOpenerThatFindsNothingToOpenWith)
{
    // A shell script named xdg-open sits in a temporary folder that is put first in PATH, so
    // openUrl finds and runs it.
    QTemporaryDir dir;
    const QString marker = dir.path() + "/ran";
    {
        QFile opener(dir.path() + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script appends its first argument as one line to the marker file and exits with 3
        // when that argument contains the word nothing.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(marker)
                     + "'\ncase \"$1\" in *nothing*) exit 3 ;; esac\n");
    }
    // The owner execute permission lets the process start the script.
    QFile::setPermissions(dir.path() + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);

    int failures = 0;
    // Opens url and waits until the program lets go of the failure report it was handed: then the
    // stand-in's end has been seen, and nothing more can be reported of it.
    const auto open = [&](const QUrl &url) {
        // Only this copy and the callback's copies hold handedOn, so a use count of one means
        // every copy of the callback has been destroyed.
        const auto handedOn = std::make_shared<int>();
        // openUrl returns true for both calls; the callback runs only for the nonzero exit.
        EXPECT_TRUE(openUrl(url, [&failures, handedOn] { ++failures; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return handedOn.use_count() == 1; }, 60000));
    };
    open(QUrl::fromLocalFile("/pages/help page.htm"));
    EXPECT_EQ(failures, 0);
    open(QUrl("https://example.org/nothing"));
    EXPECT_EQ(failures, 1);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file URL arrives as a plain path in a single argument, space included, and the web
    // address arrives unchanged.
    EXPECT_EQ(file.readAll(), "/pages/help page.htm\nhttps://example.org/nothing\n") << "a path passed whole";
    // Restores PATH for later tests.
    qputenv("PATH", path);
}

} // namespace
