/*
 * Tests the FTP client from the bottom up. First ReplyParser and FtpError on raw reply lines and
 * the host:port, passive-reply, PWD and name-list helpers. Then FtpClient against real proftpd and
 * pyftpdlib daemons and a forwarding proxy, and against ScriptedServer peers that answer each
 * command as a test's script says. The scripted peers make the faults a daemon will not: silence,
 * dripping bytes, disk-full replies, resets and slow taking of data. Most fault tests connect, run
 * a store through caught, then check the error's kind and exact message, the commands the server
 * received, and whether the client stays connected.
 */
#include "ftpservers.h"

#include "platform/ftp/ftpclient.h"
#include "platform/ftp/ftperror.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <latch>
#include <thread>

using ftp::FtpClient;
using ftp::FtpError;
using Kind = ftp::FtpError::Kind;
using namespace core;
using namespace ftp;
using namespace ftptest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// A xorshift generator with a fixed seed: the same size always gives the same bytes, so uploads
// can be compared byte for byte without being runs of one value.
QByteArray pseudoRandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// Returns the FtpError the action throws. If nothing is thrown, it returns a Protocol error saying
// so, with code -1, so checks of kind or message fail visibly; other exceptions pass through.
FtpError caught(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FtpError &error) {
        return error;
    }
    return FtpError(Kind::Protocol, QStringLiteral("nothing was thrown"), -1);
}

// Parsing

TEST(FtpReply, SingleAndMultiLineRepliesAcrossChunks)
{
    ftp::ReplyParser parser;
    const QByteArray bytes = "220 ready\r\n230-Welcome\r\nmore\r\n 230 still text\r\n230 done\r\n257 \"/a\"";
    // The first 14 bytes hold the whole 220 line and then just 230, so only the first reply is
    // complete after this feed.
    parser.feed(bytes.constData(), 14);
    std::optional<ftp::Reply> first = parser.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, 220);
    EXPECT_FALSE(parser.next());
    parser.feed(bytes.constData() + 14, bytes.size() - 14);
    std::optional<ftp::Reply> second = parser.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, 230);
    // The reply ends only at a line that starts with 230 and a space; the line with a leading
    // space before 230 is still text, so the reply has four lines.
    EXPECT_EQ(second->lines.size(), 4);
    EXPECT_EQ(second->text(), QStringLiteral("230 done"));
    EXPECT_FALSE(parser.next()); // the 257 line has no line end yet
}

// An error carries every line of the server's reason, the code said once in
// front; lines of transfer timings only are left out unless nothing else is
// there. The headline is the first of them.
TEST(FtpReply, ErrorsCarryEveryInformativeLine)
{
    struct Case
    {
        int code;
        QStringList lines;
        QString message;
    };
    // The cases show what the error message keeps. Continuation dashes become spaces, and the code
    // is said once. A timing line is dropped when other lines are there, and kept when it is the
    // only one. Surrounding spaces are trimmed. An escape character is written out as \x1B.
    const QList<Case> cases = {
        {552, {QStringLiteral("552 Disk full")}, QStringLiteral("552 Disk full")},
        {451,
         {QStringLiteral("451-Error during write to file"), QStringLiteral("451-Transfer aborted"),
          QStringLiteral("451 0.027 seconds (measured here), 4.57 Mbytes per second")},
         QStringLiteral("451 Error during write to file\r\nTransfer aborted")},
        {451,
         {QStringLiteral("451 0.027 seconds (measured here), 4.57 Mbytes per second")},
         QStringLiteral("451 0.027 seconds (measured here), 4.57 Mbytes per second")},
        {530,
         {QStringLiteral("530-Login incorrect."), QStringLiteral(" free text line "),
          QStringLiteral("530 Login incorrect.")},
         QStringLiteral("530 Login incorrect.\r\nfree text line")},
        {421,
         {QStringLiteral("421-"), QStringLiteral("421 Too many users\x1b[2J")},
         QStringLiteral("421 Too many users\\x1B[2J")},
        {550, {QStringLiteral("550")}, QStringLiteral("550")},
    };
    for (const Case &c : cases) {
        const FtpError error(ftp::Reply{c.code, c.lines});
        EXPECT_EQ(error.kind(), Kind::Reply);
        EXPECT_EQ(error.replyCode(), c.code);
        EXPECT_EQ(error.message(), c.message) << c.lines.join('|').toStdString();
        EXPECT_EQ(error.headline(), c.message.section(QStringLiteral("\r\n"), 0, 0));
    }
    // A server's banner of a reply is cut short.
    QStringList banner;
    // 1001 lines go in. 19 are kept and one summary line follows, which makes MaxInformativeLines
    // lines in all, and 1001 - 19 = 982.
    for (int i = 1; i <= 1000; ++i)
        banner << QStringLiteral("550-line %1").arg(i);
    banner << QStringLiteral("550 end");
    const QStringList carried = FtpError(ftp::Reply{550, banner}).message().split(QStringLiteral("\r\n"));
    ASSERT_EQ(carried.size(), ftp::Reply::MaxInformativeLines);
    EXPECT_EQ(carried.first(), QStringLiteral("550 line 1"));
    EXPECT_EQ(carried.last(), QStringLiteral("(and 982 more lines)"));
    // A note of a part left follows the message and the headline alike.
    const FtpError full = FtpError(ftp::Reply{451, cases[1].lines})
                              .withPartLeft(QStringLiteral("p.jpg"), QStringLiteral("DELE was refused: 550 No"));
    EXPECT_EQ(full.partLeft(), QStringLiteral("DELE was refused: 550 No"));
    EXPECT_EQ(full.headline(),
              QStringLiteral("451 Error during write to file; the part of p.jpg that arrived may still "
                             "be on the server (DELE was refused: 550 No)"));
    EXPECT_TRUE(full.message().endsWith(QLatin1String("Transfer aborted; the part of p.jpg that arrived may still be "
                                                      "on the server (DELE was refused: 550 No)")));
}

