/*
 * Cleans a Wine prefix's URL cache through a helper process that answers one request line at a
 * time. clearCache first reads the keep list and turns each item into a key. It then asks UrlCache
 * for every URL, keeps the cookies a key names, and asks for the rest to be deleted. The helper's
 * numeric answers are sorted into a CacheReport. UrlCache starts the helper on the first request,
 * reuses it after that, and buffers partial output in m_unread between requests. GetCacheURLList
 * always ends the helper afterwards.
 */
#include "cleaner/app/ieclearcache.h"

#include "platform/fileio/windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// The milliseconds of silence after which ask gives up on the helper, and finish stops waiting for
// it to end.
constexpr int kHelperIdleTimeoutMs = 120000;
// The longest URL the helper takes in one request line.
constexpr qsizetype kHelperMaxUrlBytes = 65536;
constexpr quint32 kErrorFileNotFound = 2;
constexpr quint32 kErrorInvalidParameter = 87;

// Only an even-length run of hex digits passes, so fromHex never sees a half byte.
bool isHex(const QByteArray &text)
{
    return !text.isEmpty() && text.size() % 2 == 0
           && std::all_of(text.cbegin(), text.cend(), [](char c) { return std::isxdigit(uchar(c)); });
}

// The decimal number of an answer; nothing for any other text.
std::optional<quint32> answerNumber(const QByteArray &text)
{
    // A sign, a blank or empty text gives nothing; toUInt then rejects anything above 32 bits.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const quint32 number = text.toUInt(&ok);
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

QString urlText(const QByteArray &bytes)
{
    return fileio::fromWindows1252(bytes);
}

} // namespace

QString cookieName(const QString &url)
{
    // A URL of exactly 8 characters passes this check but yields an empty name, which keepsEntry
    // treats as no cookie.
    if (!url.contains(QLatin1String("Cookie:")) || url.size() < 8)
        return QString();
    QString name = url.mid(7, url.size() - 8);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QStringList keepListItems(const QString &text)
{
    QStringList items;
    QString item;
    // wasQuoted marks the current item as quoted: it is not trimmed, text after its closing quote
    // is dropped, and it is kept even when empty.
    bool quoted = false, wasQuoted = false;
    const auto finish = [&] {
        const QString trimmed = wasQuoted ? item : item.trimmed();
        if (!trimmed.isEmpty() || wasQuoted)
            items.append(trimmed);
        item.clear();
        wasQuoted = false;
    };
    // A quote opens an item only when nothing but blanks precedes it. Example: the text  "a,b" x,
    // c  gives "a,b" and "c", because the comma inside the quotes stays and the x after the
    // closing quote is dropped.
    for (const QChar c : text) {
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                item += c;
        } else if (c == QLatin1Char('"') && item.trimmed().isEmpty()) {
            item.clear();
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A CR LF pair ends an item twice; the empty second item is dropped.
            finish();
        } else if (!wasQuoted) {
            item += c;
        }
    }
    finish();
    return items;
}

QString keepListKey(const QString &item)
{
    const qsizetype slash = item.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return item;
    const QString file = item.mid(slash + 1);
    // Example: "C:\x\ab[1].txt" gives the 9-character "ab[1].txt", chopped to "ab". A name of 7
    // characters or fewer gives an empty key, which never matches.
    return file.size() > 7 ? file.chopped(7) : QString();
}

