#pragma once

#include <QString>

// FTP profiles: small INI files (.PRF) in the program folder's profiles
// folder, one section [Directories] with six keys. The password is stored in
// the profile's own transform (ScramblePassword), which hides it from a glance
// and nothing more; so profile files are written readable by their owner only.
namespace document {
struct UploadValues;
}

namespace publish {

// Defaults of a missing profile or key, and the dialog's design texts.
inline constexpr char PlaceholderFtpHost[] = "ftp.yourwebsite.example";
inline constexpr char PlaceholderWebHost[] = "www.yourwebsite.example";

struct FtpProfile
{
    QString FTPHost;
    QString FTPUser;
    QString FTPPassword; // clear text in memory
    QString FTPHomeDirectory;
    QString HTTPHomeDirectory;
    QString WebAddress;
};

// Reads the six keys of the profile at path (defaults for a missing file or
// key) into values' FTPHost, FTPUser, FTPPassword, WebAddress,
// FTPHomeDirectory and HTTPHomeDirectory. ProfileName is not changed.
void ReadFTPProfile(const QString &path, document::UploadValues &values);
FtpProfile ReadProfileFile(const QString &path);

// Why profile cannot be stored as it is (a value too long for its line, a
// password the stored form cannot hold), or an empty text when it can.
QString ProfileRefusal(const FtpProfile &profile);

// Writes the six keys in their order, the password scrambled, into a file
// readable by its owner only. Throws core::Error with ProfileRefusal's
// text before anything is written, or IniError when the file cannot be
// written.
void WriteProfileFile(const QString &path, const FtpProfile &profile);

// Makes the file at path readable and writable by its owner only, creating it
// empty when it is missing. False when that cannot be done.
bool KeepPrivate(const QString &path);

// programFolder + "profiles/".
QString ProfilesFolder(const QString &programFolder);
// The file a LastProfile value names: a bare file name lies in the profiles
// folder; a profile kept outside it is remembered by its full path.
QString ProfilePath(const QString &programFolder, const QString &profileName);
// The LastProfile value for the profile file at path.
QString ProfileNameFor(const QString &programFolder, const QString &path);

} // namespace publish