TEST(FtpReply, OversizedOrForeignRepliesAreProtocolErrors)
{
    ftp::ReplyParser endless;
    // A line longer than MaxLineLength with no line end is refused as a Protocol error instead of
    // being buffered without end.
    const QByteArray noEnd(ftp::ReplyParser::MaxLineLength + 10, 'x');
    endless.feed(noEnd.constData(), noEnd.size());
    EXPECT_EQ(caught([&] { endless.next(); }).kind(), Kind::Protocol);

    ftp::ReplyParser foreign;
    // 18 is the length of this line; a reply that does not open with a three-digit code is
    // refused.
    foreign.feed("HTTP/1.1 400 Bad\r\n", 18);
    EXPECT_EQ(caught([&] { foreign.next(); }).kind(), Kind::Protocol);
}

TEST(FtpReply, HostPortTexts)
{
    struct Case
    {
        const char *text;
        const char *host;
        int port;
    };
    // Port 21 applies when none is given, brackets let an IPv6 address carry a port, and
    // surrounding spaces are trimmed.
    for (const Case &c : {Case{"ftp.example", "ftp.example", 21}, Case{"ftp.example:2121", "ftp.example", 2121},
                          Case{"[::1]:990", "::1", 990}, Case{"[::1]", "::1", 21}, Case{"::1", "::1", 21},
                          Case{" 10.0.0.1 ", "10.0.0.1", 21}}) {
        const ftp::HostPort hp = ftp::ParseHostPort(QString::fromLatin1(c.text));
        EXPECT_EQ(hp.host, QLatin1String(c.host)) << c.text;
        EXPECT_EQ(hp.port, c.port) << c.text;
    }
    // 99999 is above the highest port, 65535, so it is refused as a bad argument.
    EXPECT_EQ(caught([] { ftp::ParseHostPort(QStringLiteral("h:99999")); }).kind(), Kind::BadArgument);
    // A bare IPv6 address cannot carry a port: "::1:2207" is itself an address.
    for (const char *bare : {"::1:2207", "2001:db8::5:2121"}) {
        const FtpError error = caught([bare] { ftp::ParseHostPort(QString::fromLatin1(bare)); });
        EXPECT_EQ(error.kind(), Kind::BadArgument) << bare;
        EXPECT_TRUE(error.message().contains(QLatin1String("write the address in brackets"))) << bare;
    }
    // The error suggests the bracketed form of what was typed.
    EXPECT_TRUE(caught([] { ftp::ParseHostPort(QStringLiteral("::1:2207")); })
                    .message()
                    .endsWith(QLatin1String("as [::1]:2207")));
    for (const char *address : {"fe80::1", "2001:db8::abcd", "1:2:3:4:5:6:7:8"})
        EXPECT_EQ(ftp::ParseHostPort(QString::fromLatin1(address)).host, QLatin1String(address));
    // HostPortText leaves out the default port 21 and brackets an IPv6 address when it adds a
    // port.
    EXPECT_EQ(ftp::HostPortText({QStringLiteral("h.example"), 21}), QStringLiteral("h.example"));
    EXPECT_EQ(ftp::HostPortText({QStringLiteral("::1"), 2121}), QStringLiteral("[::1]:2121"));
}

TEST(FtpReply, PassiveReplyAndFolderTexts)
{
    EXPECT_EQ(ftp::ParseEpsvPort(QStringLiteral("229 Entering Extended Passive Mode (|||46625|)")), 46625);
    // The EPSV delimiter is whatever character repeats, here !; a port of 0 is refused.
    EXPECT_EQ(ftp::ParseEpsvPort(QStringLiteral("229 Entering (!!!21!)")), 21);
    EXPECT_FALSE(ftp::ParseEpsvPort(QStringLiteral("229 Entering (|||0|)")));
    // The PASV port is the last two numbers, the high byte times 256 plus the low one: 195 * 256 +
    // 80 = 50000. A number above 255 is refused.
    EXPECT_EQ(ftp::ParsePasvPort(QStringLiteral("227 Entering Passive Mode (10,0,0,1,195,80).")), 195 * 256 + 80);
    EXPECT_FALSE(ftp::ParsePasvPort(QStringLiteral("227 Entering Passive Mode (10,0,0,1,300,80)")));
    // Doubled quotes inside the quoted name stand for one quote; a reply without quotes gives the
    // rest of the line.
    EXPECT_EQ(ftp::ParsePwdReply(QStringLiteral("257 \"/home/a \"\"b\"\"\" is current")),
              QStringLiteral("/home/a \"b\""));
    EXPECT_EQ(ftp::ParsePwdReply(QStringLiteral("257 /plain")), QStringLiteral("/plain"));
    EXPECT_EQ(ftp::EprtArgument(AF_INET, QStringLiteral("127.0.0.1"), 5000), QStringLiteral("|1|127.0.0.1|5000|"));
    // 5000 is 19 * 256 + 136, so the port goes out as 19,136.
    EXPECT_EQ(ftp::PortArgument(QStringLiteral("127.0.0.1"), 5000), QStringLiteral("127,0,0,1,19,136"));
    // Entries are whole names: "other/x.jpg" is not the x.jpg of this folder.
    EXPECT_EQ(ftp::ParseNameList("a.jpg\r\nother/x.jpg\r\n\r\nc d.gif\n"),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("other/x.jpg"), QStringLiteral("c d.gif")}));
}

