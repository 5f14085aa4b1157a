#include "album/publish/unfinisheduploads.h"

#include "platform/fileio/atomicfile.h"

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

UnfinishedUploads::UnfinishedUploads(QString file, QString remoteFolder)
    : m_file(std::move(file)), m_folder(std::move(remoteFolder))
{
    if (const std::optional<QJsonObject> folders = readFolders(m_file))
        m_names = namesOf(*folders, m_folder);
    else
        m_unreadable = true;
}

QString UnfinishedUploads::FolderKey(const QString &user, const QString &host, const QString &folder)
{
    return user + QLatin1Char('@') + host.trimmed().toLower() + folder;
}

bool UnfinishedUploads::contains(const QString &name) const
{
    // A list that cannot be read cannot tell which photos were cut short: any may have been.
    return m_unreadable || m_names.contains(name, Qt::CaseInsensitive);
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
    m_names = namesOf(folders, m_folder);
    if (unfinished) {
        if (!contains(name))
            m_names << name;
    } else {
        m_names.removeIf([&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    }
    if (m_file.isEmpty())
        return;
    if (m_names.isEmpty())
        folders.remove(m_folder);
    else
        folders.insert(m_folder, QJsonArray::fromStringList(m_names));
    if (fileio::replaceFile(m_file, QJsonDocument(folders).toJson(), &m_error))
        m_error.clear();
}

} // namespace publish
