#include "cleaner/scan/registrywrappers.h"

#include "cleaner/scan/errorlog.h"

#include <QtEndian>

namespace {

constexpr qint32 kErrorFileNotFound = 2;
constexpr qint32 kErrorAccessDenied = 5;

QString utf16Text(const QByteArray &data)
{
    const qsizetype units = data.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i));
    return text;
}

QString upToFirstNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

std::optional<qint32> dwordOf(const RegValue &value)
{
    if (value.data.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(value.data.constData());
}

} // namespace

qint32 ReadValueData(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name,
                     QVariant &result)
{
    const std::optional<RegValue> value = registry.value(root, path, name);
    if (!value)
        return kErrorFileNotFound;
    if (value->type == REG_SZ) {
        QString text = utf16Text(value->data);
        if (text.endsWith(QChar(0)))
            text.chop(1);
        result = text;
        return 0;
    }
    if (value->type == REG_DWORD) {
        const std::optional<qint32> number = dwordOf(*value);
        if (!number)
            return kErrorFileNotFound;
        result = *number;
        return 0;
    }
    return -1;
}

bool QueryValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name, QString &text)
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

void CreateRegKey(ScanRegistry &registry, RegRoot root, const QString &path)
{
    try {
        registry.createKey(root, path);
    } catch (...) {
    }
}

qint32 SetValueEx(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name, quint32 type,
                  const QVariant &value)
{
    qint32 result = 0;
    trapErrors(QStringLiteral("SetValueEx"), [&] {
        RegValue written;
        if (type == REG_SZ)
            written = RegValue::text(name, value.toString());
        else if (type == REG_DWORD)
            written = RegValue::dword(name, static_cast<quint32>(value.toLongLong()));
        else
            return;
        result = registry.setValue(root, path, written) ? 0 : kErrorAccessDenied;
    });
    return result;
}

void SetKeyValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name,
                 const QVariant &value, quint32 type)
{
    trapErrors(QStringLiteral("SetKeyValue"), [&] {
        if (!registry.subKeyNames(root, path))
            CreateRegKey(registry, root, path);
        SetValueEx(registry, root, path, name, type, value);
    });
}

void DeleteValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name)
{
    try {
        registry.deleteValue(root, path, name);
    } catch (...) {
    }
}

qint32 GetVersion(ScanRegistry &registry)
{
    qint32 family = 0;
    trapErrors(QStringLiteral("GetVersion"), [&] {
        if (registry.subKeyNames(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")))
            family = 2;
        else if (registry.subKeyNames(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")))
            family = 1;
    });
    return family;
}

QString GetSubKeyValue(const RegValue &value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_MULTI_SZ:
        return upToFirstNul(utf16Text(value.data));
    case REG_DWORD:
        if (const std::optional<qint32> number = dwordOf(value))
            return QString::number(*number);
        return QString();
    default:
        return QString();
    }
}

QString GetSubKeyValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name)
{
    QString text;
    trapErrors(QStringLiteral("GetSubKeyValue"), [&] {
        if (const std::optional<RegValue> value = registry.value(root, path, name))
            text = GetSubKeyValue(*value);
    });
    return text;
}
