// Wine itself as the peer: hives made by wineboot and changed by `wine reg add` must read
// back as `wine reg query` shows them and save back byte for byte, and what we write must
// read back in Wine.
#include "platform/registry/registry.h"
#include "platform/registry/wineserver.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <map>

using namespace registry;
using testsupport::readBytes;

namespace {

// Every test here drives real Wine tools, so all three programs must be on the PATH; otherwise the
// fixtures skip.
bool haveWine()
{
    return !QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wineserver")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty();
}

// Each Wine process gets the test's own prefix, no debug output and no DISPLAY. mscoree and mshtml
// are given an empty load order so that booting a prefix does not stop to install them.
QProcessEnvironment wineEnvironment(const QString &prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    // No menu entries: winemenubuilder outlives the program and writes into the shared $HOME.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

// Starts a program in the prefix's environment and blocks for up to 300000 ms, five minutes. Only
// standard output is returned; standard error is kept apart so Wine's messages never mix into text
// the tests parse.
QByteArray run(const QString &prefix, const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(wineEnvironment(prefix));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    p.waitForFinished(300000);
    // A crash or kill reports -1, so callers can tell it apart from a real exit code of 0.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// A value as `reg query` prints it: name (or "(Default)"), type name, data.
QString typeName(quint32 type)
{
    // Unknown types print as their number, e.g. "type 11", so a mismatch still shows in the
    // failure.
    switch (type) {
    case REG_NONE: return QStringLiteral("REG_NONE");
    case REG_SZ: return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ: return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY: return QStringLiteral("REG_BINARY");
    case REG_DWORD: return QStringLiteral("REG_DWORD");
    case REG_MULTI_SZ: return QStringLiteral("REG_MULTI_SZ");
    default: return QStringLiteral("type %1").arg(type);
    }
}

QString queryLine(const RegValue &v)
{
    // Builds one value line in the same form parseRegQuery keeps, so our reading and Wine's can be
    // compared as plain strings.
    QString data;
    switch (v.type()) {
    case REG_SZ:
    case REG_EXPAND_SZ: data = v.toText(); break;
    // List items are joined with the two characters backslash and zero, as reg add takes them in
    // the first test: one, two, three gives one\0two\0three.
    case REG_MULTI_SZ: data = v.toStringList().join(QStringLiteral("\\0")); break;
    // DWORDs print in lowercase hex with no padding: 42 gives 0x2a and 4294967295 gives
    // 0xffffffff.
    case REG_DWORD: data = QStringLiteral("0x") + QString::number(*v.toDWord(), 16); break;
    // Binary and every other type print as uppercase hex of the raw bytes, e.g. bytes 00 11 aa
    // give 0011AA.
    default: data = QString::fromLatin1(v.data().toHex().toUpper()); break;
    }
    // The unnamed default value shows as (Default), and each field is separated from the next by
    // four spaces.
    const QString name = v.name().isEmpty() ? QStringLiteral("(Default)") : v.name();
    return name + QStringLiteral("    ") + typeName(v.type()) + QStringLiteral("    ") + data;
}

// `reg query /s` output as key -> lines of values, in the order shown.
std::map<QString, QStringList> parseRegQuery(const QByteArray &output)
{
    // A line starting with HKEY_ opens a key, and a line indented four spaces is one of that key's
    // values, with the indent removed; anything before the first key is ignored. keys[current]
    // alone makes an entry even for a key with no values, which is how empty subkeys appear under
    // /s.
    std::map<QString, QStringList> keys;
    QString current;
    for (QString line : QString::fromLatin1(output).split(QLatin1Char('\n'))) {
        // Wine prints CRLF line ends; the CR is cut so names and data compare equal.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QStringLiteral("HKEY_"))) {
            current = line;
            keys[current];
        } else if (line.startsWith(QStringLiteral("    ")) && !current.isEmpty()) {
            keys[current] << line.mid(4);
        }
    }
    return keys;
}

// The same picture drawn from our reading of the hive.
void collect(const Registry &reg, RegRoot root, const QString &path, std::map<QString, QStringList> &keys)
{
    // The key's entry is created before any value is added, so an empty key still appears. The
    // function then recurses depth first, giving one entry per key in the subtree, as reg query /s
    // does.
    QStringList &lines = keys[regRootName(root) + QLatin1Char('\\') + path];
    for (const RegValue &v : reg.values(root, path))
        lines << queryLine(v);
    for (const QString &sub : reg.subKeyNames(root, path))
        collect(reg, root, path + QLatin1Char('\\') + sub, keys);
}

class WinePrefixTest : public ::testing::Test
{
protected:
    // All tests in the suite share the one prefix made here. wineboot -i builds it, and wineserver
    // -w waits until the server has exited, which puts the hives on disk. A prefix without
    // system.reg is dropped, and SetUp then fails each test instead of skipping it.
    static void SetUpTestSuite()
    {
        if (!haveWine())
            return;
        s_dir = new QTemporaryDir;
        s_prefix = s_dir->filePath(QStringLiteral("prefix"));
        int code = 0;
        run(s_prefix, QStringLiteral("wineboot"), {QStringLiteral("-i")}, &code);
        run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});
        if (!QFile::exists(s_prefix + QStringLiteral("/system.reg"))) {
            delete s_dir;
            s_dir = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // wineserver -k stops any server a later reg query left running before the folder is
        // removed.
        if (s_dir)
            run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")});
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!haveWine())
            GTEST_SKIP() << "Wine is not installed";
        ASSERT_NE(s_dir, nullptr) << "wineboot made no prefix";
    }