// Real daemons

enum class Peer { Proftpd, Pyftpdlib };

struct DaemonCase
{
    Peer peer;
    bool passive;
};

class FtpDaemonTest : public ::testing::TestWithParam<DaemonCase>
{
protected:
    // Each case starts its own daemon serving home inside a fresh temporary folder, and points the
    // client at its port on 127.0.0.1.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        home = work.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        if (GetParam().peer == Peer::Proftpd)
            daemon = std::make_unique<Proftpd>(work.path(), home);
        else
            daemon = std::make_unique<Pyftpdlib>(home);
        client.settings.host = QStringLiteral("127.0.0.1:%1").arg(daemon->port());
        client.settings.userName = account.user;
        client.settings.password = account.password;
        client.settings.passive = GetParam().passive;
    }

    QTemporaryDir work;
    QString home;
    Account account;
    std::unique_ptr<Daemon> daemon;
    FtpClient client;
};

TEST_P(FtpDaemonTest, MakesFoldersStoresAndListsFiles)
{
    client.connect();
    const QString initial = client.currentDirectory();
    EXPECT_TRUE(initial.startsWith(QLatin1Char('/'))) << initial.toStdString();

    client.makeDirectory(QStringLiteral("album"));
    client.changeDirectory(QStringLiteral("album"));
    EXPECT_EQ(client.currentDirectory(), QDir::cleanPath(initial + QStringLiteral("/album")));
    // A path climbing far above home is refused by the daemon, so the error is its Reply, not a
    // local one.
    EXPECT_EQ(caught([&] { client.makeDirectory(QStringLiteral("../../../../../../forbidden/x/y")); }).kind(),
              Kind::Reply);

    const QByteArray photo = pseudoRandomBytes(3 * 1024 * 1024 + 17);
    const QByteArray page = "<html>\r\n<body>caf\xc3\xa9</body>\r\n</html>\r\n";
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/photo one.jpg"), photo));
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/page.htm"), page));

    // lastProgress holds the last count passed to the progress callback, which must reach the
    // whole photo.
    qint64 lastProgress = 0;
    // The photo goes in binary mode so every byte is kept; the page goes in ASCII mode.
    client.setTransferType(ftp::TransferType::Binary);
    client.store(work.path() + QStringLiteral("/photo one.jpg"), QStringLiteral("photo_one.jpg"),
                 [&](qint64 sent) { lastProgress = sent; });
    client.setTransferType(ftp::TransferType::Ascii);
    client.store(work.path() + QStringLiteral("/page.htm"), QStringLiteral("page.htm"));
    EXPECT_EQ(lastProgress, photo.size());
    // SIZE goes in binary mode, whatever the type of the last transfer.
    EXPECT_EQ(client.fileSize(QStringLiteral("photo_one.jpg")), photo.size());
    // A file it has no size for is the server's refusal, not a server without SIZE.
    const FtpError missing = caught([&] { client.fileSize(QStringLiteral("missing.jpg")); });
    EXPECT_EQ(missing.kind(), Kind::Reply);
    EXPECT_EQ(missing.replyCode(), 550);
    EXPECT_FALSE(client.sizeRefused());

    EXPECT_EQ(readBytes(home + QStringLiteral("/album/photo_one.jpg")), photo);
    // In ASCII mode the server keeps text with its own line ends.
    QByteArray stored = readBytes(home + QStringLiteral("/album/page.htm"));
    // Line ends are made LF on both sides before comparing; the UTF-8 bytes of the text must pass
    // unchanged.
    EXPECT_EQ(stored.replace("\r\n", "\n"), QByteArray(page).replace("\r\n", "\n"));

    QStringList names = client.nameList();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("page.htm"), QStringLiteral("photo_one.jpg")}));
    client.quit();
    EXPECT_FALSE(client.connected());
}

TEST_P(FtpDaemonTest, EmptyFolderListsNothingOrAnswersNoFiles)
{
    client.connect();
    try {
        EXPECT_TRUE(client.nameList().isEmpty());
    } catch (const FtpError &error) {
        // Daemons differ, so either an empty list or a 450 or 550 refusal is accepted.
        EXPECT_TRUE(error.replyCode() == 450 || error.replyCode() == 550) << error.message().toStdString();
    }
    // The connection stays usable after a refused listing.
    EXPECT_FALSE(client.currentDirectory().isEmpty());
}

TEST_P(FtpDaemonTest, WrongPasswordIsRefusedWithTheServersReply)
{
    client.settings.password = QStringLiteral("wrong");
    const FtpError error = caught([&] { client.connect(); });
    EXPECT_EQ(error.kind(), Kind::Reply);
    EXPECT_EQ(error.replyCode(), 530);
    EXPECT_TRUE(error.message().startsWith(QLatin1String("530"))) << error.message().toStdString();
    // The refused password is not echoed in the error.
    EXPECT_FALSE(error.message().contains(QLatin1String("wrong")));
    EXPECT_FALSE(client.connected());
}

