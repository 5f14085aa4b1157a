#pragma once

#include <QString>
#include <QStringList>

class QJsonObject;

namespace publish {

// The list's file in the program folder.
inline constexpr char UnfinishedUploadsFile[] = "unfinished-uploads.json";

// The photos whose transfer into one remote folder began and was not
// confirmed whole by the server: a part of one may lie there (a cancel whose
// delete never reached the server, a crash, a server that died). A photo the
// server lists but whose size it will not tell is skipped only when it is not
// one of these. The list lives in a small file, so it outlives the run, and is
// kept per remote folder (user, host and folder): the part lies there,
// whichever album sent it.
class UnfinishedUploads
{
public:
    // file: the list's file (JSON, written atomically); empty keeps the list
    // in memory only. folderKeys: the keys of the folder, each spelling of
    // the server it was reached by (its name, its address); every one is
    // kept. formerKeys: keys an earlier version wrote for it, read and then
    // taken over by folderKeys.
    UnfinishedUploads(QString file, QStringList folderKeys, QStringList formerKeys = {});

    // The key of a remote folder: "user@host:port/folder", the host in lower
    // case and the port always written, so "Example.org" and
    // "example.org:21" are one server.
    static QString FolderKey(const QString &user, const QString &host, const QString &folder);
    // The key as it was written before: "user@host/folder", the host as
    // typed but in lower case.
    static QString FormerFolderKey(const QString &user, const QString &host, const QString &folder);

    // Also true for every name when the list's file cannot be read.
    bool contains(const QString &name) const;
    // Marks name before its transfer starts, so a crash leaves the mark.
    void begin(const QString &name);
    // The server confirmed that the whole file arrived.
    void end(const QString &name);
    // Why the file could not be written the last time (also because it could not be read, when it
    // is left as it is), or empty.
    QString error() const { return m_error; }

private:
    void change(const QString &name, bool unfinished);

    QStringList namesIn(const QJsonObject &folders) const;

    QString m_file;
    QStringList m_keys;
    QStringList m_formerKeys;
    QStringList m_names;
    QString m_error;
    bool m_unreadable = false;
};

} // namespace publish