    // Four checks on one hive file: it loads without warnings, its kept bytes equal the file,
    // writing it anew from the parsed keys gives the same bytes, and saving leaves the file
    // unchanged byte for byte.
    static void expectRoundTrip(const QString &file)
    {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readBytes(file);
        ASSERT_FALSE(bytes.isEmpty());
        HiveFile hive;
        ASSERT_TRUE(hive.load(file));
        for (const HiveWarning &w : hive.warnings())
            ADD_FAILURE() << w.toString().toStdString();
        EXPECT_TRUE(hive.toBytes() == bytes);
        // Written anew from what was read, every key and value comes out as Wine wrote it.
        EXPECT_TRUE(hive.toRegeneratedBytes() == bytes);
        ASSERT_TRUE(hive.save()) << hive.errorString().toStdString();
        EXPECT_TRUE(readBytes(file) == bytes);
    }

    static QTemporaryDir *s_dir;
    static QString s_prefix;
};

QTemporaryDir *WinePrefixTest::s_dir = nullptr;
QString WinePrefixTest::s_prefix;

TEST_F(WinePrefixTest, HivesOfWinebootAndRegAddReadAsRegQueryShowsAndSaveByteForByte)
{
    // The hives as wineboot left them must round-trip before anything is added.
    expectRoundTrip(s_prefix + QStringLiteral("/system.reg"));
    expectRoundTrip(s_prefix + QStringLiteral("/user.reg"));

    struct Add
    {
        const char *key, *name, *type, *data;
    };
    // Each entry becomes one wine reg add call. Number is the largest 32-bit value, and Blob is 74
    // hex digits, or 37 bytes. Sub Key holds a space and an empty string. The two Classes keys
    // feed HKEY_CLASSES_ROOT, one from the machine and one from the user.
    const std::vector<Add> adds = {
        {"HKCU\\Software\\RegTest", "Text", "REG_SZ", "C:\\Program Files\\a \"quoted\" b"},
        {"HKCU\\Software\\RegTest", "", "REG_SZ", "default"},
        {"HKCU\\Software\\RegTest", "Expand", "REG_EXPAND_SZ", "%SystemRoot%\\system32\\x.dll"},
        {"HKCU\\Software\\RegTest", "Multi", "REG_MULTI_SZ", "one\\0two\\0three"},
        {"HKCU\\Software\\RegTest", "Number", "REG_DWORD", "4294967295"},
        {"HKCU\\Software\\RegTest", "Small", "REG_DWORD", "42"},
        {"HKCU\\Software\\RegTest", "Blob", "REG_BINARY",
         "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff0011223344"},
        {"HKCU\\Software\\RegTest\\Sub Key", "Empty", "REG_SZ", ""},
        {"HKLM\\Software\\RegTest", "Machine", "REG_SZ", "yes"},
        {"HKLM\\Software\\Classes\\.regtest", "", "REG_SZ", "regtestfile"},
        {"HKCU\\Software\\Classes\\.regusr", "", "REG_SZ", "userfile"},
    };
    for (const Add &a : adds) {
        QStringList args{QStringLiteral("reg"), QStringLiteral("add"), QString::fromUtf8(a.key)};
        // An empty name selects the default value, which reg add sets with /ve instead of /v.
        if (*a.name)
            args << QStringLiteral("/v") << QString::fromUtf8(a.name);
        else
            args << QStringLiteral("/ve");
        // /f overwrites without asking, so no call waits for an answer.
        args << QStringLiteral("/t") << QString::fromUtf8(a.type) << QStringLiteral("/d") << QString::fromUtf8(a.data)
             << QStringLiteral("/f");
        int code = -1;
        run(s_prefix, QStringLiteral("wine"), args, &code);
        ASSERT_EQ(code, 0) << a.key << " " << a.name;
    }
    // Waiting for the server to exit makes it write the added values into the hive files before we
    // open them.
    run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});

    Registry reg;
    ASSERT_TRUE(reg.openPrefix(s_prefix)) << reg.errorString().toStdString();
    EXPECT_TRUE(reg.warnings().isEmpty());
    // Each area is compared as a whole subtree: the keys just added and, alongside them, two that
    // wineboot made.
    const std::vector<std::pair<RegRoot, const char *>> areas = {
        {HKEY_CURRENT_USER, "HKCU\\Software\\RegTest"},
        {HKEY_LOCAL_MACHINE, "HKLM\\Software\\RegTest"},
        {HKEY_CLASSES_ROOT, "HKCR\\.regtest"},
        {HKEY_LOCAL_MACHINE, "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"},
        {HKEY_CURRENT_USER, "HKCU\\Control Panel\\Desktop"},
    };
    for (const auto &[root, key] : areas) {
        SCOPED_TRACE(key);
        // Drops the root part of the key, e.g. HKCU\Software\RegTest becomes Software\RegTest.
        const QString path = QString::fromUtf8(key).section(QLatin1Char('\\'), 1);
        const auto wine = parseRegQuery(
            run(s_prefix, QStringLiteral("wine"),
                {QStringLiteral("reg"), QStringLiteral("query"), QString::fromUtf8(key), QStringLiteral("/s")}));
        std::map<QString, QStringList> ours;
        collect(reg, root, path, ours);
        ASSERT_FALSE(wine.empty());
        // Equal key counts plus the lookups below mean both sides name exactly the same keys.
        EXPECT_EQ(ours.size(), wine.size());
        for (const auto &[name, lines] : wine) {
            const auto mine = ours.find(name);
            ASSERT_NE(mine, ours.end()) << name.toStdString();
            // Value order within a key is not compared, so both lists are sorted first, ignoring
            // case.
            QStringList sortedWine = lines, sortedOurs = mine->second;
            sortedWine.sort(Qt::CaseInsensitive);
            sortedOurs.sort(Qt::CaseInsensitive);
            EXPECT_EQ(sortedOurs, sortedWine) << name.toStdString();
        }
    }
    // Wine's own HKEY_CLASSES_ROOT shows only the machine's classes; ours merges the user's in.
    EXPECT_EQ(reg.queryValue(HKEY_CLASSES_ROOT, QStringLiteral(".regusr"), {})->toText(), QStringLiteral("userfile"));
    // reg query started a server, and it must exit before the files are read again, so the round
    // trips see the hives as Wine last wrote them.
    run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});
    expectRoundTrip(s_prefix + QStringLiteral("/system.reg"));
    expectRoundTrip(s_prefix + QStringLiteral("/user.reg"));
}