INSTANTIATE_TEST_SUITE_P(Peers, FtpDaemonTest,
                         ::testing::Values(DaemonCase{Peer::Proftpd, true}, DaemonCase{Peer::Proftpd, false},
                                           DaemonCase{Peer::Pyftpdlib, true}, DaemonCase{Peer::Pyftpdlib, false}),
                         [](const auto &info) {
                             // Cases are named such as proftpd_passive, from the daemon and the
                             // mode.
                             return std::string(info.param.peer == Peer::Proftpd ? "proftpd" : "pyftpdlib")
                                    + (info.param.passive ? "_passive" : "_active");
                         });

TEST(FtpProxy, UserSiteLoginThroughProftpdForwardProxy)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    QDir().mkpath(work.path() + QStringLiteral("/proxy"));
    Proftpd server(work.path(), home);
    ProftpdForwardProxy proxy(work.path() + QStringLiteral("/proxy"));

    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.settings.userName = Account().user;
    client.settings.password = Account().password;
    // The client reaches the real server through the proxy listening on its own port; the stored
    // bytes must arrive in the server's home.
    client.settings.proxy = {ftp::ProxyType::UserSite, QStringLiteral("127.0.0.1"), proxy.port(), {}, {}};
    client.connect();
    const QByteArray bytes = pseudoRandomBytes(100000);
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/via-proxy.bin"), bytes));
    client.store(work.path() + QStringLiteral("/via-proxy.bin"), QStringLiteral("via-proxy.bin"));
    // On failure the proxy's output is shown.
    EXPECT_EQ(readBytes(home + QStringLiteral("/via-proxy.bin")), bytes) << proxy.output().toStdString();
}

// Scripted peers

struct FirewallCase
{
    ftp::ProxyType type;
    const char *verb;
};

class FirewallLoginTest : public ::testing::TestWithParam<FirewallCase>
{
};

TEST_P(FirewallLoginTest, LogsInToTheFirewallThenNamesTheHost)
{
    // The scripted firewall answers USER with 331, PASS with 230, SITE or OPEN with 220 and QUIT
    // with 221, and anything else with 500, recording every line.
    ScriptedServer proxy([](ScriptedSession &s) {
        s.reply(QStringLiteral("220 firewall ready"));
        for (QString line = s.command(); !line.isEmpty(); line = s.command()) {
            if (line.startsWith(QLatin1String("USER")))
                s.reply(QStringLiteral("331 password please"));
            else if (line.startsWith(QLatin1String("PASS")))
                s.reply(QStringLiteral("230 logged in"));
            else if (line.startsWith(QLatin1String("SITE")) || line.startsWith(QLatin1String("OPEN")))
                s.reply(QStringLiteral("220 connected to the site"));
            else if (line == QLatin1String("QUIT")) {
                s.reply(QStringLiteral("221 bye"));
                return;
            } else
                s.reply(QStringLiteral("500 unexpected"));
        }
    });
    FtpClient client;
    client.settings.host = QStringLiteral("ftp.site.example:2121");
    client.settings.userName = QStringLiteral("alice");
    client.settings.password = QStringLiteral("pw");
    client.settings.proxy = {GetParam().type, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("fwuser"),
                             QStringLiteral("fwpass")};
    client.connect();
    client.quit();
    const QString verb = QLatin1String(GetParam().verb);
    // The firewall's credentials come first, then the verb with host:port as given, then the
    // site's own login.
    EXPECT_EQ(proxy.received(),
              (QStringList{QStringLiteral("USER fwuser"), QStringLiteral("PASS fwpass"),
                           verb + QStringLiteral(" ftp.site.example:2121"), QStringLiteral("USER alice"),
                           QStringLiteral("PASS pw"), QStringLiteral("QUIT")}));
}

INSTANTIATE_TEST_SUITE_P(Types, FirewallLoginTest,
                         ::testing::Values(FirewallCase{ftp::ProxyType::Site, "SITE"},
                                           FirewallCase{ftp::ProxyType::Open, "OPEN"}),
                         [](const auto &info) { return std::string(info.param.verb); });

// A pace over a window that slides: a burst at the start (what the kernels
// buffered at once) carries a transfer through one window, not two.
TEST(FtpPace, ABurstAtTheStartCarriesNoMoreThanOneWindow)
{
    PaceGuard::Clock::time_point now{};
    // The least pace is 1024 bytes a second over a 60-second window, measured on the clock the
    // lambda returns, which at moves.
    PaceGuard pace({1024, 60000}, [&now] { return now; });
    const auto at = [&now](int ms) { now = PaceGuard::Clock::time_point{} + std::chrono::milliseconds(ms); };
    at(10);
    // 4 MiB at 10 ms is far more than the 61440 bytes a window needs. At 60000 the window from 0
    // still holds it, so the check passes. At 66000 the window runs from 6000, and both moves lie
    // before that, so it times out.
    pace.moved(4 * 1024 * 1024);
    at(4000);
    pace.moved(100);
    at(60000);
    EXPECT_NO_THROW(pace.check());
    at(66000);
    EXPECT_EQ(caught([&] { pace.check(); }).kind(), Kind::Timeout);

    // A steady pace above the least passes window after window.
    PaceGuard steady({1024, 60000}, [&now] { return now; });
    // 1100 bytes each second is just above 1024, so each window passes.
    for (int second = 0; second < 300; ++second) {
        at(66000 + second * 1000);
        EXPECT_NO_THROW(steady.moved(1100)) << second;
    }
}

