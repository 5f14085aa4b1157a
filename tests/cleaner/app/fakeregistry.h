/*
 * An in-memory registry with two layers. `saved` and `keys` are the committed state. `m_pending`
 * and `m_pendingKeys` hold edits not yet saved. `put` and `removeKey` change the committed layer
 * directly and then copy it over the pending one, so they also throw away unsaved edits.
 * `setValue` and `deleteValue` touch only the pending layer. `saveWith` copies pending into
 * committed unless `failSave` is set, and `discardChanges` copies committed back over pending.
 * Every key path and value name is lower-cased on the way in, so lookups ignore case. `generation`
 * alone decides what `changedSince` reports.
 */
#pragma once

#include "cleaner/app/registrychanges.h"

#include <QMap>
#include <QSet>

// An in-memory registry: committed values, pending edits, and switches to refuse writes
// or make the save fail.
class FakeRegistry : public app::RegistryChanges
{
public:
    using Address = std::tuple<qint32, QString, QString>; // root, key path, value name (lower case)

    // What the last successful `saveWith` committed, plus whatever `put` and `removeKey` wrote
    // directly; tests check the outcome of a repair or restore here.
    QMap<Address, app::OriginalValue> saved;
    QSet<std::pair<qint32, QString>> keys; // existing keys (lower case)
    // Handed back unchanged by `writeRefusal`.
    QString refusal;
    bool failSave = false;
    // Counts every `saveWith` call, including those that fail through `failSave` or a file error.
    int saves = 0;

    void put(qint32 root, const QString &path, const QString &name, quint32 type, const QByteArray &data)
    {
        keys.insert({root, path.toLower()});
        saved[{root, path.toLower(), name.toLower()}] = {true, type, data};
        // Resetting the pending layer here discards any unsaved edit, so a test should call `put`
        // only before the code under test starts its changes.
        m_pending = saved;
        m_pendingKeys = keys;
    }

    QString writeRefusal() const override { return refusal; }

    // Raised by a test: a hive file written by another program.
    quint64 generation = 1;
    // Counts calls to `readAfresh`, which always reports success and re-reads nothing.
    int freshReads = 0;
    app::RegistryRead currentRead() const override { return {generation}; }
    QStringList changedSince(const app::RegistryRead &read) const override
    {
        // A read taken at any other generation reports one fixed hive path as changed. For
        // example, a read taken at generation 1 after a test raises it to 2 yields the single
        // entry /prefix/user.reg.
        return read == currentRead() ? QStringList() : QStringList{QStringLiteral("/prefix/user.reg")};
    }
    bool readAfresh(QString *) override
    {
        ++freshReads;
        return true;
    }

    app::OriginalValue value(qint32 root, const QString &path, const QString &name) override
    {
        // Reads the pending layer, so an edit shows here before it is saved; an absent value comes
        // back as a default-built `OriginalValue`.
        return m_pending.value({root, path.toLower(), name.toLower()}, app::OriginalValue{});
    }
    bool keyExists(qint32 root, const QString &path) override { return m_pendingKeys.contains({root, path.toLower()}); }
    // HKEY_CLASSES_ROOT is the machine's Software\Classes.
    QString keyPlace(qint32 root, const QString &path) override
    {
        // With this mapping a key under this root and the same key reached through the machine
        // root's Software\Classes give the same place string.
        if (quint32(root) == 0x80000000u)
            return QStringLiteral("-2147483646:software\\classes\\") + path.toLower();
        return QString::number(root) + QLatin1Char(':') + path.toLower();
    }
    // A key removed with its values, as an uninstaller does.
    void removeKey(qint32 root, const QString &path)
    {
        // `erase` returns the iterator after the removed entry, so the loop only advances by hand
        // when it keeps an entry.
        for (auto it = saved.begin(); it != saved.end();)
            it = std::get<0>(it.key()) == root && std::get<1>(it.key()) == path.toLower() ? saved.erase(it) : ++it;
        keys.remove({root, path.toLower()});
        m_pending = saved;
        m_pendingKeys = keys;
    }
    bool deleteValue(qint32 root, const QString &path, const QString &name) override
    {
        // Removes the value from the pending layer only; a missing value or missing key still
        // returns true.
        m_pending.remove({root, path.toLower(), name.toLower()});
        return true;
    }
    bool setValue(qint32 root, const QString &path, const QString &name, quint32 type, const QByteArray &data,
                  bool createKey) override
    {
        const std::pair<qint32, QString> key{root, path.toLower()};
        // On a missing key without `createKey`, the call writes nothing yet still reports success.
        if (!m_pendingKeys.contains(key)) {
            if (!createKey)
                return true;
            m_pendingKeys.insert(key);
        }
        m_pending[{root, path.toLower(), name.toLower()}] = {true, type, data};
        return true;
    }
    Saved saveWith(const QList<fileio::NewContent> &first, QString *error) override
    {
        ++saves;
        // A failed save leaves both layers as they were, so the pending edits survive for a later
        // save or discard.
        if (failSave) {
            *error = QStringLiteral("disk full");
            return Saved::None;
        }
        // The given files are written before the registry commits; if one fails, `saved` stays
        // untouched, though files written earlier in the list remain.
        for (const fileio::NewContent &file : first)
            if (!fileio::replaceFile(file.path, file.data, error))
                return Saved::None;
        // Only now do pending edits become visible in `saved`.
        saved = m_pending;
        keys = m_pendingKeys;
        return Saved::All;
    }
    void discardChanges() override
    {
        // Drops every edit made through `setValue` and `deleteValue` since the last save or `put`.
        m_pending = saved;
        m_pendingKeys = keys;
    }

private:
    QMap<Address, app::OriginalValue> m_pending;
    QSet<std::pair<qint32, QString>> m_pendingKeys;
};
