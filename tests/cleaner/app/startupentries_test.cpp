// Parking and putting back start-up entries without Wine: the prefix's registry is an in-memory
// one, the settings store a hive file of its own. Each prefix keeps its own parked entries.
#include "cleaner/app/startupentries.h"
#include "fakeregistry.h"
#include "platform/registry/settingsstore.h"
#include "registrydata.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;
using namespace registry;

namespace {

// Both prefix paths a and b share one settings hive in a temporary folder, while prefix a's
// registry is an in-memory FakeRegistry. Parked entries live in the settings and are looked up by
// prefix.
class StartupEntries : public ::testing::Test
{
protected:
    // Opened once per test; every later read and write goes to this one hive file.
    StartupEntries() { settings.open(dir.path() + "/settings.reg"); }

    // A Run value as the listing and the repair registry both see it.
    void addRun(const QString &subKey, const QString &name, const QString &data)
    {
        // An empty subKey means the Run key itself; "Sub" gives the Run key path followed by \Sub.
        const QString path = subKey.isEmpty() ? kRunKeyPath : kRunKeyPath + "\\" + subKey;
        prefixA.put(HKLM, path, name, REG_SZ, sz(data));
        listed.append({subKey, RegValue::fromString(name, data), false, false, data, true});
    }
    QList<StartupEntry> parkedOn(const QString &prefix)
    {
        // The registry is empty, so the list holds only what the settings keep parked and visible
        // to that prefix.
        Registry empty;
        return listStartupEntries(empty, settings, prefix);
    }
    QString runValue(const QString &subKey, const QString &name)
    {
        const QString path = subKey.isEmpty() ? kRunKeyPath : kRunKeyPath + "\\" + subKey;
        const OriginalValue value = prefixA.value(HKLM, path, name);
        return value.existed ? RegValue(name, value.type, value.data).toText() : QString("<none>");
    }
    // Works on a copy, so listed itself keeps its ticks.
    static QList<StartupEntry> ticked(QList<StartupEntry> entries, bool tick)
    {
        for (StartupEntry &entry : entries)
            entry.ticked = tick;
        return entries;
    }