// The pace of a store counts what the server took, not what the kernel was
// handed: a server that takes a file steadily, well above the least pace,
// while much of it still waits in a large send buffer, is not broken off.
TEST(FtpPace, AStoreIsPacedByWhatTheServerTook)
{
    const QByteArray photo = pseudoRandomBytes(4 * 1024 * 1024);
    QByteArray received;
    ScriptedServer server([&](ScriptedSession &s) {
        ServeCommands(s, [&](const QString &line) {
            if (!line.startsWith(QLatin1String("STOR")))
                return false;
            s.reply(QStringLiteral("150 go ahead"));
            received = s.receiveDataSteadily(1024 * 1024);
            s.reply(QStringLiteral("226 stored"));
            return true;
        });
    });
    QTemporaryDir work;
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), photo));
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The least pace here is 64 KiB a second over one second.
    client.settings.minimumPace = {64 * 1024, 1000};
    client.connect();
    EXPECT_NO_THROW(client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")));
    client.quit();
    EXPECT_EQ(received, photo);
}

TEST(FtpFaults, ServerThatNeverAnswersTimesOut)
{
    ScriptedServer silent([](ScriptedSession &s) { s.waitForStop(); });
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(silent.port());
    // 500 ms is shown in the message as 0.5 seconds.
    client.settings.readTimeoutMs = 500;
    const FtpError error = caught([&] { client.connect(); });
    EXPECT_EQ(error.kind(), Kind::Timeout);
    EXPECT_EQ(error.message(), QStringLiteral("Timed out waiting for the server after 0.5 seconds"));
    EXPECT_FALSE(client.connected());
}

TEST(FtpFaults, RefusedConnectionAndUnknownHostSayWhy)
{
    FtpClient client;
    // FreePort gives a port that nothing listens on, so the connection is refused.
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(FreePort());
    const FtpError refused = caught([&] { client.connect(); });
    EXPECT_EQ(refused.kind(), Kind::Socket);
    EXPECT_TRUE(refused.message().contains(QLatin1String("Connection refused"))) << refused.message().toStdString();

    // The .invalid top-level name never resolves.
    client.settings.host = QStringLiteral("no-such-host.invalid");
    EXPECT_EQ(caught([&] { client.connect(); }).kind(), Kind::HostNotFound);
}

// A server that takes stored files: STOR gets 150, its data is read, and
// afterData gives the final reply; ABOR and DELE are answered as when no
// transfer runs.
ScriptedServer::Script storingServer(std::function<QString()> afterData)
{
    // The lambda owns afterData, so the script stays valid after storingServer returns.
    return [afterData = std::move(afterData)](ScriptedSession &s) {
        ServeCommands(s, [&](const QString &line) {
            if (!line.startsWith(QLatin1String("STOR")))
                return false;
            s.reply(QStringLiteral("150 go ahead"));
            s.receiveData();
            s.reply(afterData());
            return true;
        });
    };
}

TEST(FtpFaults, DiskFullReplyToStoreIsAnError)
{
    for (const char *full : {"452 Insufficient storage space", "552 Disk full"}) {
        ScriptedServer server(storingServer([full] { return QString::fromLatin1(full); }));
        QTemporaryDir work;
        ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), pseudoRandomBytes(50000)));
        FtpClient client;
        client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        client.connect();
        const FtpError error = caught(
            [&] { client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")); });
        EXPECT_EQ(error.kind(), Kind::Reply);
        EXPECT_EQ(error.message(), QLatin1String(full));
        // The expected code is the first three characters of the reply.
        EXPECT_EQ(error.replyCode(), QByteArray(full).left(3).toInt());
        // What the server kept of the file goes.
        EXPECT_EQ(server.received().last(), QStringLiteral("DELE p.jpg"));
        // The server's reply closed the store normally, so the control connection goes on.
        EXPECT_TRUE(client.connected());
    }
}

