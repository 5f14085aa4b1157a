#pragma once

#include "platform/ftp/ftpclient.h"

#include <QString>

#include <optional>

namespace document {
struct UploadValues;
}

// The proxy or firewall the upload and the wizard's connection test go
// through: section [Proxy] of album.cfg. The password is kept there in the
// stored form of the profiles (ScramblePassword), which hides it from a glance
// and nothing more, so album.cfg is kept readable by its owner only.
namespace publish {

struct ProxySettings
{
    bool ProxyEnabled = false;
    QString ProxyName = QStringLiteral("ProxyAddress");
    int ProxyPort = 21;
    QString FirewallType = QStringLiteral("User"); // "User", "Open", "Site"; any other text sets no type
    bool ProxyPassiveMode = false;                 // the wizard's connection test only
    QString ProxyUser;
    QString ProxyPassword; // clear text in memory
};

ProxySettings ProxySettingsOf(const document::UploadValues &values);
void TakeProxySettings(const ProxySettings &proxy, document::UploadValues &values);

// Said when a typed port is not one (document::PortFromText).
inline constexpr char BadProxyPortText[] = "The proxy port must be a whole number from 1 to 65535.";

// Why proxy cannot be stored as it is (a line break in a text, blanks or
// quotes around a name, which album.cfg's reader drops, a password whose
// stored form would not read back as itself), or an empty text.
QString ProxyRefusal(const ProxySettings &proxy);

// Writes the seven keys of section [Proxy] into cfgFile in one save, the
// password scrambled, the file readable by its owner only. Throws
// core::Error with ProxyRefusal's text, or with the reason the file could
// not be written; album.cfg is then as it was.
void WriteProxySettings(const QString &cfgFile, const ProxySettings &proxy);

// The client's login type for a firewall type, compared exactly; nothing for
// a text that names none.
std::optional<ftp::ProxyType> FirewallProxyType(const QString &firewallType);

// The client's proxy from the proxy settings: through the proxy when it is
// enabled (a firewall type naming no login type leaves the client's type as
// it is), else directly.
void UseProxy(ftp::ConnectionSettings &client, const ProxySettings &proxy);

} // namespace publish