bool keepsEntry(const QString &url, const QStringList &keys)
{
    const QString name = cookieName(url);
    if (name.isEmpty())
        return false;
    for (const QString &key : keys)
        if (!key.isEmpty() && key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

UrlCache::UrlCache(QString helperPath, QString prefixDir, QString launcher)
    : m_helperPath(std::move(helperPath)), m_prefixDir(std::move(prefixDir)), m_launcher(std::move(launcher))
{
}

UrlCache::~UrlCache()
{
    finish();
}

void UrlCache::finish()
{
    if (!m_helper)
        return;
    m_helper->closeWriteChannel(); // the helper ends at the end of its input
    // The helper ends on its own once its input closes. It is killed only after the idle limit
    // passes.
    if (!m_helper->waitForFinished(kHelperIdleTimeoutMs)) {
        m_helper->kill();
        m_helper->waitForFinished();
    }
    m_helper.reset();
}

bool UrlCache::start(QString *error)
{
    // A helper still running is reused. One that has stopped is replaced.
    if (m_helper && m_helper->state() == QProcess::Running)
        return true;
    if (!QFileInfo(m_helperPath).isFile()) {
        *error = QStringLiteral("The cache helper %1 is missing; it is built when the MinGW-w64 cross compiler "
                                "is installed.")
                     .arg(m_helperPath);
        return false;
    }
    m_helper = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // WINEPREFIX points Wine at the prefix being cleaned. WINEDEBUG=-all keeps Wine's debug
    // messages out of the error text that stopped() shows.
    environment.insert(QStringLiteral("WINEPREFIX"), m_prefixDir);
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    m_helper->setProcessEnvironment(environment);
    m_helper->start(m_launcher, {m_helperPath, QStringLiteral("serve")});
    if (!m_helper->waitForStarted()) {
        *error = QStringLiteral("Wine could not be started: %1").arg(m_helper->errorString());
        m_helper.reset();
        return false;
    }
    // Bytes left over from an earlier helper must not be read as this one's answers.
    m_unread.clear();
    return true;
}

QString UrlCache::stopped()
{
    const QString said = QString::fromLocal8Bit(m_helper->readAllStandardError()).trimmed();
    return QStringLiteral("The cache helper stopped (exit code %1). %2").arg(m_helper->exitCode()).arg(said).trimmed();
}

bool UrlCache::ask(const QByteArray &request, const std::function<bool(const QByteArray &)> &isLast,
                   QList<QByteArray> *answer, QString *error)
{
    if (!start(error))
        return false;
    m_helper->write(request + '\n');
    int idle = 0;
    for (;;) {
        qsizetype end;
        // A partial line waits in m_unread for its newline, even across requests. Every line is
        // added to answer, so on success the accepted line is the last one.
        while ((end = m_unread.indexOf('\n')) >= 0) {
            const QByteArray line = m_unread.left(end).trimmed();
            m_unread.remove(0, end + 1);
            answer->append(line);
            if (isLast(line))
                return true;
        }
        // The helper counts as stopped only once nothing it wrote is left to read.
        if (m_helper->state() != QProcess::Running && m_helper->bytesAvailable() == 0) {
            *error = stopped();
            return false;
        }
        if (idle > kHelperIdleTimeoutMs) {
            m_helper->kill();
            m_helper->waitForFinished();
            *error = QStringLiteral("The cache helper did not answer.");
            return false;
        }
        // Silence is counted in 50 ms steps and reset whenever output arrives.
        if (m_helper->waitForReadyRead(50) || m_helper->bytesAvailable() > 0)
            idle = 0;
        else
            idle += 50;
        m_unread += m_helper->readAllStandardOutput();
        QCoreApplication::processEvents();
    }
}

std::optional<QList<QByteArray>> UrlCache::urls(QString *error)
{
    QList<QByteArray> lines;
    const auto isLast = [](const QByteArray &line) { return line == "end" || line.startsWith("error "); };
    if (!ask("list", isLast, &lines, error))
        return std::nullopt;
    // The last line is the terminator that isLast accepted. An error line carries the helper's
    // code after its six-character prefix.
    if (lines.last().startsWith("error ")) {
        *error =
            QStringLiteral("The cache could not be read (error %1).").arg(QString::fromLatin1(lines.last().mid(6)));
        return std::nullopt;
    }
    lines.removeLast();
    QList<QByteArray> found;
    for (const QByteArray &line : lines)
        if (line.startsWith("url ") && isHex(line.mid(4)))
            found.append(QByteArray::fromHex(line.mid(4)));
    return found;
}

QList<std::optional<quint32>> UrlCache::deleteEntries(const QList<QByteArray> &urls, QString *error)
{
    QList<std::optional<quint32>> results;
    for (const QByteArray &url : urls) {
        if (url.size() > kHelperMaxUrlBytes) {
            results.append(kErrorInvalidParameter); // the helper could not take it in one line
            continue;
        }
        // Hex lets any byte fit on one line. Example: the bytes 0x61 0x62 are sent as "delete
        // 6162", and the answer "6162 0" gives 0.
        const QByteArray hex = url.toHex();
        const QByteArray named = hex + ' ';
        QList<QByteArray> answer;
        if (!ask(
                "delete " + hex, [&](const QByteArray &line) { return line.startsWith(named); }, &answer, error))
            break;
        results.append(answerNumber(answer.last().mid(named.size())));
    }
    return results;
}

QString CacheReport::message() const
{
    if (succeeded())
        return QStringLiteral("All Cache Files have been cleared sucessfully.");
    QString text = QStringLiteral("The cache was not cleared completely.");
    if (deleted > 0)
        text += deleted == 1 ? QStringLiteral(" 1 entry was deleted.")
                             : QStringLiteral(" %1 entries were deleted.").arg(deleted);
    if (!failure.isEmpty())
        text += QStringLiteral("\r\n\r\n") + failure;
    if (!notDeleted.isEmpty())
        text += QStringLiteral("\r\n\r\nNot deleted:\r\n") + notDeleted.join(QStringLiteral("\r\n"));
    return text;
}

namespace {

CacheReport clearCache(UrlCache &cache, const QString &keepListPath)
{
    CacheReport report;
    QStringList keys;
    QFile keepList(keepListPath);
    // Without a keep list there are no keys, so every entry is deleted.
    if (keepList.exists()) {
        if (!keepList.open(QIODevice::ReadOnly)) {
            // Deleting cookies the user wants kept cannot be undone: stop instead.
            report.failure =
                QStringLiteral("The keep list %1 could not be read: %2").arg(keepListPath, keepList.errorString());
            return report;
        }
        for (const QString &item : keepListItems(fileio::decodeUtf8OrWindows1252(keepList.readAll()))) {
            keys.append(keepListKey(item));
            QCoreApplication::processEvents();
        }
    }

    const std::optional<QList<QByteArray>> urls = cache.urls(&report.failure);
    if (!urls)
        return report;
    QList<QByteArray> doomed;
    for (const QByteArray &url : *urls) {
        if (keepsEntry(urlText(url), keys))
            ++report.kept;
        else
            doomed.append(url);
    }
    if (doomed.isEmpty())
        return report;
    const QList<std::optional<quint32>> results = cache.deleteEntries(doomed, &report.failure);
    // results[i] belongs to doomed[i], since results only stops early. Entries past its end are
    // neither counted nor listed; their reason is already in report.failure.
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (!results[i])
            report.notDeleted
                << QStringLiteral("%1 (the cache helper's answer could not be read)").arg(urlText(doomed[i]));
        else if (*results[i] == 0)
            ++report.deleted;
        else if (*results[i] != kErrorFileNotFound) // gone already: not there, as asked, though not by us
            report.notDeleted << QStringLiteral("%1 (error %2)").arg(urlText(doomed[i])).arg(*results[i]);
    }
    return report;
}

} // namespace

CacheReport GetCacheURLList(UrlCache &cache, const QString &keepListPath)
{
    const CacheReport report = clearCache(cache, keepListPath);
    // Runs whatever clearCache returned, so Wine stops running on the prefix.
    cache.finish();
    return report;
}

} // namespace app