// A server whose disk fills up answers 451 and resets the data connection:
// the error is its reply, not the reset.
TEST(FtpFaults, ServerThatBreaksAStoreOffIsHeardOut)
{
    ScriptedServer server([](ScriptedSession &s) {
        ServeCommands(s, [&](const QString &line) {
            if (!line.startsWith(QLatin1String("STOR")))
                return false;
            s.reply(QStringLiteral("150 go ahead"));
            // The file is 16 MiB, so the server breaks off after 256 KiB while the client is still
            // sending.
            s.breakDataOff(256 * 1024, QStringLiteral("451 Failure writing to local file."));
            return true;
        });
    });
    QTemporaryDir work;
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), pseudoRandomBytes(16 * 1024 * 1024)));
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.connect();
    const FtpError error = caught(
        [&] { client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")); });
    EXPECT_EQ(error.kind(), Kind::Reply) << error.message().toStdString();
    EXPECT_EQ(error.message(), QStringLiteral("451 Failure writing to local file."));
    EXPECT_EQ(error.replyCode(), 451);
    EXPECT_TRUE(server.received().contains(QStringLiteral("DELE p.jpg")));
    EXPECT_TRUE(client.connected()); // every reply came: the conversation goes on
}

TEST(FtpFaults, LineBreaksInTextsAreRefusedAndNeverSent)
{
    ScriptedServer server([](ScriptedSession &s) {
        GreetAndLogin(s);
        for (QString line = s.command(); !line.isEmpty(); line = s.command())
            s.reply(QStringLiteral("250 ok"));
    });
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The CRLF would add a DELE command if it were sent; it is refused before any byte goes out,
    // so the server received nothing.
    client.settings.userName = QStringLiteral("alice\r\nDELE index.htm");
    EXPECT_EQ(caught([&] { client.connect(); }).kind(), Kind::BadArgument);
    EXPECT_TRUE(server.received().isEmpty());

    client.settings.userName = QStringLiteral("alice");
    client.connect();
    for (const char *folder : {"album\r\nDELE index.htm", "album\nRMD x", "album\rX"}) {
        const FtpError error = caught([&] { client.changeDirectory(QString::fromLatin1(folder)); });
        EXPECT_EQ(error.kind(), Kind::BadArgument);
        EXPECT_TRUE(client.connected());
    }
    // A NUL is named as what it is.
    const FtpError nul = caught(
        [&] { client.makeDirectory(QStringLiteral("album") + QChar(0) + QStringLiteral("x")); });
    EXPECT_EQ(nul.kind(), Kind::BadArgument);
    EXPECT_EQ(nul.message(), QStringLiteral("The folder name contains a NUL character; it was not sent"));
    EXPECT_EQ(caught([&] { client.changeDirectory(QStringLiteral("a\nb")); }).message(),
              QStringLiteral("The folder name contains a line break; it was not sent"));
    client.changeDirectory(QStringLiteral("album"));
    // Only the clean commands reached the server; the password is empty, so PASS has nothing after
    // it.
    EXPECT_EQ(server.received(),
              (QStringList{QStringLiteral("USER alice"), QStringLiteral("PASS "), QStringLiteral("CWD album")}));
}

TEST(FtpFaults, ControlCharactersOfTheServerAreVisibleInErrors)
{
    ScriptedServer server([](ScriptedSession &s) {
        GreetAndLogin(s);
        for (QString line = s.command(); !line.isEmpty(); line = s.command())
            s.reply(QStringLiteral("550 No\x1b[2J such\x07 folder\x9b"));
    });
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.connect();
    // Each control character of the reply is shown as a \x escape, and so is the byte above 127.
    EXPECT_EQ(caught([&] { client.changeDirectory(QStringLiteral("x")); }).message(),
              QStringLiteral("550 No\\x1B[2J such\\x07 folder\\x9B"));
}

TEST(FtpFaults, AbortInTheMiddleOfALargeFile)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    Pyftpdlib server(home, {}, {QStringLiteral("elradfmw"), 2 * 1024 * 1024});
    const QByteArray big = pseudoRandomBytes(20 * 1024 * 1024);
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/big.jpg"), big));

    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.settings.userName = Account().user;
    client.settings.password = Account().password;
    client.connect();
    // sent is atomic because the upload thread writes it while the main thread may read it.
    std::atomic<qint64> sent = 0;
    std::optional<FtpError> error;
    std::thread upload([&] {
        error = caught([&] {
            client.store(work.path() + QStringLiteral("/big.jpg"), QStringLiteral("big.jpg"),
                         [&](qint64 n) { sent = n; });
        });
    });
    // In the middle of the file: the server has taken the transfer up, and a part has arrived.
    while (QFileInfo(home + QStringLiteral("/big.jpg")).size() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // abort is called from the main thread while store runs on the upload thread.
    client.abort();
    upload.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::Aborted);
    EXPECT_EQ(error->message(), QStringLiteral("Transfer aborted"));
    // The abort came before the whole file was handed over.
    EXPECT_LT(sent.load(), big.size());
    // The part that arrived is deleted: it would pass for the whole photo.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/big.jpg")));
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(caught([&] { client.connect(); }).kind(), Kind::Aborted); // an abort stands
}

// Stores that end early, at every moment after STOR went out, leave no part
// of the file on the server.

TEST(FtpFaults, AbortWhileTheServerHoldsItsFinalReplySendsAborThenDele)
{
    // One latch tells the test that the data has all been taken; the other holds the final reply
    // until the client has aborted.
    std::latch allReceived(1);
    std::latch aborted(1);
    ScriptedServer server(storingServer([&] {
        allReceived.count_down();
        aborted.wait(); // the server takes its time to answer
        return QStringLiteral("226 stored");
    }));
    QTemporaryDir work;
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), pseudoRandomBytes(50000)));
    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.connect();
    std::optional<FtpError> error;
    std::thread upload([&] {
        error = caught([&] { client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")); });
    });
    allReceived.wait();
    client.abort();
    // Released only after abort, so the 226 comes after ABOR was already due.
    aborted.count_down();
    upload.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::Aborted);
    const QStringList received = server.received();
    // From STOR on, the server sees ABOR and then DELE, and nothing more.
    EXPECT_EQ(received.mid(received.indexOf(QStringLiteral("STOR p.jpg"))),
              (QStringList{QStringLiteral("STOR p.jpg"), QStringLiteral("ABOR"), QStringLiteral("DELE p.jpg")}));
    EXPECT_FALSE(client.connected());
}

// A server that takes the first 256 KB of a store and then holds it while
// the client aborts; it answers ABOR (late: only once DELE has come in behind
// it, when aborAfterDele) and DELE as deleteReply.
struct AbortedStore
{
    bool aborAfterDele = false;
    QString deleteReply = QStringLiteral("250 deleted");
    // Atomic because the server's thread writes it while the test thread reads it afterwards.
    std::atomic<bool> reset = false;
};

