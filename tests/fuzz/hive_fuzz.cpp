// Hive files round trip: an untouched hive is written back byte for byte, and a hive written
// anew reads back to the same file. Edits hold: in each key (up to a bound) the first value
// changed and the last deleted read back so from the text written.
#include "platform/registry/hivefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace registry;

namespace {

constexpr int kEditedKeys = 64;
constexpr quint32 kChanged = 0x5a17;

struct Edit
{
    QStringList path;
    QString changed;
    QString deleted; // null: none
};

HiveFile::Key *keyAt(const HiveFile &hive, const QStringList &path)
{
    HiveFile::Key *key = hive.rootKey();
    for (const QString &name : path)
        if (!(key = hive.child(key, name)))
            return nullptr;
    return key;
}

void editAndReadBack(HiveFile &hive)
{
    std::vector<Edit> edits;
    std::vector<HiveFile::Key *> keys{hive.rootKey()};
    for (int budget = kEditedKeys; !keys.empty() && budget > 0; --budget) {
        HiveFile::Key *key = keys.back();
        keys.pop_back();
        for (const QString &name : hive.subKeyNames(key))
            keys.push_back(hive.child(key, name));
        const QList<RegValue> values = hive.values(key);
        if (values.isEmpty())
            continue;
        Edit edit{hive.keyPath(key), values.first().name(), QString()};
        hive.setValue(key, RegValue::fromDWord(edit.changed, kChanged));
        if (values.size() > 1 && hive.deleteValue(key, values.last().name()))
            edit.deleted = values.last().name();
        edits.push_back(edit);
    }
    HiveFile again;
    again.parse(hive.toBytes(), QStringLiteral("edited.reg"));
    for (const Edit &edit : edits) {
        HiveFile::Key *key = keyAt(again, edit.path);
        if (!key)
            std::abort();
        const auto changed = again.value(key, edit.changed);
        if (!changed || changed->toDWord() != kChanged)
            std::abort();
        if (!edit.deleted.isNull() && again.value(key, edit.deleted))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HiveFile hive;
    hive.parse(bytes, QStringLiteral("fuzz.reg"));
    if (hive.toBytes() != bytes)
        std::abort();
    const QByteArray regenerated = hive.toRegeneratedBytes();
    HiveFile again;
    again.parse(regenerated, QStringLiteral("fuzz.reg"));
    if (again.toRegeneratedBytes() != regenerated)
        std::abort();
    editAndReadBack(hive);
    return 0;
}
