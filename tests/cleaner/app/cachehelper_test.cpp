// The cache cleaner's talk with its helper, against a stand-in helper (a shell script) that
// answers as the real one does, with stray lines and unreadable answers among them.
#include "cleaner/app/ieclearcache.h"
#include "tests/support/testfiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

namespace {

TEST(CacheHelperAnswers, AreMatchedToTheirUrlsAndOnlyRealDeletionsCount)
{
    if (QStandardPaths::findExecutable("sh").isEmpty())
        GTEST_SKIP() << "no sh";
    QTemporaryDir dir;
    const QByteArray deleted = "http://deleted/", unreadable = "http://unreadable/", locked = "http://locked/",
                     gone = "http://gone/";
    // URLs travel hex-encoded in both directions, so the script must match on the hex form and
    // answer with it.
    const auto hex = [](const QByteArray &url) { return url.toHex(); };
    // Each answer names its URL; the stand-in also says things nobody asked for.
    const QByteArray script = "while read -r command argument; do\n"
                              "  case \"$command $argument\" in\n"
                              "  'list ')\n"
                              "    echo 'fixme: a DLL talking'\n"
                              "    echo 'url "
                              + hex(deleted) + "'\n    echo 'url zz'\n    echo 'url " + hex(unreadable)
                              + "'\n    echo 'url " + hex(locked) + "'\n    echo 'url " + hex(gone)
                              + "'\n    echo end ;;\n"
                                "  'delete "
                              + hex(deleted) + "')\n    echo 'stray line'\n    echo '" + hex(deleted)
                              + " 0'\n    echo '" + hex(deleted)
                              + " 0' ;;\n" // once too often
                                "  'delete "
                              + hex(unreadable) + "') echo '" + hex(unreadable)
                              + " deleted' ;;\n"
                                "  'delete "
                              + hex(locked) + "') echo '" + hex(locked)
                              + " 5' ;;\n"
                                "  'delete "
                              + hex(gone) + "') echo '" + hex(gone)
                              + " 2' ;;\n"
                                "  esac\n"
                                "done\n";
    const QString helper = dir.path() + "/helper.sh";
    ASSERT_TRUE(testsupport::writeBytes(helper, script));

    // The third argument is sh, the interpreter this script needs, which is why the test checks
    // for sh first.
    UrlCache cache(helper, dir.path(), "sh");
    QString error;
    const auto urls = cache.urls(&error);
    ASSERT_TRUE(urls) << error.toStdString();
    // The chatter line and the "zz" line yield no URL, while the readable ones keep the helper's
    // order.
    EXPECT_EQ(*urls, QList<QByteArray>({deleted, unreadable, locked, gone}));

    // Answers line up with the requested URLs. The duplicate 0 and the stray line must not shift
    // the later answers, and the non-numeric "deleted" becomes an empty optional rather than an
    // error.
    const QList<std::optional<quint32>> answers = cache.deleteEntries(*urls, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(answers, QList<std::optional<quint32>>({0u, std::nullopt, 5u, 2u}));

    // The cookie path passed here does not exist in the temporary folder.
    const CacheReport report = GetCacheURLList(cache, dir.path() + "/DoNotDeleteCookie");
    EXPECT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    // Only the 0 answer counts as deleted. The 2 for the last URL is neither counted as deleted
    // nor listed as not deleted.
    EXPECT_EQ(report.deleted, 1) << "only what the cache said it deleted";
    EXPECT_EQ(report.notDeleted, QStringList({"http://unreadable/ (the cache helper's answer could not be read)",
                                              "http://locked/ (error 5)"}));
    // Two URLs were not deleted, so the report does not count as a success.
    EXPECT_FALSE(report.succeeded());
}

// The script reads one request, answers it, then exits with code 3 before the second request is
// answered.
TEST(CacheHelperAnswers, AHelperThatStopsLeavesTheRestUnanswered)
{
    QTemporaryDir dir;
    const QString helper = dir.path() + "/helper.sh";
    ASSERT_TRUE(
        testsupport::writeBytes(helper, "read -r line\necho '" + QByteArray("http://a/").toHex() + " 0'\nexit 3\n"));
    UrlCache cache(helper, dir.path(), "sh");
    QString error;
    const auto answers = cache.deleteEntries({"http://a/", "http://b/"}, &error);
    // The URL left unanswered gets no entry at all, so the list is shorter than the request list
    // rather than padded.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), 0u);
    // The error begins with the helper's exit code; whatever follows it is not checked.
    EXPECT_TRUE(error.startsWith("The cache helper stopped (exit code 3).")) << error.toStdString();
}

} // namespace