// Runs one 8 MiB store against a server that, after 256 KiB, calls client.abort from its own
// thread and records whether the data connection ended in a reset. It also hands back the commands
// the server received.
FtpError abortAStore(AbortedStore &a, QStringList *received)
{
    // client is declared before server so the script can call it, and server, declared later, is
    // destroyed first.
    FtpClient client;
    ScriptedServer server([&](ScriptedSession &s) {
        ServeCommands(s, [&](const QString &line) {
            if (line.startsWith(QLatin1String("STOR"))) {
                s.reply(QStringLiteral("150 go ahead"));
                a.reset = s.receiveDataEndsInReset(
                    256 * 1024, [&] { client.abort(); }, 300);
            } else if (line == QLatin1String("ABOR")) {
                // With aborAfterDele, the server reads the next command before answering ABOR, so
                // DELE is already sent when ABOR's two replies come.
                const QString behind = a.aborAfterDele ? s.command() : QString();
                s.reply(QStringLiteral("426 Connection closed; transfer aborted"));
                s.reply(QStringLiteral("226 ABOR successful"));
                // The DELE read early is answered after ABOR's 426 and 226.
                if (behind.startsWith(QLatin1String("DELE")))
                    s.reply(a.deleteReply);
            } else if (line.startsWith(QLatin1String("DELE"))) {
                s.reply(a.deleteReply);
            } else {
                return false;
            }
            return true;
        });
    });
    QTemporaryDir work;
    EXPECT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), pseudoRandomBytes(8 * 1024 * 1024)));
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    client.connect();
    const FtpError error = caught(
        [&] { client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")); });
    *received = server.received();
    return error;
}

// With bytes still queued, an abort resets the data connection: a close
// would let the server take what arrived for the whole file.
TEST(FtpFaults, AbortResetsTheDataConnection)
{
    AbortedStore a;
    QStringList received;
    const FtpError error = abortAStore(a, &received);
    EXPECT_EQ(error.kind(), Kind::Aborted);
    EXPECT_TRUE(a.reset);
}

// ABOR's replies come after DELE went out behind it; each reply is taken
// for what it answers, so DELE's own reply says the part is gone.
TEST(FtpFaults, ServerThatAnswersAborLateStillGetsDele)
{
    AbortedStore a;
    a.aborAfterDele = true;
    QStringList received;
    const FtpError error = abortAStore(a, &received);
    EXPECT_EQ(error.kind(), Kind::Aborted);
    EXPECT_EQ(error.message(), QStringLiteral("Transfer aborted"));
    EXPECT_EQ(received.mid(received.indexOf(QStringLiteral("STOR p.jpg"))),
              (QStringList{QStringLiteral("STOR p.jpg"), QStringLiteral("ABOR"), QStringLiteral("DELE p.jpg")}));
}

// A part the server will not delete is named, with the server's reason.
TEST(FtpFaults, RefusedDeleteOfTheAbortedPartIsSaid)
{
    AbortedStore a;
    a.deleteReply = QStringLiteral("550 p.jpg: Permission denied");
    QStringList received;
    const FtpError error = abortAStore(a, &received);
    EXPECT_EQ(error.kind(), Kind::Aborted);
    EXPECT_EQ(error.message(), QStringLiteral("Transfer aborted; the part of p.jpg that arrived may still be on the "
                                              "server (DELE was refused: 550 p.jpg: Permission denied)"));
}

// A cancel before the server took up the data connection: STOR never gets its
// 150, and ABOR finds no transfer (a single 225, as pyftpdlib answers) or
// breaks the waiting one off (426, then 226). DELE's reply is DELE's, not one
// more of ABOR's, so the part is known to be gone.
TEST(FtpFaults, AbortBeforeTheDataConnectionIsTakenUpReadsDelesOwnReply)
{
    // These are the two shapes of ABOR reply, one line or two.
    const QStringList aborReplies[] = {
        {QStringLiteral("225 ABOR command successful")},
        {QStringLiteral("426 Transfer aborted"), QStringLiteral("226 ABOR command successful")},
    };
    for (const QStringList &answers : aborReplies) {
        SCOPED_TRACE(answers.join(QLatin1String(" / ")).toStdString());
        FtpClient client;
        ScriptedServer server([&](ScriptedSession &s) {
            ServeCommands(s, [&](const QString &line) {
                if (line.startsWith(QLatin1String("STOR"))) {
                    // The abort comes from the server's thread as soon as STOR arrives.
                    client.abort(); // the data connection is never accepted, STOR never answered
                } else if (line == QLatin1String("ABOR")) {
                    for (const QString &answer : answers)
                        s.reply(answer);
                } else {
                    return false;
                }
                return true;
            });
        });
        QTemporaryDir work;
        ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/p.jpg"), pseudoRandomBytes(50000)));
        client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        client.connect();
        const FtpError error = caught(
            [&] { client.store(work.path() + QStringLiteral("/p.jpg"), QStringLiteral("p.jpg")); });
        EXPECT_EQ(error.kind(), Kind::Aborted);
        EXPECT_EQ(error.message(), QStringLiteral("Transfer aborted"));
        // DELE is answered by ServeCommands, so no part is reported as left.
        EXPECT_TRUE(error.partLeft().isEmpty()) << error.partLeft().toStdString();
        const QStringList received = server.received();
        EXPECT_EQ(received.mid(received.indexOf(QStringLiteral("STOR p.jpg"))),
                  (QStringList{QStringLiteral("STOR p.jpg"), QStringLiteral("ABOR"), QStringLiteral("DELE p.jpg")}));
    }
}

class AbortNearTheEnd : public ::testing::TestWithParam<Peer>
{
};

TEST_P(AbortNearTheEnd, AbortWhenEveryByteIsHandedOverLeavesNoPartialFile)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    // A slow uplink: what the client has handed over is still under way.
    std::unique_ptr<Daemon> server;
    if (GetParam() == Peer::Proftpd)
        server = std::make_unique<Proftpd>(work.path(), home, Account(), 2048);
    else
        server = std::make_unique<Pyftpdlib>(home, Account(), PyftpdlibOptions{QStringLiteral("elradfmw"), 2 << 20});
    const QByteArray big = pseudoRandomBytes(12 * 1024 * 1024);
    ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/big.jpg"), big));

    FtpClient client;
    client.settings.host = QStringLiteral("127.0.0.1:%1").arg(server->port());
    client.settings.userName = Account().user;
    client.settings.password = Account().password;
    client.connect();
    // The abort comes as the last bytes are handed over, while they are
    // still on their way.
    const FtpError error = caught([&] {
        // The progress callback aborts once the count equals the whole file.
        client.store(work.path() + QStringLiteral("/big.jpg"), QStringLiteral("big.jpg"), [&](qint64 n) {
            if (n == big.size())
                client.abort();
        });
    });
    EXPECT_EQ(error.kind(), Kind::Aborted) << error.message().toStdString();
    EXPECT_EQ(error.message(), QStringLiteral("Transfer aborted"));
    // On failure the size of what was left is shown.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/big.jpg")))
        << QFileInfo(home + QStringLiteral("/big.jpg")).size() << " bytes left";
}

