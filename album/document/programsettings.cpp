/*
 * Reads the machine settings and album.cfg at start, turning missing or malformed text into
 * defaults, and implements the reversible password storage. A password is scrambled by a
 * per-position byte shift over Windows-1252. When the result holds a line break or NUL, it is also
 * percent-escaped under a separate key. Reading takes the plain key when it is not empty, else
 * unescapes the other, then unscrambles.
 */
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
    // A missing key and unparsable text both fall back to defaultValue.
    return core::parseInt(*text).value_or(defaultValue);
}

// The transform works on the bytes of the Windows code page, as the profiles
// written on Windows hold them. The byte a character stands for: its code up
// to 0xFF, or its Windows-1252 byte (the euro sign is 0x80); -1 for a
// character the code page does not hold.
int byteCode(QChar c)
{
    // Latin-1 characters, the C1 controls included, are their own byte.
    if (c.unicode() <= 0xFF)
        return c.unicode();
    // Windows-1252 differs from Latin-1 only in 0x80..0x9F, so only those bytes are searched.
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
        // The shift uses the position even after skipped characters. Scrambling "ab" gives 0x61+1
        // and 0x62+2, so "bd". A "ÿ" (255) at position 11 gives 266 & 0xFF = 10, a line feed.
        // Unscrambling subtracts, and & 0xFF wraps values below zero up to 255.
        const uchar shifted = uchar((code + direction * int(i + 1)) & 0xFF);
        // Scrambled bytes become Latin-1 characters, and unscrambled ones become Windows-1252
        // characters, so 0x80 reads back as the euro sign.
        out[i] = direction > 0 ? QChar(shifted) : QChar(fileio::windows1252Char(shifted));
    }
    return out;
}

} // namespace

void ReadMachineSettings(MachineSettings &settings, ProgramFiles &files, MachineValues &machine)
{
    // The mask is written only when absent, so an existing mask is kept.
    if (!settings.exists(QStringLiteral("FileMask")))
        settings.write(QStringLiteral("FileMask"), QStringLiteral("*.jpg;*.gif;*.png"));
    if (settings.exists(QStringLiteral("LastProfile"))) {
        // A key whose value is missing or empty gives an empty profile name, not the default.
        files.ProfileName = settings.value(QStringLiteral("LastProfile")).value_or(QString());
    } else {
        files.ProfileName = QStringLiteral("default.prf");
        settings.write(QStringLiteral("LastProfile"), files.ProfileName);
    }
    machine.SmallFileSize = wholeNumber(settings, "SmallFileSize", 10);
    machine.SkipSmallFiles = wholeNumber(settings, "SkipSmallFiles", 0) != 0;
    machine.LargeFileSize = wholeNumber(settings, "LargeFileSize", 200);
    machine.SkipLargeFiles = wholeNumber(settings, "SkipLargeFiles", 0) != 0;
    machine.Compression1 = StoredQuality(settings, QStringLiteral("Compression1"), 80);
    machine.Compression2 = StoredQuality(settings, QStringLiteral("Compression2"), 97);
}

int StoredQuality(const MachineSettings &settings, const QString &name, int defaultValue)
{
    const std::optional<QString> text = settings.value(name);
    const std::optional<int> quality = text ? core::parseInt(*text) : std::nullopt;
    // Bounds are inclusive: "100" is kept, while "101" and "-5" give defaultValue.
    return quality && *quality >= 0 && *quality <= 100 ? *quality : defaultValue;
}

std::optional<int> PortFromText(const QString &text)
{
    const std::optional<int> port = core::parseInt(text);
    // "0" and "65536" are refused, so a port is never wrapped into range.
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return port;
}