    QTemporaryDir dir;
    SettingsStore settings;
    FakeRegistry prefixA;
    QList<StartupEntry> listed;
    const QString a = "/prefixes/a", b = "/prefixes/b";
};

TEST_F(StartupEntries, AnEntryParkedFromASubkeyStaysWithItsPrefixAndComesBackExactly)
{
    addRun("", "App", "C:\\App\\app.exe");
    addRun("Sub", "Helper", "C:\\Sub\\helper.exe /q");
    // Unticking a listed entry parks it: the value leaves the registry and is kept in the settings
    // under prefix a.
    StartupReport report = applyStartupTicks(ticked(listed, false), prefixA, settings, a);
    EXPECT_TRUE(report.message().isEmpty()) << report.message().toStdString();
    EXPECT_EQ(report.parked, 2);
    EXPECT_EQ(runValue("", "App"), "<none>");
    EXPECT_EQ(runValue("Sub", "Helper"), "<none>");

    EXPECT_TRUE(parkedOn(b).isEmpty()) << "another prefix never sees them";
    const QList<StartupEntry> parked = parkedOn(a);
    ASSERT_EQ(parked.size(), 2);
    // The entries come back in parking order, so the subkey's entry is second; its name joins the
    // subkey and the value name with a backslash.
    EXPECT_EQ(parked[1].name(), "Sub\\Helper");
    // listed holds the program path only, without the /q argument.
    EXPECT_EQ(parked[1].listed, "C:\\Sub\\helper.exe");
    EXPECT_TRUE(parked[1].parked);
    EXPECT_FALSE(parked[1].prefixUnrecorded);
    EXPECT_FALSE(parked[1].ticked);

    // Ticking a parked entry puts it back and removes it from the settings.
    report = applyStartupTicks(ticked(parked, true), prefixA, settings, a);
    EXPECT_TRUE(report.message().isEmpty()) << report.message().toStdString();
    EXPECT_EQ(report.unparked, 2);
    EXPECT_EQ(runValue("", "App"), "C:\\App\\app.exe");
    EXPECT_EQ(runValue("Sub", "Helper"), "C:\\Sub\\helper.exe /q") << "the data whole, not as listed";
    EXPECT_TRUE(parkedOn(a).isEmpty());
}

TEST_F(StartupEntries, WhileWineRunsNothingIsParkedAndTheUserIsToldWhy)
{
    addRun("Sub", "Helper", "C:\\Sub\\helper.exe");
    // While refusal is set, the fake registry turns down the change with this text.
    prefixA.refusal = "Wine is running on the prefix; its registry is written when it stops.";
    const StartupReport report = applyStartupTicks(ticked(listed, false), prefixA, settings, a);
    EXPECT_TRUE(report.changedNothing());
    EXPECT_EQ(report.message(),
              "The start-up programs were not changed.\r\n\r\nWine is running on the prefix; its registry is "
              "written when it stops.");
    // saves counts writes of the fake registry; none may happen when it refuses.
    EXPECT_EQ(prefixA.saves, 0);
    EXPECT_EQ(runValue("Sub", "Helper"), "C:\\Sub\\helper.exe");
    EXPECT_TRUE(parkedOn(a).isEmpty());
}

TEST_F(StartupEntries, PuttingBackNeverReplacesANewerValueUnasked)
{
    addRun("", "App", "C:\\App\\app.exe");
    applyStartupTicks(ticked(listed, false), prefixA, settings, a);
    prefixA.put(HKLM, kRunKeyPath, "App", REG_SZ, sz("C:\\App\\v2\\app.exe")); // installed again meanwhile

    // With no question to ask, the entry stays parked and the message quotes the value that is
    // there now.
    StartupReport report = applyStartupTicks(ticked(parkedOn(a), true), prefixA, settings, a);
    EXPECT_EQ(report.unparked, 0);
    EXPECT_EQ(report.message(),
              "App stays parked: the start-up list holds \"C:\\App\\v2\\app.exe\" under that name now.");
    EXPECT_EQ(runValue("", "App"), "C:\\App\\v2\\app.exe");
    ASSERT_EQ(parkedOn(a).size(), 1);

    QStringList asked;
    // Records the parked entry's name and the current data it was asked about, and answers no.
    const auto no = [&](const StartupEntry &parked, const QString &current) {
        asked << parked.name() + ": " + current;
        return false;
    };
    report = applyStartupTicks(ticked(parkedOn(a), true), prefixA, settings, a, no);
    EXPECT_EQ(asked, QStringList({"App: C:\\App\\v2\\app.exe"}));
    // Answering no keeps the newer value.
    EXPECT_EQ(runValue("", "App"), "C:\\App\\v2\\app.exe");

    // Answering yes replaces the newer value with the parked one and unparks it.
    report = applyStartupTicks(ticked(parkedOn(a), true), prefixA, settings, a,
                               [](const StartupEntry &, const QString &) { return true; });
    EXPECT_EQ(report.unparked, 1);
    EXPECT_EQ(runValue("", "App"), "C:\\App\\app.exe");
    EXPECT_TRUE(parkedOn(a).isEmpty());
}

// Unticking the value there now and ticking the parked one of the same name swaps them: nothing
// to ask, and nothing lost.
TEST_F(StartupEntries, SwappingAValueWithItsParkedNamesakeKeepsBoth)
{
    addRun("", "App", "C:\\App\\old.exe");
    applyStartupTicks(ticked(listed, false), prefixA, settings, a);
    listed.clear();
    addRun("", "App", "C:\\App\\new.exe");
    // In one pass the current value is parked and the parked value of the same name is put back.
    QList<StartupEntry> entries = ticked(listed, false) + ticked(parkedOn(a), true);
    const StartupReport report = applyStartupTicks(entries, prefixA, settings, a);
    EXPECT_TRUE(report.message().isEmpty()) << report.message().toStdString();
    EXPECT_EQ(runValue("", "App"), "C:\\App\\old.exe");
    const QList<StartupEntry> parked = parkedOn(a);
    ASSERT_EQ(parked.size(), 1);
    // The value that was there is now the parked one, so neither is lost.
    EXPECT_EQ(parked[0].listed, "C:\\App\\new.exe");
}

// Parked by an earlier version, the prefix unknown: every prefix lists it, marked, and the one
// that takes it back is the one it goes to.
TEST_F(StartupEntries, AnEntryParkedWithoutAPrefixIsListedMarkedAndMovesToThePrefixThatTakesIt)
{
    // Written straight into the Run section of the settings, with no prefix recorded.
    settings.registry().createKeyAndSetValue(SettingsStore::root(),
                                             SettingsStore::applicationKeyPath("Saltrune") + "\\Run",
                                             RegValue::fromString("Old", "C:\\Old\\old.exe"));
    addRun("", "App", "C:\\App\\app.exe");
    applyStartupTicks(ticked(listed, false), prefixA, settings, a); // a key of its own beside it
    const QList<StartupEntry> onB = parkedOn(b);
    ASSERT_EQ(onB.size(), 1);
    EXPECT_EQ(onB[0].name(), "Old");
    EXPECT_TRUE(onB[0].prefixUnrecorded);
    // Prefix a sees its own App plus the unrecorded Old.
    EXPECT_EQ(parkedOn(a).size(), 2);

    FakeRegistry prefixB;
    // prefixB is a fresh registry. Taking Old back writes it there and removes it from the
    // settings, so a no longer lists it.
    const StartupReport report = applyStartupTicks(ticked(onB, true), prefixB, settings, b);
    EXPECT_EQ(report.unparked, 1);
    const OriginalValue old = prefixB.value(HKLM, kRunKeyPath, "Old");
    EXPECT_TRUE(old.existed);
    EXPECT_EQ(old.data, sz("C:\\Old\\old.exe"));
    EXPECT_TRUE(parkedOn(b).isEmpty());
    ASSERT_EQ(parkedOn(a).size(), 1);
    EXPECT_EQ(parkedOn(a)[0].name(), "App");
}

} // namespace
