#include "album/publish/unfinisheduploads.h"

#include "platform/fileio/atomicfile.h"
#include "platform/ftp/ftperror.h"
#include "platform/ftp/ftpreply.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace publish {

namespace {

// The list holds a few names per folder; a file far larger is not ours.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// Every folder's names: none when there is no file yet, nothing at all when the file cannot be
// read or is not such a list.
std::optional<QJsonObject> readFolders(const QString &file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QJsonObject();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(f.read(MaxFileSize + 1));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QStringList namesOf(const QJsonObject &folders, const QString &folder)
{
    QStringList names;
    for (const QJsonValue &name : folders.value(folder).toArray())
        if (name.isString())
            names << name.toString();
    return names;
}

} // namespace

UnfinishedUploads::UnfinishedUploads(QString file, QStringList folderKeys, QStringList formerKeys)
    : m_file(std::move(file)), m_keys(std::move(folderKeys)), m_formerKeys(std::move(formerKeys))
{
    m_keys.removeDuplicates();
    m_formerKeys.removeIf([this](const QString &key) { return m_keys.contains(key); });
    if (const std::optional<QJsonObject> folders = readFolders(m_file))
        m_names = namesIn(*folders);
    else
        m_unreadable = true;
}

QString UnfinishedUploads::FolderKey(const QString &user, const QString &host, const QString &folder)
{
    try {
        ftp::HostPort server = ftp::ParseHostPort(host);
        server.host = server.host.toLower();
        return user + QLatin1Char('@') + ftp::HostPortText(server, true) + folder;
    } catch (const ftp::FtpError &) {
        // No connection is made to such a host; any key will do.
        return FormerFolderKey(user, host, folder);
    }
}

QString UnfinishedUploads::FormerFolderKey(const QString &user, const QString &host, const QString &folder)
{
    return user + QLatin1Char('@') + host.trimmed().toLower() + folder;
}

QStringList UnfinishedUploads::namesIn(const QJsonObject &folders) const
{
    QStringList names;
    for (const QStringList *keys : {&m_keys, &m_formerKeys})
        for (const QString &key : *keys)
            names << namesOf(folders, key);
    names.removeDuplicates();
    return names;
}

bool UnfinishedUploads::contains(const QString &name) const
{
    // A list that cannot be read cannot tell which photos were cut short: any may have been.
    // Names are compared exactly, as a server that tells case apart does.
    return m_unreadable || m_names.contains(name);
}

void UnfinishedUploads::begin(const QString &name)
{
    change(name, true);
}

void UnfinishedUploads::end(const QString &name)
{
    change(name, false);
}

void UnfinishedUploads::change(const QString &name, bool unfinished)
{
    if (!m_unreadable && contains(name) == unfinished)
        return;
    // Read again: another folder's names may have changed meanwhile. A file that cannot be read
    // is left as it is, with every other folder's names in it.
    std::optional<QJsonObject> read = readFolders(m_file);
    if (!read) {
        m_unreadable = true;
        m_error = QStringLiteral("%1 cannot be read; it is left as it is").arg(m_file);
        return;
    }
    QJsonObject &folders = *read;
    m_unreadable = false;
    m_names = namesIn(folders);
    if (unfinished) {
        if (!contains(name))
            m_names << name;
    } else {
        m_names.removeAll(name);
    }
    if (m_file.isEmpty())
        return;
    for (const QString &key : std::as_const(m_formerKeys))
        folders.remove(key);
    for (const QString &key : std::as_const(m_keys)) {
        if (m_names.isEmpty())
            folders.remove(key);
        else
            folders.insert(key, QJsonArray::fromStringList(m_names));
    }
    if (fileio::replaceFile(m_file, QJsonDocument(folders).toJson(), &m_error))
        m_error.clear();
}

} // namespace publish
