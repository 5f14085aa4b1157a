/*
 * Reads, checks and writes FTP profile INI files through one field table that pairs each key with
 * its message label and FtpProfile member. entriesOf turns a profile into its key=value lines in
 * table order. ProfileRefusal uses those lines for its length and line-break checks, and
 * WriteProfileFile uses them for writing, so both see the same stored password form. Writing
 * refuses first, then makes the file owner-only before IniFile saves it. Reading falls back to a
 * default for each missing key, or to all defaults when any exception is thrown. The path helpers
 * map LastProfile values to files and back.
 */
#include "album/publish/ftpprofile.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "platform/ini/inifile.h"
#include "platform/core/error.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace document;
using namespace ini;

namespace publish {

namespace {

const QString Section = QStringLiteral("Directories");

struct Field
{
    const char *key;
    const char *label; // for messages
    // The FtpProfile member this key stores, read as profile.*member.
    QString FtpProfile::*member;
};

// The order here is the order in which the keys are written and checked.
const Field Fields[6] = {
    {"FTP", "FTP host name", &FtpProfile::FTPHost},
    {"User", "FTP user id", &FtpProfile::FTPUser},
    {"Password", "FTP password", &FtpProfile::FTPPassword},
    {"FTPHomeDirectory", "FTP home directory", &FtpProfile::FTPHomeDirectory},
    {"HTTPHomeDirectory", "web home directory", &FtpProfile::HTTPHomeDirectory},
    {"WWW", "website address", &FtpProfile::WebAddress},
};

const QString PasswordKey = QStringLiteral("Password");
// The key that holds the escaped password when its scrambled form would not fit on one line.
const QString EscapedKey = PasswordKey + QLatin1String(EscapedPasswordKey);

// A key=value line of the file, with the field it stores.
struct Entry
{
    const Field *field;
    QString key;
    QString value;
};

// The lines a profile is written as, in their order: the password
// scrambled, and escaped under a key of its own when its stored form would
// break its line.
QList<Entry> entriesOf(const FtpProfile &profile)
{
    QList<Entry> entries;
    for (const Field &field : Fields) {
        const QString &value = profile.*field.member;
        if (field.member != &FtpProfile::FTPPassword) {
            entries.append({&field, QLatin1String(field.key), value});
            continue;
        }
        const QString stored = ScramblePassword(value);
        if (FitsOneLine(stored)) {
            entries.append({&field, PasswordKey, stored});
        } else {
            // The plain key is written empty, so an older password stored under it does not
            // remain.
            entries.append({&field, PasswordKey, QString()});
            entries.append({&field, EscapedKey, EscapeStoredPassword(stored)});
        }
    }
    return entries;
}

} // namespace

FtpProfile ReadProfileFile(const QString &path)
{
    FtpProfile p;
    try {
        const IniFile ini(path);
        p.FTPHost = ini.ReadString(Section, QStringLiteral("FTP"), QLatin1String(PlaceholderFtpHost));
        p.FTPUser = ini.ReadString(Section, QStringLiteral("User"), QString());
        // The texts of both password keys go to StoredPasswordOf, and its result is unscrambled.
        p.FTPPassword = UnscramblePassword(
            StoredPasswordOf(ini.ReadString(Section, PasswordKey, QString()), ini.ReadString(Section, EscapedKey, {})));
        p.WebAddress = ini.ReadString(Section, QStringLiteral("WWW"), QLatin1String(PlaceholderWebHost));
        p.FTPHomeDirectory = ini.ReadString(Section, QStringLiteral("FTPHomeDirectory"), QStringLiteral("/"));
        p.HTTPHomeDirectory = ini.ReadString(Section, QStringLiteral("HTTPHomeDirectory"), QString());
    } catch (const std::exception &) {
        // An unreadable profile reads as a missing one: every default.
        p = FtpProfile{QLatin1String(PlaceholderFtpHost), {}, {}, QStringLiteral("/"), {},
                       QLatin1String(PlaceholderWebHost)};
    }
    return p;
}

void ReadFTPProfile(const QString &path, UploadValues &values)
{
    const FtpProfile p = ReadProfileFile(path);
    values.FTPHost = p.FTPHost;
    values.FTPUser = p.FTPUser;
    values.FTPPassword = p.FTPPassword;
    values.WebAddress = p.WebAddress;
    values.FTPHomeDirectory = p.FTPHomeDirectory;
    values.HTTPHomeDirectory = p.HTTPHomeDirectory;
}

QString ProfileRefusal(const FtpProfile &profile)
{
    if (!PasswordStorable(profile.FTPPassword))
        return QStringLiteral("The FTP password cannot be stored as it is: one of its characters would be changed. "
                              "Please choose another password.");
    for (const Entry &entry : entriesOf(profile)) {
        const Field &field = *entry.field;
        // Each key=value line of the file holds at most 255 bytes.
        const qsizetype room = IniFile::MaxLength - entry.key.toUtf8().size() - 1;
        if (entry.value.toUtf8().size() > room)
            return QStringLiteral("The %1 is too long: a profile stores at most %2 characters of it.")
                .arg(QLatin1String(field.label))
                .arg(field.member == &FtpProfile::FTPPassword ? room / 2 : room);
        // A line break would end the line early.
        if (!FitsOneLine(entry.value))
            return QStringLiteral("The %1 holds a character that a profile cannot store.")
                .arg(QLatin1String(field.label));
    }
    return {};
}

void WriteProfileFile(const QString &path, const FtpProfile &profile)
{
    const QString refusal = ProfileRefusal(profile);
    if (!refusal.isEmpty())
        throw core::Error(refusal);
    // Done before IniFile writes, so the file is owner-only before the password is in it.
    if (!KeepPrivate(path))
        throw core::Error(QStringLiteral("Cannot write the profile %1").arg(path));
    IniFile ini(path);
    const QList<Entry> entries = entriesOf(profile);
    for (const Entry &entry : entries)
        ini.WriteString(Section, entry.key, entry.value);
    // An escaped password written before must not outlive the password.
    if (std::none_of(entries.begin(), entries.end(), [](const Entry &entry) { return entry.key == EscapedKey; }))
        ini.DeleteKey(Section, EscapedKey);
    ini.UpdateFile();
}

bool KeepPrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT makes a missing file with owner-only rights (subject to the umask). The fchmod then
    // also narrows a file that already existed with wider rights. No O_TRUNC is given, so existing
    // keys stay for IniFile to update.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

QString ProfilesFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("profiles/");
}

QString ProfilePath(const QString &programFolder, const QString &profileName)
{
    // An absolute name is a profile remembered by its full path, so it is returned unchanged.
    if (QDir::isAbsolutePath(profileName))
        return profileName;
    return ProfilesFolder(programFolder) + profileName;
}

QString ProfileNameFor(const QString &programFolder, const QString &path)
{
    const QFileInfo file(path);
    // Example: programFolder "/opt/p/" and path "/opt/p/profiles/home.prf" give "home.prf". A
    // profile elsewhere gives its cleaned absolute path, which ProfilePath returns as it is.
    const QString folder = QDir::cleanPath(ProfilesFolder(programFolder));
    if (QDir::cleanPath(file.absolutePath()) == folder)
        return file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

} // namespace publish
