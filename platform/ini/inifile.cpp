/*
 * Implements IniFile over an IniDocument held in memory. The constructor checks the path length
 * and parses the bytes already on disk. Reads and writes go to the document after section names
 * and keys are trimmed and every name and value is cut to its UTF-8 byte limit. UpdateFile
 * replaces the file whole from the document's bytes, and the destructor calls it only when the
 * document reports a change, logging a failure instead of throwing it. iniTextToInt turns stored
 * text into the numbers that ReadInteger and ReadBool return.
 */
#include "platform/ini/inifile.h"

#include "platform/fileio/atomicfile.h"
#include "platform/ini/inierror.h"
#include "platform/ini/initext.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <exception>
#include <limits>

namespace ini {

namespace {

QString cutName(const QString &name)
{
    return cutToUtf8Bytes(name.trimmed(), IniFile::MaxLength);
}

QString cutKey(const QString &key)
{
    // Keys get one byte less than section names, so a key at its limit still leaves room for the
    // "=" on its line.
    return cutToUtf8Bytes(key.trimmed(), IniFile::MaxLength - 1);
}

QString cutValue(const QString &value)
{
    // Values are not trimmed, unlike names, so blanks around them are kept as the caller wrote
    // them.
    return cutToUtf8Bytes(value, IniFile::MaxLength);
}

void checkPath(const QString &fileName)
{
    // The length is counted in encoded file-name bytes, not characters, so a path of 200
    // characters can still fail when many of them are multi-byte.
    if (QFile::encodeName(fileName).size() > IniFile::MaxLength)
        throw IniError(
            QStringLiteral("The file path is longer than %1 characters: %2").arg(IniFile::MaxLength).arg(fileName));
}

QByteArray readExisting(const QString &fileName)
{
    QFileInfo info(fileName);
    // A dangling symbolic link is not exists() but is isSymLink(), so it is not taken as missing:
    // the open below fails and throws instead of silently starting empty.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Cannot read \"%1\": %2")
                           .arg(fileName, info.isDir() ? QStringLiteral("it is a folder") : file.errorString()));
    return file.readAll();
}

bool parseDigits(QStringView digits, int base, quint64 limit, quint64 *value)
{
    if (digits.isEmpty())
        return false;
    quint64 result = 0;
    for (QChar c : digits) {
        const int digit = c.isDigit() ? c.digitValue()
                          : (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        // QChar::isDigit also accepts non-ASCII digits that have a digit value, and the 0x7f check
        // refuses them.
        if (digit < 0 || digit >= base || c.unicode() > 0x7f)
            return false;
        result = result * base + quint64(digit);
        // The check after each digit keeps result at most 0xFFFFFFFF, so result * 16 on the next
        // step cannot wrap 64 bits.
        if (result > limit)
            return false;
    }
    *value = result;
    return true;
}

} // namespace

int iniTextToInt(const QString &text, int defaultValue)
{
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    // Only one sign is taken: for "--5" the rest "-5" fails in parseDigits and the default is
    // returned.
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    quint64 value = 0;
    if (rest.startsWith(u"0x", Qt::CaseInsensitive) || rest.startsWith(u'$')) {
        // Hexadecimal fills all 32 bits: 0xFFFFFFFF is -1, as the class library reads it.
        if (!parseDigits(rest.mid(rest.front() == u'$' ? 1 : 2), 16, 0xFFFFFFFFull, &value))
            return defaultValue;
        // The 32 bits are reinterpreted: "0xFFFFFFFF" gives 4294967295, then -1, and "-0x10" gives
        // -16.
        const auto bits = static_cast<qint32>(static_cast<quint32>(value));
        return negative ? static_cast<int>(-static_cast<qint64>(bits)) : bits;
    }
    // A negative number may reach 2147483648, so "-2147483648" parses, while "2147483648" exceeds
    // the limit and gives the default.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint32>::max()) + 1
                                   : std::numeric_limits<qint32>::max();
    if (!parseDigits(rest, 10, limit, &value))
        return defaultValue;
    // The negation is done in 64 bits, so the value 2147483648 does not overflow before the cast.
    return static_cast<int>(negative ? -static_cast<qint64>(value) : static_cast<qint64>(value));
}

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    checkPath(fileName);
    m_doc = IniDocument::fromBytes(readExisting(fileName));
}

IniFile::~IniFile()
{
    // An unchanged document is never written, so reading a missing file does not create it.
    if (!m_doc.isModified())
        return;
    try {
        UpdateFile();
    } catch (const std::exception &e) {
        // A destructor must not throw, so a failed write can only be logged here.
        qWarning("%s", e.what());
    }
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QString> value = m_doc.value(cutName(section), cutKey(key));
    return value ? cutValue(*value) : defaultValue;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> value = m_doc.value(cutName(section), cutKey(key));
    return value ? iniTextToInt(cutValue(*value), defaultValue) : defaultValue;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString name = cutKey(key);
    // For the key "Name" (4 bytes) the value gets 255 - 4 - 1 = 250 bytes.
    const qsizetype room = MaxLength - utf8Length(name) - 1; // the line key=value is cut at 255
    // setValue returns false when the name would not read back as itself, and that case is
    // reported instead of storing a different name.
    if (!m_doc.setValue(cutName(section), name, cutToUtf8Bytes(value, room)))
        throw IniError(QStringLiteral("Cannot store the key \"%1\" in section \"%2\" of \"%3\": "
                                      "the name would not read back as itself")
                           .arg(key, section, m_fileName));
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    // The decimal text from QString::number is exactly what iniTextToInt reads back.
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}

QStringList IniFile::ReadSections() const
{
    return m_doc.sectionNames();
}

QStringList IniFile::ReadSection(const QString &section) const
{
    return m_doc.keys(cutName(section));
}

bool IniFile::SectionExists(const QString &section) const
{
    return m_doc.hasSection(cutName(section));
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return m_doc.value(cutName(section), cutKey(key)).has_value();
}

void IniFile::EraseSection(const QString &section)
{
    m_doc.eraseSection(cutName(section));
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    m_doc.removeKey(cutName(section), cutKey(key));
}

void IniFile::UpdateFile()
{
    QString error;
    // On failure the document stays marked as modified, so the destructor tries the write again.
    if (!fileio::replaceFile(m_fileName, m_doc.toBytes(), &error))
        throw IniError(error);
    // The document is marked unchanged only after the file is replaced, so a failed write is never
    // forgotten.
    m_doc.setModified(false);
}

} // namespace ini