INSTANTIATE_TEST_SUITE_P(Peers, AbortNearTheEnd, ::testing::Values(Peer::Proftpd, Peer::Pyftpdlib),
                         [](const auto &info) {
                             return std::string(info.param == Peer::Proftpd ? "proftpd" : "pyftpdlib");
                         });

// A server that moves a little now and then would hold the client for ever
// within every read time-out; a pace of 1 KB a second over one second (in
// place of a minute) breaks it off.
TEST(FtpFaults, TransfersThatMoveTooLittleAreBrokenOff)
{
    const QString tooSlow = QStringLiteral(
        "The transfer moved less than 1 KB a second for 1 second; it was broken off");
    // The 5-second read time-out is well above the one-second pace window, so in each case the
    // pace check, not the time-out, ends the transfer.
    const auto slowClient = [](int port) {
        auto client = std::make_unique<FtpClient>();
        client->settings.host = QStringLiteral("127.0.0.1:%1").arg(port);
        client->settings.readTimeoutMs = 5000;
        client->settings.minimumPace = {1024, 1000};
        return client;
    };
    {
        SCOPED_TRACE("a dripping listing");
        ScriptedServer server([](ScriptedSession &s) {
            GreetAndLogin(s);
            for (QString line = s.command(); !line.isEmpty(); line = s.command()) {
                if (line == QLatin1String("EPSV")) {
                    s.reply(s.openPassivePort());
                } else if (line.startsWith(QLatin1String("NLST"))) {
                    s.reply(QStringLiteral("150 here it comes"));
                    // 400 bytes in all is less than 1 KB in any second.
                    s.dripData(QByteArray(400, 'a'), 100);
                    s.reply(QStringLiteral("226 done"));
                } else {
                    s.reply(QStringLiteral("226 ok"));
                }
            }
        });
        auto client = slowClient(server.port());
        client->connect();
        const FtpError error = caught([&] { client->nameList(); });
        EXPECT_EQ(error.kind(), Kind::Timeout);
        EXPECT_EQ(error.message(), tooSlow);
    }
    {
        SCOPED_TRACE("a dripping reply");
        ScriptedServer server([](ScriptedSession &s) {
            // The greeting is 404 characters in all, again less than 1 KB.
            s.dripReply(QStringLiteral("220 ") + QString(400, QLatin1Char('w')), 100);
            s.waitForStop();
        });
        auto client = slowClient(server.port());
        const FtpError error = caught([&] { client->connect(); });
        EXPECT_EQ(error.kind(), Kind::Timeout);
        EXPECT_EQ(error.message(), tooSlow);
    }
    {
        SCOPED_TRACE("a server that takes a stored file too slowly");
        QTemporaryDir work;
        const QString home = work.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        Pyftpdlib server(home, Account(), PyftpdlibOptions{QStringLiteral("elradfmw"), 512});
        ASSERT_TRUE(writeBytes(work.path() + QStringLiteral("/big.jpg"), pseudoRandomBytes(16 * 1024 * 1024)));
        auto client = slowClient(server.port());
        client->settings.userName = Account().user;
        client->settings.password = Account().password;
        client->connect();
        const FtpError error = caught(
            [&] { client->store(work.path() + QStringLiteral("/big.jpg"), QStringLiteral("big.jpg")); });
        EXPECT_EQ(error.kind(), Kind::Timeout);
        EXPECT_EQ(error.message(), tooSlow);
        // The stored part that arrived is removed from the server as well.
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/big.jpg")));
    }
}

} // namespace