QString ReadAlbumCfg(const QString &fileName, ProgramFiles &files, WindowPlacement &placement, UploadValues &upload,
                     QStringList *warnings)
{
    const QString catalog = QStringLiteral("Catalog");
    const QString proxy = QStringLiteral("Proxy");
    files.LastCatalogPath = ProfileString(fileName, catalog, QStringLiteral("Last Catalog"));
    const QString lastDirectory = ProfileString(fileName, catalog, QStringLiteral("LastDirectory"));
    placement.WindowTop = ProfileInt(fileName, catalog, QStringLiteral("Top"), 0);
    placement.WindowLeft = ProfileInt(fileName, catalog, QStringLiteral("Left"), 0);
    placement.WindowWidth = ProfileInt(fileName, catalog, QStringLiteral("Width"), 785);
    placement.WindowHeight = ProfileInt(fileName, catalog, QStringLiteral("Height"), 570);
    upload.ProxyEnabled = ProfileInt(fileName, proxy, QStringLiteral("Enable Proxy"), 0) != 0;
    upload.ProxyName = ProfileString(fileName, proxy, QStringLiteral("Proxy Name"), QStringLiteral("ProxyAddress"));
    // A port the client would take modulo 65536 connects somewhere else.
    upload.ProxyPort = 21;
    // An empty or missing port keeps 21 without a word; only a non-empty bad one warns, and only
    // when warnings is given.
    if (const QString port = ProfileString(fileName, proxy, QStringLiteral("Proxy Port")); !port.isEmpty()) {
        if (const std::optional<int> number = PortFromText(port))
            upload.ProxyPort = *number;
        else if (warnings)
            *warnings << QStringLiteral("The proxy port \"%1\" in %2 is not a whole number from 1 to 65535, so "
                                        "port 21 is used. Please give the port in Proxy Settings.")
                             .arg(port, fileName);
    }
    upload.FirewallType = ProfileString(fileName, proxy, QStringLiteral("Firewall Type"), QStringLiteral("User"));
    upload.ProxyPassiveMode = ProfileInt(fileName, proxy, QStringLiteral("Passive Mode"), 0) != 0;
    upload.ProxyUser = ProfileString(fileName, proxy, QStringLiteral("Proxy User"));
    const QString passwordKey = QStringLiteral("Proxy Password");
    // The plain key wins when it is not empty; otherwise the escaped key's value is decoded, then
    // the shift is undone.
    upload.ProxyPassword = UnscramblePassword(
        StoredPasswordOf(ProfileString(fileName, proxy, passwordKey),
                         ProfileString(fileName, proxy, passwordKey + QLatin1String(EscapedPasswordKey))));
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
    // U+0080 at position 1 is stored as U+0081 and reads back as the euro sign, so this returns
    // false for it.
    return UnscramblePassword(ScramblePassword(plain)) == plain;
}

namespace {

bool breaksALine(QChar c)
{
    // Carriage return, line feed and NUL are the characters kept out of a stored line.
    return c == u'\r' || c == u'\n' || c.isNull();
}

} // namespace

bool FitsOneLine(const QString &stored)
{
    return std::none_of(stored.begin(), stored.end(), breaksALine);
}

QString EscapeStoredPassword(const QString &stored)
{
    QString out;
    for (const QChar c : stored) {
        if (breaksALine(c) || c == u'%')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString UnescapeStoredPassword(const QString &escaped)
{
    const auto hexDigit = [](QChar c) {
        const char16_t u = c.toLower().unicode();
        return u >= u'0' && u <= u'9' ? u - u'0' : u >= u'a' && u <= u'f' ? u - u'a' + 10 : -1;
    };
    QString out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // Decoding needs "%" followed by two hex digits of either case; any other "%", such as one
        // at the end, is copied unchanged, so "50%" stays "50%".
        const int high = escaped[i] == u'%' && i + 2 < escaped.size() ? hexDigit(escaped[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(escaped[i + 2]) : -1;
        if (low >= 0) {
            out += QChar(char16_t(high * 16 + low));
            i += 2;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

QString StoredPasswordOf(const QString &value, const QString &escapedValue)
{
    // When both values are empty, the password is empty.
    return value.isEmpty() ? UnescapeStoredPassword(escapedValue) : value;
}

} // namespace document
