#include "album/document/programsettings.h"

#include "platform/fileio/windows1252.h"
#include "platform/ini/profile.h"
#include "platform/core/numbers.h"

using namespace ini;

namespace document {

namespace {

int wholeNumber(const MachineSettings &settings, const char *name, int defaultValue)
{
    const std::optional<QString> text = settings.value(QString::fromLatin1(name));
    if (!text)
        return defaultValue;
    return core::parseInt(*text).value_or(defaultValue);
}

// The transform works on the bytes of the Windows code page, as the profiles
// written on Windows hold them. The byte a character stands for: its code up
// to 0xFF, or its Windows-1252 byte (the euro sign is 0x80); -1 for a
// character the code page does not hold.
int byteCode(QChar c)
{
    if (c.unicode() <= 0xFF)
        return c.unicode();
    for (int b = 0x80; b < 0xA0; ++b) {
        if (fileio::windows1252Char(uchar(b)) == c.unicode())
            return b;
    }
    return -1;
}

// Stored characters are written as the Latin-1 character of their byte, so a
// profile file of ours reads back byte for byte; one written on Windows holds
// the bytes themselves, which read as their Windows-1252 characters.
QString shiftCodes(const QString &text, int direction)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int code = byteCode(out[i]);
        if (code < 0)
            continue; // outside the code page: kept as it is, both ways
        const uchar shifted = uchar((code + direction * int(i + 1)) & 0xFF);
        out[i] = direction > 0 ? QChar(shifted) : QChar(fileio::windows1252Char(shifted));
    }
    return out;
}

} // namespace

void ReadMachineSettings(MachineSettings &settings, ProgramValues &values)
{
    if (!settings.exists(QStringLiteral("FileMask")))
        settings.write(QStringLiteral("FileMask"), QStringLiteral("*.jpg;*.gif;*.png"));
    if (settings.exists(QStringLiteral("LastProfile"))) {
        values.ProfileName = settings.value(QStringLiteral("LastProfile")).value_or(QString());
    } else {
        values.ProfileName = QStringLiteral("default.prf");
        settings.write(QStringLiteral("LastProfile"), values.ProfileName);
    }
    values.SmallFileSize = wholeNumber(settings, "SmallFileSize", 10);
    values.SkipSmallFiles = wholeNumber(settings, "SkipSmallFiles", 0) != 0;
    values.LargeFileSize = wholeNumber(settings, "LargeFileSize", 200);
    values.SkipLargeFiles = wholeNumber(settings, "SkipLargeFiles", 0) != 0;
    values.Compression1 = StoredQuality(settings, QStringLiteral("Compression1"), 80);
    values.Compression2 = StoredQuality(settings, QStringLiteral("Compression2"), 97);
}

int StoredQuality(const MachineSettings &settings, const QString &name, int defaultValue)
{
    const std::optional<QString> text = settings.value(name);
    const std::optional<int> quality = text ? core::parseInt(*text) : std::nullopt;
    return quality && *quality >= 0 && *quality <= 100 ? *quality : defaultValue;
}

std::optional<int> PortFromText(const QString &text)
{
    const std::optional<int> port = core::parseInt(text);
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return port;
}

QString ReadAlbumCfg(const QString &fileName, ProgramValues &values, QStringList *warnings)
{
    const QString catalog = QStringLiteral("Catalog");
    const QString proxy = QStringLiteral("Proxy");
    values.LastCatalogPath = ProfileString(fileName, catalog, QStringLiteral("Last Catalog"));
    const QString lastDirectory = ProfileString(fileName, catalog, QStringLiteral("LastDirectory"));
    values.WindowTop = ProfileInt(fileName, catalog, QStringLiteral("Top"), 0);
    values.WindowLeft = ProfileInt(fileName, catalog, QStringLiteral("Left"), 0);
    values.WindowWidth = ProfileInt(fileName, catalog, QStringLiteral("Width"), 785);
    values.WindowHeight = ProfileInt(fileName, catalog, QStringLiteral("Height"), 570);
    values.ProxyEnabled = ProfileInt(fileName, proxy, QStringLiteral("Enable Proxy"), 0) != 0;
    values.ProxyName = ProfileString(fileName, proxy, QStringLiteral("Proxy Name"), QStringLiteral("ProxyAddress"));
    // A port the client would take modulo 65536 connects somewhere else.
    values.ProxyPort = 21;
    if (const QString port = ProfileString(fileName, proxy, QStringLiteral("Proxy Port")); !port.isEmpty()) {
        if (const std::optional<int> number = PortFromText(port))
            values.ProxyPort = *number;
        else if (warnings)
            *warnings << QStringLiteral("The proxy port \"%1\" in %2 is not a whole number from 1 to 65535, so "
                                        "port 21 is used. Please give the port in Proxy Settings.")
                             .arg(port, fileName);
    }
    values.FirewallType = ProfileString(fileName, proxy, QStringLiteral("Firewall Type"), QStringLiteral("User"));
    values.ProxyPassiveMode = ProfileInt(fileName, proxy, QStringLiteral("Passive Mode"), 0) != 0;
    values.ProxyUser = ProfileString(fileName, proxy, QStringLiteral("Proxy User"));
    values.ProxyPassword = UnscramblePassword(ProfileString(fileName, proxy, QStringLiteral("Proxy Password")));
    return lastDirectory;
}

QString ScramblePassword(const QString &plain)
{
    return shiftCodes(plain, 1);
}

QString UnscramblePassword(const QString &stored)
{
    return shiftCodes(stored, -1);
}

bool PasswordStorable(const QString &plain)
{
    return UnscramblePassword(ScramblePassword(plain)) == plain;
}

} // namespace document
