/*
 * Checks, stores and applies the [Proxy] section of album.cfg. ProxyRefusal rejects values that
 * the file's reader would not return unchanged. WriteProxySettings calls it, makes the file
 * owner-only, then writes every key in one WriteProfileStrings call. It quotes password values
 * whose ends the reader would strip, and splits the scrambled password into a plain key and an
 * escaped key when it would break its line. FirewallProxyType and UseProxy turn the settings into
 * the FTP client's proxy.
 */
#include "album/publish/proxysettings.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/publish/ftpprofile.h"
#include "platform/core/error.h"
#include "platform/ini/profile.h"

using namespace document;
using namespace ini;

namespace publish {

namespace {

bool holdsLineBreak(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull(); });
}

// album.cfg's reader drops blanks around a value and one pair of quotes.
bool readsBackAsItself(const QString &stored)
{
    // Examples: " a" and "x\n" fail the first test; "\"ab\"" fails as one quoted pair; a lone "\""
    // passes because it is shorter than 2.
    if (holdsLineBreak(stored) || stored.trimmed() != stored)
        return false;
    const bool quoted = stored.size() >= 2 && (stored.front() == u'"' || stored.front() == u'\'')
                        && stored.back() == stored.front();
    return !quoted;
}

// A value as album.cfg keeps it: in quotes when the reader would otherwise
// drop blanks or quotes at its ends. Values written before without quotes
// read as they always did.
QString KeptValue(const QString &value)
{
    // Example: " a" is kept as "\" a\"", and the reader drops the quotes to return " a". A value
    // "\"x\"" becomes "\"\"x\"\"", of which the reader drops only the outer pair.
    return readsBackAsItself(value) ? value : QLatin1Char('"') + value + QLatin1Char('"');
}

const QString PasswordKey = QStringLiteral("Proxy Password");
const QString EscapedKey = PasswordKey + QLatin1String(EscapedPasswordKey);

// The password's keys: its stored form, or (when that would break its line)
// nothing there and the stored form escaped under a key of its own. The
// escaped key is written only when it is used or was there before.
QList<std::pair<QString, QString>> passwordEntries(const QString &cfgFile, const QString &plain)
{
    const QString stored = ScramblePassword(plain);
    if (!FitsOneLine(stored))
        return {{PasswordKey, QString()}, {EscapedKey, KeptValue(EscapeStoredPassword(stored))}};
    QList<std::pair<QString, QString>> entries{{PasswordKey, KeptValue(stored)}};
    // An escaped key left by an earlier write is blanked so that it does not outlive the password;
    // the key is not added when it was never there. The key comparison ignores case.
    if (ProfileSectionKeys(cfgFile, QStringLiteral("Proxy")).contains(EscapedKey, Qt::CaseInsensitive))
        entries.append({EscapedKey, QString()});
    return entries;
}

} // namespace

ProxySettings ProxySettingsOf(const UploadValues &v)
{
    return {v.ProxyEnabled, v.ProxyName, v.ProxyPort, v.FirewallType, v.ProxyPassiveMode, v.ProxyUser, v.ProxyPassword};
}

void TakeProxySettings(const ProxySettings &proxy, UploadValues &v)
{
    v.ProxyEnabled = proxy.ProxyEnabled;
    v.ProxyName = proxy.ProxyName;
    v.ProxyPort = proxy.ProxyPort;
    v.FirewallType = proxy.FirewallType;
    v.ProxyPassiveMode = proxy.ProxyPassiveMode;
    v.ProxyUser = proxy.ProxyUser;
    v.ProxyPassword = proxy.ProxyPassword;
}

QString ProxyRefusal(const ProxySettings &proxy)
{
    // Only these three texts are checked for line breaks, blanks at the ends and quotes; the port
    // and the password are checked below.
    const std::pair<const QString *, const char *> texts[] = {{&proxy.ProxyName, "proxy name"},
                                                              {&proxy.FirewallType, "firewall type"},
                                                              {&proxy.ProxyUser, "firewall user id"}};
    for (const auto &[text, label] : texts) {
        if (holdsLineBreak(*text))
            return QStringLiteral("The %1 holds a character that album.cfg cannot store.").arg(QLatin1String(label));
        if (!readsBackAsItself(*text))
            return QStringLiteral("The %1 cannot begin or end with a blank or stand in quotes: album.cfg would not "
                                  "keep it as it is.")
                .arg(QLatin1String(label));
    }
    // Example: ports 0 and 65536 are refused, while 21 and 65535 pass.
    if (proxy.ProxyPort < 1 || proxy.ProxyPort > 65535)
        return QLatin1String(BadProxyPortText);
    if (!PasswordStorable(proxy.ProxyPassword))
        return QStringLiteral("The firewall password cannot be stored as it is: one of its characters would be "
                              "changed. Please choose another password.");
    return {};
}

void WriteProxySettings(const QString &cfgFile, const ProxySettings &proxy)
{
    const QString refusal = ProxyRefusal(proxy);
    if (!refusal.isEmpty())
        throw core::Error(refusal);
    // Runs before any key is written, so the password never goes into a file that others can read;
    // it also creates a missing album.cfg.
    if (!KeepPrivate(cfgFile))
        throw core::Error(QStringLiteral("Cannot write the proxy settings into %1").arg(cfgFile));
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<std::pair<QString, QString>> entries{{QStringLiteral("Enable Proxy"), flag(proxy.ProxyEnabled)},
                                               {QStringLiteral("Proxy Name"), proxy.ProxyName},
                                               {QStringLiteral("Proxy Port"), QString::number(proxy.ProxyPort)},
                                               {QStringLiteral("Firewall Type"), proxy.FirewallType},
                                               {QStringLiteral("Passive Mode"), flag(proxy.ProxyPassiveMode)},
                                               {QStringLiteral("Proxy User"), proxy.ProxyUser}};
    // These six texts need no KeptValue: ProxyRefusal above has already required each of them to
    // read back as itself.
    entries += passwordEntries(cfgFile, proxy.ProxyPassword);
    QString error;
    // The error text filled in by WriteProfileStrings becomes the exception's message.
    if (!WriteProfileStrings(cfgFile, QStringLiteral("Proxy"), entries, &error))
        throw core::Error(error);
}

std::optional<ftp::ProxyType> FirewallProxyType(const QString &firewallType)
{
    // The comparison is exact and case-sensitive, so "user" names no type.
    if (firewallType == QLatin1String("User"))
        return ftp::ProxyType::UserSite;
    if (firewallType == QLatin1String("Open"))
        return ftp::ProxyType::Open;
    if (firewallType == QLatin1String("Site"))
        return ftp::ProxyType::Site;
    return std::nullopt;
}

void UseProxy(ftp::ConnectionSettings &client, const ProxySettings &proxy)
{
    if (!proxy.ProxyEnabled) {
        // Only the type is reset; the host, port and login from earlier settings stay in the
        // client.
        client.proxy.type = ftp::ProxyType::None;
        return;
    }
    client.proxy.host = proxy.ProxyName;
    client.proxy.port = proxy.ProxyPort;
    client.proxy.userName = proxy.ProxyUser;
    client.proxy.password = proxy.ProxyPassword;
    // An unknown firewall type keeps the client's current type, which can be None if this client
    // was earlier given disabled settings.
    client.proxy.type = FirewallProxyType(proxy.FirewallType).value_or(client.proxy.type);
}

} // namespace publish
