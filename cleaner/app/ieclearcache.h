#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace app {

// The browser-cache cleaner: every entry of the prefix's WinINet URL cache is deleted except
// the cookies the keep list names. The cache is walked and cleared by Wine's own WinINet,
// through a small Windows helper program run under wine on the prefix.

// The cookie name of an entry whose URL holds "Cookie:" ("Cookie:me@keep.example.org/" gives
// "me@keep"): the URL without its first 7 and its last character, cut before its first ".".
// Empty for every other URL.
QString cookieName(const QString &url);

// The items of the keep list: separated by line breaks or commas, blanks at their ends
// dropped, an item in double quotes taken without them (commas inside it kept).
QStringList keepListItems(const QString &text);

// A keep-list item's key: for a cookie file path, its name without the last 7 characters
// ("C:\...\me@keep[1].txt" gives "me@keep"); otherwise the item itself.
QString keepListKey(const QString &item);

// True when the entry is a cookie that one of the keys names (ignoring letter case).
bool keepsEntry(const QString &url, const QStringList &keys);

// The helper program under wine on one prefix, started at the first request and kept running
// for the next ones (one Wine start for a whole walk). Each request waits for its answer,
// letting pending window messages through meanwhile; an answer is taken only from a line that
// names what was asked, so a stray line of output is passed over.
class UrlCache
{
public:
    // launcher runs the helper ("wine"; tests run a stand-in of their own).
    UrlCache(QString helperPath, QString prefixDir, QString launcher = QStringLiteral("wine"));
    virtual ~UrlCache();

    // The source URLs of every entry, as the cache keeps them (narrow bytes); nothing, with
    // the reason in *error, when the cache could not be read whole.
    virtual std::optional<QList<QByteArray>> urls(QString *error);
    // Deletes the entries; for each URL, in order, the error number the helper gave for it (0:
    // deleted), or nothing when its answer could not be read. Fewer answers than URLs when the
    // helper stopped, with the reason in *error.
    virtual QList<std::optional<quint32>> deleteEntries(const QList<QByteArray> &urls, QString *error);
    // Ends the helper (the next request starts it again), so Wine stops running on the prefix.
    void finish();

private:
    bool start(QString *error);
    // Sends one request line and collects the answer's lines up to the one isLast accepts.
    bool ask(const QByteArray &request, const std::function<bool(const QByteArray &)> &isLast,
             QList<QByteArray> *answer, QString *error);
    QString stopped();

    QString m_helperPath;
    QString m_prefixDir;
    QString m_launcher;
    std::unique_ptr<QProcess> m_helper;
    QByteArray m_unread;
};

struct CacheReport
{
    QString failure; // the walk could not be done; nothing or not everything was deleted
    int deleted = 0; // only those the cache said it deleted
    int kept = 0;
    QStringList notDeleted; // entries that stay against the user's wish, with the reason

    bool succeeded() const { return failure.isEmpty() && notDeleted.isEmpty(); }
    QString message() const;
};

// GetCacheURLList: deletes every entry that the keep list at keepListPath (optional) does not
// keep, then ends the helper.
CacheReport GetCacheURLList(UrlCache &cache, const QString &keepListPath);

} // namespace app
