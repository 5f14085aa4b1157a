// The title the desktop shows for each dialog is exactly the dialog's caption, with nothing
// added: read back from the X server with xprop.
#include "cleaner/app/applicationsetup.h"
#include "cleaner/app/frmbootingspeed.h"
#include "cleaner/app/frmoptionsandsettings.h"
#include "cleaner/app/frmspeedintenetconnection.h"
#include "cleaner/app/ieclearcache.h"
#include "fakeinstallation.h"
#include "platform/registry/settingsstore.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

using namespace app;
using namespace registry;

namespace {

// _NET_WM_NAME of the window as the X server holds it.
QString shownTitle(QWidget &window)
{
    // Polls up to 3000 times 10 ms, about 30 s, until the window is exposed, so that it is mapped
    // before xprop asks for its property.
    window.show();
    for (int i = 0; i < 3000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_TRUE(window.windowHandle() && window.windowHandle()->isExposed());
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window.winId()), "_NET_WM_NAME"});
    xprop.waitForFinished(30000);
    window.hide();
    // xprop prints the property name, its type and then the title in double quotes, so the text
    // between the first quote and the last character is the title. With no quote at all, the whole
    // output is returned, so a failed match shows what xprop said.
    const QString said = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = said.indexOf('"');
    return quote < 0 ? said : said.mid(quote + 1).chopped(1);
}

TEST(DialogTitles, AreExactlyTheCaptions)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "xprop (x11-utils) is not installed";
    // Run before any dialog is built, so the dialogs see the application as the program sets it
    // up.
    setUpApplication();
    QTemporaryDir dir;
    SettingsStore settings;
    settings.open(dir.path() + "/settings.reg");
    // Its drive_c lies in the same temporary folder as the settings.
    FakeInstallation installation(dir.path() + "/drive_c");

    frmOptionsAndSettings options(settings, "/opt/saltrune", dir.path());
    EXPECT_EQ(shownTitle(options).toStdString(), "Options");
    frmBootingSpeed booting(installation, settings, dir.path());
    EXPECT_EQ(shownTitle(booting).toStdString(), "Saltrune - Speed up your computer");
    frmSpeedIntenetConnection internet(installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
    EXPECT_EQ(shownTitle(internet).toStdString(), "Saltrune - Speed up your internet.");
}

} // namespace