TEST_F(WinePrefixTest, WhatWeWriteReadsBackInWine)
{
    Registry reg;
    ASSERT_TRUE(reg.openPrefix(s_prefix));
    const QString key = QStringLiteral("Software\\Ours\\Nested");
    // Covers each value type, a nameless value, quotes and a tab in text, a DWORD with its top bit
    // set and 100 bytes of binary.
    const std::vector<RegValue> values = {
        RegValue::fromString({}, QStringLiteral("unnamed")),
        RegValue::fromString(QStringLiteral("Path"), QStringLiteral("C:\\a \"b\"\\c\td")),
        RegValue::fromString(QStringLiteral("Exp"), QStringLiteral("%WINDIR%\\x"), REG_EXPAND_SZ),
        RegValue::fromMultiString(QStringLiteral("List"), {QStringLiteral("x"), QStringLiteral("y z")}),
        RegValue::fromDWord(QStringLiteral("Count"), 0x80000001u),
        RegValue::fromBinary(QStringLiteral("Bytes"), QByteArray(100, '\x5a')),
    };
    // No save call follows, so each write must already be in the hive file when Wine reads the
    // prefix below.
    for (const RegValue &v : values)
        ASSERT_EQ(reg.createKeyAndSetValue(HKEY_LOCAL_MACHINE, key, v), RegResult::Success)
            << reg.errorString().toStdString();
    // Deleting a value that is not there reports FileNotFound, not success.
    ASSERT_EQ(
        reg.deleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Wine\\Drives"), QStringLiteral("nonexistent")),
        RegResult::FileNotFound);

    const auto wine = parseRegQuery(
        run(s_prefix, QStringLiteral("wine"),
            {QStringLiteral("reg"), QStringLiteral("query"), QStringLiteral("HKLM\\") + key}));
    // The server started by reg query is stopped and waited for, so it neither holds the prefix
    // nor rewrites its files during later tests.
    run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")});
    run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});
    // Without /s, only the one key is listed.
    ASSERT_EQ(wine.size(), 1u);
    QStringList expected;
    // The expected lines come from our own values through queryLine, so Wine must show exactly
    // what we meant to write.
    for (const RegValue &v : values)
        expected << queryLine(v);
    QStringList shown = wine.begin()->second;
    expected.sort(Qt::CaseInsensitive);
    shown.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, expected);
}

