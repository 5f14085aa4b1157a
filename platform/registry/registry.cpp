/*
 * Reads and changes a registry kept in Wine's text hive files, opened either as a prefix
 * (system.reg plus user.reg) or as one hive file under one root. basesOf maps each root to one or
 * more bases (a hive and a path inside it); HKEY_CLASSES_ROOT in a prefix gives two, the user's
 * Software\Classes before the machine's. Lookups try the bases in that order and call resolve,
 * which walks key names and follows link keys from one hive into another. Each change runs
 * prepareChange first, then edits the hive in memory, then endChange. endChange saves the hive at
 * once under write-through; otherwise flush later replaces every changed file as one set. m_error
 * holds the message of the last failure and is shared by all of these calls.
 */
#include "platform/registry/registry.h"

#include "platform/fileio/atomicfile.h"
#include "platform/registry/wineserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace registry {

namespace {

// Link jumps allowed in one lookup. resolve gives up when a path would need a 17th jump, which is
// how a loop of links ends.
constexpr int kMaxLinkDepth = 16;

// Empty parts are dropped, so "\\Software\\\\Wine\\" gives ["Software","Wine"], and "" or "\\"
// gives an empty list, which stands for the base key itself.
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The key inside the machine and user hives that HKEY_CLASSES_ROOT shows.
const QString kClasses = QStringLiteral("Software\\Classes");

// Why a prefix's hive file that was read is not the prefix's registry: Wine writes every hive
// with its version line, so a file without one (an empty file too) holds no registry at all, and
// walking it would find nothing wrong with it. Empty when it is a hive.
QString notAHiveText(const HiveFile &hive)
{
    // A hive whose exists() is false gives no text here.
    if (!hive.exists() || hive.isWineFormat())
        return QString();
    if (hive.toBytes().isEmpty())
        return QStringLiteral("The registry file \"%1\" is empty, so it holds no registry.").arg(hive.path());
    return QStringLiteral("The registry file \"%1\" is not in Wine's format (its first line is not \"WINE "
                          "REGISTRY Version 2\"), so it holds no registry that can be read.")
        .arg(hive.path());
}

// lstat does not follow a symbolic link, so a link counts as an entry even when its target is
// missing. openPrefix then reports that case by itself through machine->exists().
bool hasEntry(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// A value outside the four enumerators gives an empty string.
QString regRootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegRoot::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

// One place a root's view starts from: a hive and the names below its root key. An empty path
// means the hive's root key.
struct Registry::Base
{
    HiveFile *hive = nullptr;
    QStringList path;
};

Registry::Registry() = default;
Registry::~Registry() = default;

// All earlier state is dropped first, so a failed open leaves no hive from the previous registry.
// Both hives are kept even when the result is false, so hives() and warnings() still see them.
bool Registry::openPrefix(const QString &prefixDir)
{
    m_hives.clear();
    m_machine = m_user = nullptr;
    m_error.clear();
    // An absolute, cleaned path, so error messages and the wineserver query get one form of the
    // folder.
    m_prefixDir = QDir::cleanPath(QFileInfo(prefixDir).absoluteFilePath());
    const QString system = m_prefixDir + QStringLiteral("/system.reg");
    if (!hasEntry(system)) {
        m_error = QStringLiteral("\"%1\" is not a Wine prefix: it has no system.reg.").arg(m_prefixDir);
        m_prefixDir.clear();
        return false;
    }
    auto machine = std::make_unique<HiveFile>();
    auto user = std::make_unique<HiveFile>();
    // The && means user.reg is loaded only after system.reg loaded.
    const bool ok = machine->load(system, QStringLiteral("REGISTRY\\Machine"))
                    && user->load(m_prefixDir + QStringLiteral("/user.reg"),
                                  QStringLiteral("REGISTRY\\User\\S-1-5-21-0-0-0-1000"));
    if (!ok)
        m_error = !machine->errorString().isEmpty() ? machine->errorString() : user->errorString();
    else if (!machine->exists()) // a link that leads nowhere
        m_error = QStringLiteral("\"%1\" is not a Wine prefix: it has no system.reg.").arg(m_prefixDir);
    else
        m_error = !notAHiveText(*machine).isEmpty() ? notAHiveText(*machine) : notAHiveText(*user);
    m_machine = machine.get();
    m_user = user.get();
    m_hives.push_back(std::move(machine));
    m_hives.push_back(std::move(user));
    return ok && m_error.isEmpty();
}

// Clearing m_prefixDir selects single-file mode, which basesOf, reload, readAgain and canWrite
// test. Any root other than HKEY_CURRENT_USER reads the file under the machine's root path. Unlike
// openPrefix, a file that is not in Wine's format does not make this fail; canWrite refuses it
// later.
bool Registry::openHiveFile(const QString &file, RegRoot root)
{
    m_hives.clear();
    m_machine = m_user = nullptr;
    m_error.clear();
    m_prefixDir.clear();
    m_ownRoot = root;
    auto hive = std::make_unique<HiveFile>();
    const QString rootPath = root == RegRoot::CurrentUser ? QStringLiteral("REGISTRY\\User\\S-1-5-21-0-0-0-1000")
                                                          : QStringLiteral("REGISTRY\\Machine");
    const bool ok = hive->load(file, rootPath);
    if (!ok)
        m_error = hive->errorString();
    if (root == RegRoot::CurrentUser)
        m_user = hive.get();
    else
        m_machine = hive.get();
    m_hives.push_back(std::move(hive));
    return ok;
}

// Every hive is loaded even after one fails, and m_error keeps the last failure. The format check
// applies only to a prefix.
bool Registry::reload()
{
    bool ok = true;
    for (auto &hive : m_hives) {
        if (!hive->load(hive->path(), hive->rootPath())) {
            m_error = hive->errorString();
            ok = false;
        } else if (!m_prefixDir.isEmpty() && !notAHiveText(*hive).isEmpty()) {
            m_error = notAHiveText(*hive);
            ok = false;
        }
    }
    return ok;
}

// A hive with unwritten changes is never read again, so its edits stay. The else branch also runs
// for hives that were not read again, so a prefix hive already held that is not in Wine's format
// keeps the result false.
bool Registry::reloadChanged()
{
    bool ok = true;
    for (auto &hive : m_hives) {
        if (!hive->isModified() && hive->changedOnDisk() && !readAgain(*hive)) {
            ok = false;
        } else if (!m_prefixDir.isEmpty() && !notAHiveText(*hive).isEmpty()) {
            m_error = notAHiveText(*hive); // read before: it is no registry still
            ok = false;
        }
    }
    return ok;
}

// The check needs hive.exists(), meaning a file was read, together with a path that is now absent.
// In single-file mode a vanished file is simply loaded again.
bool Registry::readAgain(HiveFile &hive)
{
    // A prefix whose hive file is gone is no prefix any more; its registry is not an empty one.
    if (!m_prefixDir.isEmpty() && hive.exists() && !QFileInfo::exists(hive.path())) {
        m_error = QStringLiteral("The registry file \"%1\" is gone.").arg(hive.path());
        return false;
    }
    if (!hive.load(hive.path(), hive.rootPath())) {
        m_error = hive.errorString();
        return false;
    }
    if (m_prefixDir.isEmpty())
        return true;
    m_error = notAHiveText(hive);
    return m_error.isEmpty();
}

// One entry per hive, in m_hives order, so two stamps compare only while the same hives are open.
QList<quint64> Registry::readStamp() const
{
    QList<quint64> stamp;
    for (const auto &hive : m_hives)
        stamp.append(hive->readStamp());
    return stamp;
}

// A stamp shorter than the hive list counts the hives past its end as changed; extra stamp entries
// are ignored. For example, a one-entry stamp taken under openHiveFile, checked after openPrefix,
// lists user.reg.
QStringList Registry::changedSince(const QList<quint64> &stamp) const
{
    QStringList changed;
    for (size_t i = 0; i < m_hives.size(); ++i) {
        const HiveFile &hive = *m_hives[i];
        if (qsizetype(i) >= stamp.size() || stamp[qsizetype(i)] != hive.readStamp() || hive.changedOnDisk())
            changed.append(hive.path());
    }
    return changed;
}

QList<HiveWarning> Registry::warnings() const
{
    QList<HiveWarning> all;
    for (const auto &hive : m_hives)
        all += hive->warnings();
    return all;
}

// The checks run in a fixed order: no registry open, then a running wineserver (prefix only,
// queried on every call), then the first hive with a read error or a format other than Wine's.
bool Registry::canWrite(QString *why) const
{
    QString reason;
    if (m_hives.empty()) {
        reason = m_error.isEmpty() ? QStringLiteral("No registry is open.") : m_error;
    } else if (!m_prefixDir.isEmpty()) {
        const WineServerStatus server = wineServerStatus(m_prefixDir);
        if (server.running)
            reason = wineServerRunningMessage(m_prefixDir, server);
    }
    if (reason.isEmpty()) {
        for (const auto &hive : m_hives) {
            if (!hive->readError().isEmpty()) {
                reason = hive->readError();
                break;
            }
            // The break ends the loop here even when notAHiveText gives no text (a hive whose
            // exists() is false), and reason stays empty.
            if (!hive->isWineFormat() && hive->toBytes().isEmpty()) {
                reason = notAHiveText(*hive);
                break;
            }
            if (!hive->isWineFormat()) {
                reason = QStringLiteral("The registry file \"%1\" is not in Wine's format (\"WINE "
                                        "REGISTRY Version 2\"), so it is not written.")
                             .arg(hive->path());
                break;
            }
        }
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

// The bases are returned in lookup order. In a prefix, HKEY_USERS has none, so every lookup under
// it fails. In single-file mode, the file's own root maps to its root key, and HKEY_CLASSES_ROOT
// maps to its Software\Classes only for a machine or user file; every other root gets no base.
std::vector<Registry::Base> Registry::basesOf(RegRoot root) const
{
    std::vector<Base> bases;
    const QStringList classes = splitPath(kClasses);
    if (!m_prefixDir.isEmpty()) {
        switch (root) {
        case RegRoot::LocalMachine: bases.push_back({m_machine, {}}); break;
        case RegRoot::CurrentUser: bases.push_back({m_user, {}}); break;
        case RegRoot::ClassesRoot:
            bases.push_back({m_user, classes});
            bases.push_back({m_machine, classes});
            break;
        case RegRoot::Users: break;
        }
    } else if (!m_hives.empty()) {
        HiveFile *own = m_hives.front().get();
        if (root == m_ownRoot)
            bases.push_back({own, {}});
        else if (root == RegRoot::ClassesRoot
                 && (m_ownRoot == RegRoot::LocalMachine || m_ownRoot == RegRoot::CurrentUser))
            bases.push_back({own, classes});
    }
    return bases;
}

// Older Wine names the hive's root without the leading "REGISTRY" ("\\Machine").
QStringList withoutRegistryPrefix(QStringList parts)
{
    if (!parts.isEmpty() && parts.first().compare(QStringLiteral("REGISTRY"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    return parts;
}

// The first hive whose root path is a case-insensitive prefix of the target wins, and rest gets
// the names after that prefix. For example, target "\\Registry\\Machine\\Software\\Classes"
// against root "REGISTRY\\Machine" gives the machine hive and rest ["Software","Classes"]. A
// target in no open hive gives null.
HiveFile *Registry::hiveForLink(const QString &target, QStringList *rest) const
{
    const QStringList parts = withoutRegistryPrefix(splitPath(target));
    for (const auto &hive : m_hives) {
        const QStringList root = withoutRegistryPrefix(splitPath(hive->rootPath()));
        if (root.isEmpty() || parts.size() < root.size())
            continue;
        bool match = true;
        for (qsizetype i = 0; i < root.size() && match; ++i)
            match = parts[i].compare(root[i], Qt::CaseInsensitive) == 0;
        if (match) {
            *rest = parts.mid(root.size());
            return hive.get();
        }
    }
    return nullptr;
}

// The walk starts at the hive's root key; an empty path returns that key. A link key met before
// the last name, or at the last name when followLast is set, restarts the walk at the target
// hive's root. The new path is the target's remaining names followed by the names not yet walked.
// A missing child or a link into no open hive gives nullopt.
std::optional<Registry::Location> Registry::resolve(HiveFile *hive, QStringList path, bool followLast) const
{
    HiveFile::Key *key = hive->rootKey();
    for (int hops = 0; hops <= kMaxLinkDepth;) {
        bool jumped = false;
        for (qsizetype i = 0; i < path.size(); ++i) {
            HiveFile::Key *next = hive->child(key, path[i]);
            if (!next)
                return std::nullopt;
            const bool last = i + 1 == path.size();
            if (hive->isLink(next) && (!last || followLast)) {
                QStringList rest;
                HiveFile *target = hiveForLink(hive->linkTarget(next), &rest);
                if (!target)
                    return std::nullopt;
                hive = target;
                key = hive->rootKey();
                path = rest + path.mid(i + 1);
                ++hops;
                jumped = true;
                break;
            }
            key = next;
        }
        if (!jumped)
            return Location{hive, key};
    }
    return std::nullopt; // a loop of links
}

// The first base where the path resolves wins, so under HKEY_CLASSES_ROOT a user key hides the
// machine key of the same name.
std::optional<Registry::Location> Registry::find(RegRoot root, const QString &path, bool followLast) const
{
    const QStringList parts = splitPath(path);
    for (const Base &base : basesOf(root))
        if (auto found = resolve(base.hive, base.path + parts, followLast))
            return found;
    return std::nullopt;
}

// Example for HKEY_CLASSES_ROOT "CLSID\\{x}\\Inproc": the user hive has Software\Classes\CLSID but
// no {x}. Depths 2 and 1 fail in both hives; depth 1 then... more precisely, depth 2 fails and
// depth 1 finds the user's CLSID. The result is that key with missing ["{x}","Inproc"]. An
// existing key comes back with nothing missing.
std::optional<Registry::Place> Registry::placeFor(RegRoot root, const QString &path) const
{
    if (auto found = find(root, path))
        return Place{found->hive, found->key, {}};
    const QStringList parts = splitPath(path);
    const std::vector<Base> bases = basesOf(root);
    if (bases.empty())
        return std::nullopt;
    // The new key goes below its deepest existing ancestor, taken from the hive the merged
    // view shows it from (the user's first); a new key at the top of HKEY_CLASSES_ROOT
    // goes to the machine's hive.
    for (qsizetype depth = parts.size() - 1; depth >= 0; --depth) {
        std::vector<Base> order = bases;
        if (depth == 0)
            std::reverse(order.begin(), order.end());
        for (const Base &base : order) {
            if (auto parent = resolve(base.hive, base.path + parts.first(depth), true))
                return Place{parent->hive, parent->key, parts.mid(depth)};
        }
    }
    // Not even the view's base key exists (a merged view without Software\Classes in one hive).
    const Base &base = bases.back();
    // An empty path always resolves to the root key, so top is set here. base.path goes into
    // missing, so the base key is made too; bases.back() is the machine hive for
    // HKEY_CLASSES_ROOT.
    auto top = resolve(base.hive, {}, true);
    return Place{top->hive, top->key, base.path + parts};
}

std::optional<Registry::Location> Registry::create(RegRoot root, const QString &path)
{
    const std::optional<Place> place = placeFor(root, path);
    if (!place)
        return std::nullopt;
    if (place->missing.isEmpty())
        return Location{place->hive, place->key};
    // createPath makes the missing names below place->key.
    return Location{place->hive, place->hive->createPath(place->key, place->missing)};
}

// The key's path in its hive (keyPath), plus any missing names, in capitals after the file path
// and a colon. The capitals make paths that differ only in letter case give the same string.
QString Registry::keyPlace(RegRoot root, const QString &path) const
{
    const std::optional<Place> place = placeFor(root, path);
    if (!place)
        return QString();
    const QStringList names = place->hive->keyPath(place->key) + place->missing;
    return place->hive->path() + QLatin1Char(':') + names.join(QLatin1Char('\\')).toUpper();
}

bool Registry::keyExists(RegRoot root, const QString &path) const
{
    return find(root, path).has_value();
}

// Names are merged across all bases, unlike values(). Duplicates are found by their upper-case
// form, so the first base's spelling and order are kept and the machine adds only names the user
// lacks.
QStringList Registry::subKeyNames(RegRoot root, const QString &path) const
{
    const QStringList parts = splitPath(path);
    QStringList names;
    QSet<QString> seen;
    for (const Base &base : basesOf(root)) {
        auto found = resolve(base.hive, base.path + parts, true);
        if (!found)
            continue;
        for (const QString &name : found->hive->subKeyNames(found->key)) {
            const QString folded = name.toUpper();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            names << name;
        }
    }
    return names;
}

// Values come only from the first base holding the key; they are not merged.
QList<RegValue> Registry::values(RegRoot root, const QString &path) const
{
    auto found = find(root, path);
    return found ? found->hive->values(found->key) : QList<RegValue>{};
}

std::optional<RegValue> Registry::queryValue(RegRoot root, const QString &path, const QString &name) const
{
    auto found = find(root, path);
    if (!found)
        return std::nullopt;
    return found->hive->value(found->key, name);
}

std::optional<QString> Registry::className(RegRoot root, const QString &path) const
{
    auto found = find(root, path);
    if (!found)
        return std::nullopt;
    return found->hive->className(found->key);
}

// One entry per base, in basesOf order, with null where that base lacks the key. If no base has
// the key, the result is empty.
Registry::KeyIdentity Registry::keyIdentity(RegRoot root, const QString &path) const
{
    const QStringList parts = splitPath(path);
    KeyIdentity identity;
    bool found = false;
    for (const Base &base : basesOf(root)) {
        const auto location = resolve(base.hive, base.path + parts, true);
        identity.push_back(location ? location->key : nullptr);
        found = found || location.has_value();
    }
    return found ? identity : KeyIdentity{};
}

// insert reports true only for a new identity. A missing key gives an empty identity and returns
// false without being recorded.
bool WalkedKeys::enter(RegRoot root, const QString &path)
{
    Registry::KeyIdentity identity = m_registry.keyIdentity(root, path);
    return !identity.empty() && m_entered.insert(std::move(identity)).second;
}

// The method is const because m_error is mutable, so const callers can record the message too.
RegResult Registry::fail(RegResult result, const QString &message) const
{
    m_error = message;
    return result;
}

RegResult Registry::prepareChange()
{
    // A batch asks about the wineserver at its first change and again at flush().
    bool pending = false;
    for (const auto &hive : m_hives)
        pending = pending || hive->isModified();
    QString why;
    // Under write-through, each change checks canWrite; in a batch, only the first change does.
    if (!(pending && !m_writeThrough) && !canWrite(&why))
        return fail(RegResult::AccessDenied, why);
    // A file that another program rewrote since we read it is read again first, so the
    // change goes onto what is there now. Keys are looked up only after this.
    for (const auto &hive : m_hives) {
        if (!hive->isModified() && hive->changedOnDisk() && !readAgain(*hive))
            return fail(RegResult::AccessDenied, m_error);
    }
    return RegResult::Success;
}

// With write-through off, the hive stays modified for flush().
RegResult Registry::endChange(HiveFile *hive)
{
    if (!m_writeThrough)
        return RegResult::Success;
    if (hive->save())
        return RegResult::Success;
    // The message is taken before load runs, since the load that follows can replace
    // errorString().
    const QString error = hive->errorString();
    // Memory goes back to what the file holds, so no change seems made that is not.
    hive->load(hive->path(), hive->rootPath());
    return fail(RegResult::WriteFault, error);
}

namespace {

// create fails only when the root has no base, which is what this text reports.
QString noRootText(RegRoot root)
{
    return QStringLiteral("There is no %1 in this registry.").arg(regRootName(root));
}

QString noKeyText(RegRoot root, const QString &path)
{
    return QStringLiteral("The key %1\\%2 does not exist.").arg(regRootName(root), path);
}

} // namespace

RegResult Registry::createKey(RegRoot root, const QString &path)
{
    if (const RegResult r = prepareChange(); r != RegResult::Success)
        return r;
    // An existing key returns before endChange, so no file is written.
    if (find(root, path))
        return RegResult::Success;
    auto made = create(root, path);
    if (!made)
        return fail(RegResult::FileNotFound, noRootText(root));
    return endChange(made->hive);
}

RegResult Registry::setValue(RegRoot root, const QString &path, const RegValue &value)
{
    if (const RegResult r = prepareChange(); r != RegResult::Success)
        return r;
    // setValue needs the key to exist already; unlike createKeyAndSetValue, it makes nothing.
    auto found = find(root, path);
    if (!found)
        return fail(RegResult::FileNotFound, noKeyText(root, path));
    found->hive->setValue(found->key, value);
    return endChange(found->hive);
}

RegResult Registry::createKeyAndSetValue(RegRoot root, const QString &path, const RegValue &value)
{
    if (const RegResult r = prepareChange(); r != RegResult::Success)
        return r;
    auto found = create(root, path);
    if (!found)
        return fail(RegResult::FileNotFound, noRootText(root));
    found->hive->setValue(found->key, value);
    return endChange(found->hive);
}

RegResult Registry::deleteValue(RegRoot root, const QString &path, const QString &name)
{
    if (const RegResult r = prepareChange(); r != RegResult::Success)
        return r;
    auto found = find(root, path);
    if (!found)
        return fail(RegResult::FileNotFound, noKeyText(root, path));
    // A name the key lacks gives FileNotFound with its own message.
    if (!found->hive->deleteValue(found->key, name))
        return fail(RegResult::FileNotFound,
                    QStringLiteral("The key %1\\%2 has no value \"%3\".").arg(regRootName(root), path, name));
    return endChange(found->hive);
}

RegResult Registry::deleteKey(RegRoot root, const QString &path)
{
    if (const RegResult r = prepareChange(); r != RegResult::Success)
        return r;
    if (splitPath(path).isEmpty())
        return fail(RegResult::InvalidParameter, QStringLiteral("A root key cannot be deleted."));
    // With followLast false, a link key at the end is found itself, so deleting it leaves its
    // target alone.
    auto found = find(root, path, false);
    // A location at a hive's root key is refused as missing.
    if (!found || found->key == found->hive->rootKey())
        return fail(RegResult::FileNotFound, noKeyText(root, path));
    found->hive->deleteKey(found->key);
    return endChange(found->hive);
}

RegResult Registry::flush(const QList<fileio::NewContent> &first)
{
    std::vector<HiveFile *> changed;
    for (const auto &hive : m_hives)
        if (hive->isModified())
            changed.push_back(hive.get());
    // Nothing changed and no extra file means nothing to write, which counts as success.
    if (changed.empty() && first.isEmpty())
        return RegResult::Success;
    QString why;
    // canWrite is asked only when a hive changed, so files in first alone are written even while
    // it would refuse.
    if (!changed.empty() && !canWrite(&why))
        return fail(RegResult::AccessDenied, why);
    QList<fileio::NewContent> files = first;
    for (HiveFile *hive : changed) {
        // One hive that refuses stops the flush before any file is written.
        why = hive->saveRefusal();
        if (!why.isEmpty())
            return fail(RegResult::WriteFault, why);
        // Hive files come after first, so the record files are replaced before them.
        files.append({hive->path(), hive->toBytes()});
    }
    // The hives of a prefix belong together: a change that spans both must not reach one alone.
    QStringList leftReplaced;
    const bool saved = fileio::replaceFiles(files, &why, &leftReplaced);
    // Hives whose files replaceFiles reports in leftReplaced count as saved even when the whole
    // set failed; the rest stay modified.
    for (HiveFile *hive : changed)
        if (saved || leftReplaced.contains(hive->path()))
            hive->markSaved();
    return saved ? RegResult::Success : fail(RegResult::WriteFault, why);
}

// The pointers are owned by m_hives and are destroyed by the next openPrefix or openHiveFile.
std::vector<HiveFile *> Registry::hives() const
{
    std::vector<HiveFile *> list;
    for (const auto &hive : m_hives)
        list.push_back(hive.get());
    return list;
}

} // namespace registry
