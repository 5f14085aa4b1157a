#include "platform/winenv/prefixsettings.h"

#include <QFile>
#include <QHash>
#include <QStringTokenizer>

// A reader of just the few keys the installation needs, over Wine's text hive
// format: "[key\\path] time" lines, then "name"="text" and "name"=str(2):"text"
// lines. Other value types are passed over.

namespace {

QString lowerKey(const QString &key)
{
    return key.toCaseFolded();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Wine's string escapes: \\ \" \n \r \t \0 and \xHHHH.
QString unescape(QStringView text, qsizetype &pos, QChar end)
{
    QString out;
    while (pos < text.size() && text[pos] != end) {
        QChar c = text[pos++];
        if (c != u'\\' || pos >= text.size()) {
            out.append(c);
            continue;
        }
        c = text[pos++];
        switch (c.unicode()) {
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'0':
            out.append(QChar(u'\0'));
            break;
        case u'x': {
            char16_t code = 0;
            int digits = 0;
            while (digits < 4 && pos < text.size() && hexDigit(text[pos]) >= 0) {
                code = char16_t(code * 16 + hexDigit(text[pos]));
                ++pos;
                ++digits;
            }
            out.append(QChar(code));
            break;
        }
        default:
            out.append(c);
        }
    }
    ++pos; // the closing quote or bracket
    return out;
}

// Parses one value line; false for lines that are not text values.
bool parseValue(QStringView line, PrefixSettings::Value &value)
{
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        pos = 1;
    } else if (line.startsWith(u'"')) {
        pos = 1;
        value.name = unescape(line, pos, u'"');
    } else {
        return false;
    }
    if (pos >= line.size() || line[pos] != u'=')
        return false;
    ++pos;
    QStringView rest = line.mid(pos);
    value.expandable = false;
    if (rest.startsWith(u"str(2):")) {
        value.expandable = true;
        pos += 7;
    } else if (rest.startsWith(u"str:")) {
        pos += 4;
    }
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    ++pos;
    value.text = unescape(line, pos, u'"');
    return true;
}

struct HiveText {
    bool read = false;
    bool is64Bit = false;
    QHash<QString, QList<PrefixSettings::Value>> keys; // wanted keys only, by folded path
};

// Reads the values of the wanted keys; a wanted entry ending in "\*" takes
// every direct subkey of that key.
HiveText readHive(const QString &file, const QStringList &wanted)
{
    HiveText hive;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return hive;
    const QByteArray bytes = f.readAll();
    hive.read = bytes.startsWith("WINE REGISTRY Version 2");
    if (!hive.read)
        return hive;
    const QString text = bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    QList<PrefixSettings::Value> *current = nullptr;
    QString pending; // a line continued with "\"
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"#arch=win64"))
            hive.is64Bit = true;
        if (line.startsWith(u'[')) {
            qsizetype pos = 1;
            const QString key = lowerKey(unescape(line, pos, u']'));
            current = nullptr;
            for (const QString &w : wanted) {
                const bool children = w.endsWith(QLatin1String("\\*"));
                const QString base = children ? w.chopped(2) : w;
                if (children ? (key.startsWith(base + u'\\') && !key.mid(base.size() + 1).contains(u'\\'))
                             : key == base) {
                    current = &hive.keys[key];
                    break;
                }
            }
            continue;
        }
        if (!current)
            continue;
        PrefixSettings::Value value;
        if (parseValue(line, value))
            current->append(value);
    }
    return hive;
}

const QString DrivesKey = QStringLiteral("software\\wine\\drives");
const QString NtCurrentVersionKey = QStringLiteral("software\\microsoft\\windows nt\\currentversion");
const QString CurrentVersionKey = QStringLiteral("software\\microsoft\\windows\\currentversion");
const QString ProfileListKey = NtCurrentVersionKey + QStringLiteral("\\profilelist");
const QString EnvironmentKey =
    QStringLiteral("system\\currentcontrolset\\control\\session manager\\environment");
const QString EnvironmentKey001 =
    QStringLiteral("system\\controlset001\\control\\session manager\\environment");

} // namespace

QString PrefixSettings::find(const QList<Value> &values, const QString &name)
{
    for (const Value &v : values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.text;
    }
    return {};
}

PrefixSettings readPrefixSettings(const QString &prefixDir)
{
    PrefixSettings s;
    const HiveText machine = readHive(prefixDir + QLatin1String("/system.reg"),
                                      {DrivesKey, NtCurrentVersionKey, CurrentVersionKey,
                                       ProfileListKey, ProfileListKey + QLatin1String("\\*"),
                                       EnvironmentKey, EnvironmentKey001});
    s.machineHiveRead = machine.read;
    s.is64Bit = machine.is64Bit;
    s.driveTypes = machine.keys.value(DrivesKey);
    s.systemRoot = PrefixSettings::find(machine.keys.value(NtCurrentVersionKey), QStringLiteral("SystemRoot"));
    s.currentVersion = machine.keys.value(CurrentVersionKey);
    s.profileList = machine.keys.value(ProfileListKey);
    for (auto it = machine.keys.begin(); it != machine.keys.end(); ++it) {
        if (it.key().startsWith(ProfileListKey + u'\\'))
            s.userProfiles.append(it.value());
    }
    s.systemEnvironment = machine.keys.contains(EnvironmentKey) ? machine.keys.value(EnvironmentKey)
                                                                : machine.keys.value(EnvironmentKey001);

    const QString volatileKey = QStringLiteral("volatile environment");
    const QString userKey = QStringLiteral("environment");
    const HiveText user = readHive(prefixDir + QLatin1String("/user.reg"), {volatileKey, userKey});
    s.volatileEnvironment = user.keys.value(volatileKey);
    s.userEnvironment = user.keys.value(userKey);
    return s;
}