// A hive that repeats a key reads as Wine loads it, and a value deleted from it stays deleted
// when Wine loads the file again.
TEST_F(WinePrefixTest, AKeyWrittenTwiceReadsAsWineLoadsItAndADeletedValueStaysDeleted)
{
    const QString system = s_prefix + QStringLiteral("/system.reg");
    const QByteArray twice = readBytes(QStringLiteral(TEST_SOURCE_DIR "/fixtures/twice.reg"));
    QByteArray text = readBytes(system);
    ASSERT_TRUE(text.endsWith('\n'));
    // indexOf finds the newline before the fixture's first [ line, and +1 keeps the [, so the
    // fixture's leading lines are left out. With no such line, indexOf gives -1 and the whole
    // fixture is appended.
    text += '\n' + twice.mid(twice.indexOf("\n[") + 1);
    ASSERT_TRUE(testsupport::writeBytes(system, text));
    // Asks Wine for the key, then stops the server and waits, so each query starts from the files
    // on disk. Any answer other than exactly one key gives an empty list.
    const auto query = [&] {
        const auto shown = parseRegQuery(
            run(s_prefix, QStringLiteral("wine"),
                {QStringLiteral("reg"), QStringLiteral("query"), QStringLiteral("HKLM\\Software\\Twice")}));
        run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")});
        run(s_prefix, QStringLiteral("wineserver"), {QStringLiteral("-w")});
        return shown.size() == 1 ? shown.begin()->second : QStringList();
    };
    const QStringList wineShows = query();
    // The test expects Wine to show four values for the key that the file repeats.
    ASSERT_EQ(wineShows.size(), 4);
    // Wine may have saved the file in its own way on leaving; ours reads the file as written.
    ASSERT_TRUE(testsupport::writeBytes(system, text));

    Registry reg;
    ASSERT_TRUE(reg.openPrefix(s_prefix)) << reg.errorString().toStdString();
    std::map<QString, QStringList> ours;
    collect(reg, HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Twice"), ours);
    const auto lines = [](const QStringList &shown) { return shown.join(QLatin1Char('\n')).toStdString(); };
    // Lines are joined in the order shown, so both the values and their order must match Wine.
    EXPECT_EQ(lines(ours.begin()->second), lines(wineShows));
    // Reading changed nothing: the first hive still gives back the appended file byte for byte.
    EXPECT_TRUE(reg.hives().front()->toBytes() == text);

    // Deleting a writes the file. When Wine loads it again, it must show its earlier list without
    // the first line, which the test takes to be a.
    ASSERT_EQ(reg.deleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Twice"), QStringLiteral("a")),
              RegResult::Success)
        << reg.errorString().toStdString();
    QStringList left = wineShows;
    left.removeFirst();
    EXPECT_EQ(lines(query()), lines(left));
}

// A server on a folder: wineserver needs no more than the folder to run.
class WineServerTest : public ::testing::Test
{
protected:
    // Each test gets two folders holding only a minimal system.reg header: running, where a server
    // will be started, and other, which never gets one.
    void SetUp() override
    {
        if (!haveWine())
            GTEST_SKIP() << "Wine is not installed";
        ASSERT_TRUE(dir.isValid());
        prefix = dir.filePath(QStringLiteral("running"));
        other = dir.filePath(QStringLiteral("other"));
        for (const QString &p : {prefix, other}) {
            QDir().mkpath(p);
            QFile f(p + QStringLiteral("/system.reg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n");
        }
    }
    void TearDown() override
    {
        // A failed assertion may leave the server running; wineserver -k stops it before the
        // folder is removed.
        if (server.state() != QProcess::NotRunning) {
            run(prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")});
            server.waitForFinished(10000);
        }
    }

    // Polls wineServerStatus every 50 ms until it reports the wanted state or 20 s pass.
    bool waitFor(bool running)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (wineServerStatus(prefix).running == running)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir dir;
    QString prefix, other;
    QProcess server;
};

TEST_F(WineServerTest, WritesAreRefusedWhileTheServerRuns)
{
    server.setProcessEnvironment(wineEnvironment(prefix));
    // -f keeps the server in the foreground so QProcess tracks it, and -p keeps it alive with no
    // clients.
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-f"), QStringLiteral("-p")});
    ASSERT_TRUE(server.waitForStarted());
    // The server may take a moment to show up, so the test waits instead of checking once.
    ASSERT_TRUE(waitFor(true));
    const WineServerStatus status = wineServerStatus(prefix);
    EXPECT_GT(status.pid, 0);
    // Status is per prefix: the other folder has no server.
    EXPECT_FALSE(wineServerStatus(other).running);

    Registry reg;
    ASSERT_TRUE(reg.openPrefix(prefix));
    const QByteArray before = readBytes(prefix + QStringLiteral("/system.reg"));
    QString why;
    // The refusal names the running server and says the file would be out of date. createKey must
    // then fail with exactly that text as its error.
    EXPECT_FALSE(reg.canWrite(&why));
    EXPECT_TRUE(why.contains(QStringLiteral("Wine is running")));
    EXPECT_TRUE(why.contains(QStringLiteral("out of date")));
    EXPECT_EQ(reg.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X")), RegResult::AccessDenied);
    EXPECT_EQ(reg.errorString(), why);
    // The refused write changes neither the file nor the keys held in memory.
    EXPECT_EQ(readBytes(prefix + QStringLiteral("/system.reg")), before);
    EXPECT_FALSE(reg.keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X")));

    // Found by its process alone when its socket folder cannot be told from the prefix.
    const QString pointer = prefix + QStringLiteral("/wineserver");
    // This is tried only when the server made this file in the prefix; the file is renamed aside
    // and put back after the check.
    if (QFile::exists(pointer)) {
        ASSERT_TRUE(QFile::rename(pointer, pointer + QStringLiteral(".moved")));
        EXPECT_TRUE(wineServerStatus(prefix).running);
        ASSERT_TRUE(QFile::rename(pointer + QStringLiteral(".moved"), pointer));
    }

    Registry elsewhere;
    ASSERT_TRUE(elsewhere.openPrefix(other));
    // A server running on another prefix does not block writes here.
    EXPECT_TRUE(elsewhere.canWrite());

    run(prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")});
    ASSERT_TRUE(server.waitForFinished(20000));
    ASSERT_TRUE(waitFor(false));
    // reload reads the prefix again once the server is gone, after which the same createKey
    // succeeds.
    ASSERT_TRUE(reg.reload());
    EXPECT_EQ(reg.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X")), RegResult::Success)
        << reg.errorString().toStdString();
}

} // namespace
