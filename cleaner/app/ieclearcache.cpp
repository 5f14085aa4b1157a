#include "cleaner/app/ieclearcache.h"

#include "platform/fileio/windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kHelperTimeoutMs = 300000;

QString urlText(const QByteArray &bytes)
{
    return fileio::fromWindows1252(bytes);
}

} // namespace

QString cookieName(const QString &url)
{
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
    bool quoted = false, wasQuoted = false;
    const auto finish = [&] {
        const QString trimmed = wasQuoted ? item : item.trimmed();
        if (!trimmed.isEmpty() || wasQuoted)
            items.append(trimmed);
        item.clear();
        wasQuoted = false;
    };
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

UrlCache::UrlCache(QString helperPath, QString prefixDir)
    : m_helperPath(std::move(helperPath)), m_prefixDir(std::move(prefixDir))
{
}

UrlCache::~UrlCache() = default;

bool UrlCache::run(const QString &mode, const QByteArray &input, QByteArray *output, QString *error)
{
    if (!QFileInfo(m_helperPath).isFile()) {
        *error = QStringLiteral("The cache helper %1 is missing; it is built when the MinGW-w64 cross compiler "
                                "is installed.")
                     .arg(m_helperPath);
        return false;
    }
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), m_prefixDir);
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral("wine"), {m_helperPath, mode});
    if (!helper.waitForStarted()) {
        *error = QStringLiteral("Wine could not be started: %1").arg(helper.errorString());
        return false;
    }
    helper.write(input);
    helper.closeWriteChannel();
    QByteArray out;
    for (int waited = 0; helper.state() != QProcess::NotRunning; waited += 50) {
        if (waited > kHelperTimeoutMs) {
            helper.kill();
            helper.waitForFinished();
            *error = QStringLiteral("The cache helper did not finish.");
            return false;
        }
        helper.waitForFinished(50);
        out += helper.readAllStandardOutput();
        QCoreApplication::processEvents();
    }
    out += helper.readAllStandardOutput();
    *output = out;
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(helper.readAllStandardError()).trimmed();
        *error = QStringLiteral("The cache helper failed (exit code %1). %2").arg(helper.exitCode()).arg(said);
        return false;
    }
    return true;
}

std::optional<QList<QByteArray>> UrlCache::urls(QString *error)
{
    QByteArray output;
    if (!run(QStringLiteral("list"), QByteArray(), &output, error))
        return std::nullopt;
    QList<QByteArray> lines = output.split('\n');
    QList<QByteArray> found;
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "end")
            return found;
        if (!trimmed.isEmpty())
            found.append(QByteArray::fromHex(trimmed));
    }
    *error = QStringLiteral("The cache helper's list ended early.");
    return std::nullopt;
}

QList<quint32> UrlCache::deleteEntries(const QList<QByteArray> &urls, QString *error)
{
    QByteArray input;
    for (const QByteArray &url : urls)
        input += url.toHex() + '\n';
    QByteArray output;
    QList<quint32> results;
    const bool ran = run(QStringLiteral("delete"), input, &output, error);
    for (const QByteArray &line : output.split('\n'))
        if (!line.trimmed().isEmpty())
            results.append(line.trimmed().toUInt());
    if (ran && results.size() != urls.size())
        *error = QStringLiteral("The cache helper answered for %1 of %2 entries.").arg(results.size()).arg(urls.size());
    return results;
}

QString CacheReport::message() const
{
    if (succeeded())
        return QStringLiteral("All Cache Files have been cleared sucessfully.");
    QString text = QStringLiteral("The cache was not cleared completely.");
    if (deleted > 0)
        text += QStringLiteral(" %1 entries were deleted.").arg(deleted);
    if (!failure.isEmpty())
        text += QStringLiteral("\r\n\r\n") + failure;
    if (!notDeleted.isEmpty())
        text += QStringLiteral("\r\n\r\nNot deleted:\r\n") + notDeleted.join(QStringLiteral("\r\n"));
    return text;
}

CacheReport GetCacheURLList(UrlCache &cache, const QString &keepListPath)
{
    CacheReport report;
    QStringList keys;
    QFile keepList(keepListPath);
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
    const QList<quint32> results = cache.deleteEntries(doomed, &report.failure);
    for (qsizetype i = 0; i < results.size(); ++i) {
        // An entry that is already gone is not there any more: that is what was asked.
        if (results[i] == 0 || results[i] == 2)
            ++report.deleted;
        else
            report.notDeleted << QStringLiteral("%1 (error %2)").arg(urlText(doomed[i])).arg(results[i]);
    }
    return report;
}
