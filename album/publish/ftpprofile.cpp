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
    QString FtpProfile::*member;
};

const Field Fields[6] = {
    {"FTP", "FTP host name", &FtpProfile::FTPHost},
    {"User", "FTP user id", &FtpProfile::FTPUser},
    {"Password", "FTP password", &FtpProfile::FTPPassword},
    {"FTPHomeDirectory", "FTP home directory", &FtpProfile::FTPHomeDirectory},
    {"HTTPHomeDirectory", "web home directory", &FtpProfile::HTTPHomeDirectory},
    {"WWW", "website address", &FtpProfile::WebAddress},
};

QString storedValue(const FtpProfile &profile, const Field &field)
{
    const QString &value = profile.*field.member;
    return field.member == &FtpProfile::FTPPassword ? ScramblePassword(value) : value;
}

} // namespace

FtpProfile ReadProfileFile(const QString &path)
{
    FtpProfile p;
    try {
        const IniFile ini(path);
        p.FTPHost = ini.ReadString(Section, QStringLiteral("FTP"), QLatin1String(PlaceholderFtpHost));
        p.FTPUser = ini.ReadString(Section, QStringLiteral("User"), QString());
        p.FTPPassword = UnscramblePassword(ini.ReadString(Section, QStringLiteral("Password"), QString()));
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

void ReadFTPProfile(const QString &path, ProgramValues &values)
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
    for (const Field &field : Fields) {
        const QString value = storedValue(profile, field);
        // Each key=value line of the file holds at most 255 bytes.
        const qsizetype room = IniFile::MaxLength - qsizetype(qstrlen(field.key)) - 1;
        if (value.toUtf8().size() > room)
            return QStringLiteral("The %1 is too long: a profile stores at most %2 characters of it.")
                .arg(QLatin1String(field.label))
                .arg(field.member == &FtpProfile::FTPPassword ? room / 2 : room);
        // A line break would end the line early.
        for (const QChar c : value) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
                return QStringLiteral("The %1 holds a character that a profile cannot store.")
                    .arg(QLatin1String(field.label));
        }
    }
    return {};
}

void WriteProfileFile(const QString &path, const FtpProfile &profile)
{
    const QString refusal = ProfileRefusal(profile);
    if (!refusal.isEmpty())
        throw core::Error(refusal);
    if (!KeepPrivate(path))
        throw core::Error(QStringLiteral("Cannot write the profile %1").arg(path));
    IniFile ini(path);
    for (const Field &field : Fields)
        ini.WriteString(Section, QLatin1String(field.key), storedValue(profile, field));
    ini.UpdateFile();
}

bool KeepPrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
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
    if (QDir::isAbsolutePath(profileName))
        return profileName;
    return ProfilesFolder(programFolder) + profileName;
}

QString ProfileNameFor(const QString &programFolder, const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QDir::cleanPath(ProfilesFolder(programFolder));
    if (QDir::cleanPath(file.absolutePath()) == folder)
        return file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

} // namespace publish
