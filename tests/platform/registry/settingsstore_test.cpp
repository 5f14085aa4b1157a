/*
 * Exercises SettingsStore, which keeps text values under an application, a section and a key in
 * one file. A first store, scoped inside the braces, writes several values and is destroyed. A
 * second store then opens the same file and must find those values, match them without regard to
 * case, list them, delete them and refuse unusable names. The same data is also walked through the
 * store's registry() view, so sections must line up with subkeys of the application key.
 */
#include "platform/registry/settingsstore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace registry;

namespace {

TEST(SettingsStore, KeepsTextsByApplicationSectionAndKey)
{
    QTemporaryDir dir;
    // The temporary folder starts empty, so this file does not exist until the first save.
    const QString file = dir.filePath(QStringLiteral("settings.reg"));
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.getSetting(QStringLiteral("Saltrune"), QStringLiteral("Options"),
                                   QStringLiteral("chkTakeBackup"), QStringLiteral("True")),
                  QStringLiteral("True"));
        EXPECT_FALSE(QFile::exists(file)); // reading creates nothing
        ASSERT_TRUE(store.saveSetting(QStringLiteral("Saltrune"), QStringLiteral("Options"),
                                      QStringLiteral("chkTakeBackup"), QStringLiteral("False")));
        ASSERT_TRUE(store.saveSetting(QStringLiteral("Saltrune"), QStringLiteral("Run"), QStringLiteral("Tool"),
                                      QStringLiteral("\"C:\\tools\\tool.exe\" /min")));
        ASSERT_TRUE(store.saveSetting(QStringLiteral("Saltrune"), QStringLiteral("Run"), QStringLiteral("Agent"),
                                      QStringLiteral("C:\\agent.exe")));
        ASSERT_TRUE(store.saveSetting(QStringLiteral("Saltrune_Version"), QStringLiteral("Version"),
                                      QStringLiteral("Version"), QStringLiteral("1.25")));
    }
    // A fresh store can only see what the first store wrote to the file, not what it held in
    // memory.
    SettingsStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_TRUE(store.warnings().isEmpty());
    // Names match without regard to case: saved as Saltrune/Options/chkTakeBackup, found as
    // saltrune/OPTIONS/chktakebackup.
    EXPECT_EQ(store.getSetting(QStringLiteral("saltrune"), QStringLiteral("OPTIONS"), QStringLiteral("chktakebackup")),
              QStringLiteral("False"));
    EXPECT_EQ(store.sections(QStringLiteral("Saltrune")),
              QStringList({QStringLiteral("Options"), QStringLiteral("Run")}));
    const auto run = store.getAllSettings(QStringLiteral("Saltrune"), QStringLiteral("Run"));
    ASSERT_EQ(run.size(), 2);
    // Agent comes first although Tool was saved first, so the listing is not in save order.
    EXPECT_EQ(run[0].first, QStringLiteral("Agent"));
    EXPECT_EQ(run[1].second, QStringLiteral("\"C:\\tools\\tool.exe\" /min"));
    // The store is walked as registry keys too.
    EXPECT_EQ(store.registry().subKeyNames(SettingsStore::root(),
                                           SettingsStore::applicationKeyPath(QStringLiteral("Saltrune"))),
              store.sections(QStringLiteral("Saltrune")));

    EXPECT_TRUE(store.deleteSetting(QStringLiteral("Saltrune"), QStringLiteral("Run"), QStringLiteral("Tool")));
    // A second delete of the same key reports false because nothing was removed.
    EXPECT_FALSE(store.deleteSetting(QStringLiteral("Saltrune"), QStringLiteral("Run"), QStringLiteral("Tool")));
    // Without a key name the whole Run section goes, including Agent, its last value.
    EXPECT_TRUE(store.deleteSetting(QStringLiteral("Saltrune"), QStringLiteral("Run")));
    EXPECT_EQ(store.sections(QStringLiteral("Saltrune")), QStringList({QStringLiteral("Options")}));
    EXPECT_EQ(store.getSetting(QStringLiteral("Saltrune"), QStringLiteral("Run"), QStringLiteral("Agent"),
                               QStringLiteral("-")),
              QStringLiteral("-"));
    // Names that would reach another key are refused.
    EXPECT_FALSE(store.saveSetting(QStringLiteral("Saltrune"), QStringLiteral("a\\b"), QStringLiteral("k"),
                                   QStringLiteral("v")));
    // An empty application name is refused as well.
    EXPECT_FALSE(store.saveSetting(QString(), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
}

} // namespace
