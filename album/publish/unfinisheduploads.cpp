#include "album/publish/unfinisheduploads.h"

#include "platform/fileio/atomicfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace publish {

namespace {

// The list holds a few names per folder; a file far larger is not ours.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// Every folder's names; an unreadable file reads as an empty list.
QJsonObject readFolders(const QString &file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize)
        return {};
    return QJsonDocument::fromJson(f.read(MaxFileSize)).object();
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
    : m_file(std::move(file)), m_folder(std::move(remoteFolder)), m_names(namesOf(readFolders(m_file), m_folder))
{
}

QString UnfinishedUploads::FolderKey(const QString &user, const QString &host, const QString &folder)
{
    return user + QLatin1Char('@') + host.trimmed().toLower() + folder;
}

bool UnfinishedUploads::contains(const QString &name) const
{
    return m_names.contains(name, Qt::CaseInsensitive);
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
    if (contains(name) == unfinished)
        return;
    // Read again: another folder's names may have changed meanwhile.
    QJsonObject folders = readFolders(m_file);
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
