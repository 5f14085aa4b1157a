/*
 * Thin wrappers over the registry that turn its failures into return values. ReadValueData and
 * GetSubKeyValue decode REG_SZ and REG_DWORD data; QueryValue builds on ReadValueData, and
 * SetKeyValue creates the key before SetValueEx writes. Most wrappers run inside trapErrors, so a
 * thrown error leaves the default result; CreateRegKey and DeleteValue drop errors without logging
 * them.
 */
#include "cleaner/scan/registrywrappers.h"

#include "cleaner/scan/errorlog.h"

using namespace registry;

namespace scan {

namespace {

// The Windows error code for a file that is not found, used here for any value that cannot be
// read.
constexpr qint32 kErrorFileNotFound = 2;

} // namespace

qint32 ReadValueData(Registry &registry, RegRoot root, const QString &path, const QString &name, QVariant &result)
{
    const std::optional<RegValue> value = registry.queryValue(root, path, name);
    if (!value)
        return kErrorFileNotFound;
    if (value->type() == REG_SZ) {
        QString text = textFromUtf16le(value->data());
        // Only one trailing NUL is removed; any earlier NULs stay in the text.
        if (text.endsWith(QChar(0)))
            text.chop(1);
        result = text;
        return 0;
    }
    if (value->type() == REG_DWORD) {
        const std::optional<quint32> number = value->toDWord();
        if (!number)
            return kErrorFileNotFound;
        result = static_cast<qint32>(*number);
        return 0;
    }
    // REG_EXPAND_SZ and REG_MULTI_SZ also land here, so QueryValue reports them as not found.
    return -1;
}

bool QueryValue(Registry &registry, RegRoot root, const QString &path, const QString &name, QString &text)
{
    bool found = false;
    trapErrors(QStringLiteral("QueryValue"), [&] {
        QVariant value;
        if (ReadValueData(registry, root, path, name, value) != 0)
            return;
        text = value.toString();
        found = true;
    });
    return found;
}

void CreateRegKey(Registry &registry, RegRoot root, const QString &path)
{
    try {
        registry.createKey(root, path);
    } catch (...) {
    }
}

qint32 SetValueEx(Registry &registry, RegRoot root, const QString &path, const QString &name, quint32 type,
                  const QVariant &value)
{
    qint32 result = 0;
    trapErrors(QStringLiteral("SetValueEx"), [&] {
        RegValue written;
        if (type == REG_SZ)
            written = RegValue::fromString(name, value.toString());
        else if (type == REG_DWORD)
            written = RegValue::fromDWord(name, static_cast<quint32>(value.toLongLong()));
        else
            return;
        result = static_cast<qint32>(registry.setValue(root, path, written));
    });
    return result;
}

void SetKeyValue(Registry &registry, RegRoot root, const QString &path, const QString &name, const QVariant &value,
                 quint32 type)
{
    trapErrors(QStringLiteral("SetKeyValue"), [&] {
        if (!registry.keyExists(root, path))
            CreateRegKey(registry, root, path);
        SetValueEx(registry, root, path, name, type, value);
    });
}

void DeleteValue(Registry &registry, RegRoot root, const QString &path, const QString &name)
{
    try {
        registry.deleteValue(root, path, name);
    } catch (...) {
    }
}

qint32 GetVersion(Registry &registry)
{
    qint32 family = 0;
    trapErrors(QStringLiteral("GetVersion"), [&] {
        // The NT key is tested first, so a registry holding both keys gives 2.
        if (registry.keyExists(RegRoot::LocalMachine,
                               QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")))
            family = 2;
        else if (registry.keyExists(RegRoot::LocalMachine,
                                    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")))
            family = 1;
    });
    return family;
}

QString GetSubKeyValue(const RegValue &value)
{
    switch (value.type()) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: return value.toText();
    case REG_DWORD:
        if (const std::optional<quint32> number = value.toDWord())
            return QString::number(static_cast<qint32>(*number));
        return QString();
    default: return QString();
    }
}

QString GetSubKeyValue(Registry &registry, RegRoot root, const QString &path, const QString &name)
{
    QString text;
    trapErrors(QStringLiteral("GetSubKeyValue"), [&] {
        if (const std::optional<RegValue> value = registry.queryValue(root, path, name))
            text = GetSubKeyValue(*value);
    });
    return text;
}

} // namespace scan
