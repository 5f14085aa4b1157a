/*
 * Implements the profile functions. Each call loads the file into a fresh IniDocument, reads it or
 * edits it, and after an edit writes the whole document back through fileio::replaceFile only when
 * the edit marked it modified. Section and key names are passed to the document as given. A read
 * that fails gives the default value or an empty list. A write that fails returns false, with the
 * reason in error when one is given.
 */
#include "platform/ini/profile.h"

#include "platform/fileio/atomicfile.h"
#include "platform/ini/inidocument.h"
#include "platform/ini/inierror.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace ini {

namespace {

// The file as a document; nothing when it exists but cannot be read.
std::optional<IniDocument> load(const QString &fileName, QString *error)
{
    QFileInfo info(fileName);
    // QFileInfo::exists follows links, so a dangling link also reads as an empty file here.
    if (!info.exists())
        return IniDocument();
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2")
                         .arg(fileName, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return std::nullopt;
    }
    return IniDocument::fromBytes(file.readAll());
}

QString unquoted(const QString &value)
{
    QString text = value.trimmed();
    // Quotes are removed only when they match: for  "abc"  the result is abc. Text like "abc' is
    // kept as it is, and so is a lone " because its size is 1.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

bool change(const QString &fileName, QString *error, const std::function<void(IniDocument &)> &edit)
{
    std::optional<IniDocument> doc = load(fileName, error);
    if (!doc)
        return false;
    edit(*doc);
    // An edit that changed nothing returns success without touching the file.
    if (!doc->isModified())
        return true;
    // On failure replaceFile writes the reason into error.
    return fileio::replaceFile(fileName, doc->toBytes(), error);
}

} // namespace

QString ProfileString(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue)
{
    // The reason a read failed is dropped: the caller only sees the default.
    const std::optional<IniDocument> doc = load(fileName, nullptr);
    if (!doc)
        return defaultValue;
    const std::optional<QString> value = doc->value(section, key);
    return value ? unquoted(*value) : defaultValue;
}

int ProfileInt(const QString &fileName, const QString &section, const QString &key, int defaultValue)
{
    // ProfileString's own default here is empty, so a missing key and an empty value both lead to
    // defaultValue.
    const QString text = ProfileString(fileName, section, key);
    if (text.isEmpty())
        return defaultValue;
    qsizetype end = 0;
    if (text.front() == u'-' || text.front() == u'+')
        ++end;
    // The number ends at the first non-digit: "42abc" gives 42. For "abc" the text is empty and
    // for "-" it is only the sign, so both fail to parse and give 0.
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    bool ok = false;
    // A run of digits too long for 64 bits also fails to parse and gives 0.
    const qint64 value = QStringView(text).left(end).toLongLong(&ok);
    return ok ? static_cast<int>(value) : 0; // wraps like the 32-bit original
}

QStringList ProfileSectionNames(const QString &fileName)
{
    const std::optional<IniDocument> doc = load(fileName, nullptr);
    return doc ? doc->sectionNames() : QStringList();
}

QStringList ProfileSectionKeys(const QString &fileName, const QString &section)
{
    const std::optional<IniDocument> doc = load(fileName, nullptr);
    return doc ? doc->keys(section) : QStringList();
}

bool WriteProfileString(const QString &fileName, const QString &section, const QString &key, const QString &value,
                        QString *error)
{
    return WriteProfileStrings(fileName, section, {{key, value}}, error);
}

bool WriteProfileStrings(const QString &fileName, const QString &section,
                         const QList<std::pair<QString, QString>> &entries, QString *error)
{
    // Every name is checked before the file is loaded, so one bad name leaves the file as it was
    // and no value is written.
    for (const auto &[key, value] : entries) {
        if (!IniDocument::isWritableName(section, key)) {
            if (error)
                *error = QStringLiteral("Cannot store the key \"%1\" in section \"%2\" of \"%3\": "
                                        "the name would not read back as itself")
                             .arg(key, section, fileName);
            return false;
        }
    }
    return change(fileName, error, [&](IniDocument &doc) {
        for (const auto &[key, value] : entries)
            doc.setValue(section, key, value);
    });
}

bool DeleteProfileKey(const QString &fileName, const QString &section, const QString &key, QString *error)
{
    return change(fileName, error, [&](IniDocument &doc) { doc.removeKey(section, key); });
}

bool DeleteProfileSection(const QString &fileName, const QString &section, QString *error)
{
    return change(fileName, error, [&](IniDocument &doc) { doc.eraseSection(section); });
}

} // namespace ini
