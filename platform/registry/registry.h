#pragma once

#include "platform/fileio/atomicfile.h"
#include "platform/registry/hivefile.h"
#include "platform/registry/regvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace registry {

// The predefined root keys, numbered as their handles are.
enum class RegRoot : quint32 {
    ClassesRoot = 0x80000000,
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
    Users = 0x80000003,
};
inline constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;

// The root's name as the registry writes it, such as "HKEY_LOCAL_MACHINE".
QString regRootName(RegRoot root);

// Results of the changing calls, with the registry's own error numbers.
enum class RegResult : int {
    Success = 0,
    FileNotFound = 2, // no such key or value
    AccessDenied = 5, // the hive may not be written now (see Registry::errorString())
    WriteFault = 29,  // the hive file could not be written
    InvalidParameter = 87,
};

// A registry made of hive files in Wine's text format.
//
// Either a Wine prefix (openPrefix: HKEY_LOCAL_MACHINE is system.reg, HKEY_CURRENT_USER is
// user.reg, HKEY_CLASSES_ROOT the merged view of both Software\Classes keys, the user's
// first), or one hive file of a program's own under one root (openHiveFile).
//
// Key paths are the components below the root joined by "\" (a leading "\" is allowed);
// names match without regard to letter case. Link keys are followed. Every change is
// written to its file at once (atomically) unless write-through is turned off, and is
// refused while a wineserver runs on the prefix, because the hive files are stale then
// and the server would overwrite them when it stops.
class Registry
{
public:
    Registry();
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Reads system.reg and user.reg of the prefix. False (with errorString()) when the
    // folder holds no system.reg: it is not a Wine prefix, and nothing is read or written.
    bool openPrefix(const QString &prefixDir);
    // Reads one hive file as `root`; a missing file is created by the first change.
    // HKEY_CLASSES_ROOT then shows the file's Software\Classes when `root` is
    // HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
    bool openHiveFile(const QString &file, RegRoot root = RegRoot::LocalMachine);
    // Reads every hive file again, dropping changes not yet written.
    bool reload();
    // Reads again each hive file that changed on disk since it was read or saved, so what is
    // looked at next is what the files hold now; a hive with changes not yet written is kept.
    // False, with errorString(), when a file cannot be read, or when a prefix's hive file that
    // was read is gone (the hive keeps what it held, and stays changed on disk).
    bool reloadChanged();
    // Names the file contents the hives' contents come from, one number per hive
    // (HiveFile::readStamp()): equal stamps mean no other content was read or saved in between.
    QList<quint64> readStamp() const;
    // The hive files whose content is no longer the read `stamp` names, or whose file changed on
    // disk since it was read.
    QStringList changedSince(const QList<quint64> &stamp) const;

    QString prefixDir() const { return m_prefixDir; }
    // The problem of the last call that failed, in words for the user.
    QString errorString() const { return m_error; }
    // Lines of the hive files that could not be read (they are kept as they stand).
    QList<HiveWarning> warnings() const;
    // False, with the reason in `why`, while changes would be refused: a wineserver runs
    // on the prefix, or a hive file could not be read or is not in Wine's format.
    bool canWrite(QString *why = nullptr) const;

    bool keyExists(RegRoot root, const QString &path) const;
    QStringList subKeyNames(RegRoot root, const QString &path) const;
    QList<RegValue> values(RegRoot root, const QString &path) const;
    std::optional<RegValue> queryValue(RegRoot root, const QString &path, const QString &name) const;
    std::optional<QString> className(RegRoot root, const QString &path) const;

    // The keys a path leads to once links are followed, one per hive the root's view is made
    // of (null where that hive lacks the key). Two paths that lead to the same key have the
    // same identity. Empty when the key does not exist.
    using KeyIdentity = std::vector<const HiveFile::Key *>;
    KeyIdentity keyIdentity(RegRoot root, const QString &path) const;
    // Where the key's values are read and written, or where the key would be made: its hive
    // file and its path there once links are followed, in capitals. Paths that reach one key
    // (HKEY_CLASSES_ROOT\CLSID and HKEY_LOCAL_MACHINE\Software\Classes\CLSID, say) give the same
    // place. Empty when the root has no hive.
    QString keyPlace(RegRoot root, const QString &path) const;

    // Creates the key and its missing parents (an existing key is left as it is).
    RegResult createKey(RegRoot root, const QString &path);
    // Writes one value into an existing key.
    RegResult setValue(RegRoot root, const QString &path, const RegValue &value);
    // Creates the key when it is missing, then writes the value.
    RegResult createKeyAndSetValue(RegRoot root, const QString &path, const RegValue &value);
    // An empty name deletes the key's unnamed value.
    RegResult deleteValue(RegRoot root, const QString &path, const QString &name);
    // Deletes the key with all its subkeys. A link key is deleted itself, not its target.
    RegResult deleteKey(RegRoot root, const QString &path);

    // With write-through off, changes stay in memory until flush(), which writes every changed
    // hive file or none: when one cannot be replaced, those replaced before it get their old
    // content back. A hive still isModified() afterwards was not saved. Files in first (a record
    // of what the change is) are replaced in the same set, before the hive files, so none of
    // them holds its new content unless the others are on their way; they are written even
    // when no hive changed.
    void setWriteThrough(bool on) { m_writeThrough = on; }
    bool writeThrough() const { return m_writeThrough; }
    RegResult flush(const QList<fileio::NewContent> &first = {});

    // The hive files, for tests and tools: system.reg then user.reg, or the one file.
    std::vector<HiveFile *> hives() const;

private:
    struct Base;
    struct Location
    {
        HiveFile *hive = nullptr;
        HiveFile::Key *key = nullptr;
    };

    // An existing key and the names below it that do not exist yet.
    struct Place
    {
        HiveFile *hive = nullptr;
        HiveFile::Key *key = nullptr;
        QStringList missing;
    };

    std::vector<Base> basesOf(RegRoot root) const;
    std::optional<Place> placeFor(RegRoot root, const QString &path) const;
    std::optional<Location> resolve(HiveFile *hive, QStringList path, bool followLast) const;
    std::optional<Location> find(RegRoot root, const QString &path, bool followLast = true) const;
    std::optional<Location> create(RegRoot root, const QString &path);
    HiveFile *hiveForLink(const QString &target, QStringList *rest) const;
    bool readAgain(HiveFile &hive);
    RegResult prepareChange();
    RegResult endChange(HiveFile *hive);
    RegResult fail(RegResult result, const QString &message) const;

    std::vector<std::unique_ptr<HiveFile>> m_hives;
    HiveFile *m_machine = nullptr;
    HiveFile *m_user = nullptr;
    RegRoot m_ownRoot = RegRoot::LocalMachine;
    QString m_prefixDir;
    mutable QString m_error;
    bool m_writeThrough = true;
};

// The keys one walk has entered. A link that leads back to a key walked before (its own
// parent, say) is not walked again, so a walk enters every key once and always ends.
class WalkedKeys
{
public:
    explicit WalkedKeys(const Registry &registry) : m_registry(registry) {}
    // True the first time a walk comes to the key; false when it came there before by another
    // path, or when the key does not exist.
    bool enter(RegRoot root, const QString &path);

private:
    const Registry &m_registry;
    std::set<Registry::KeyIdentity> m_entered;
};

} // namespace registry
