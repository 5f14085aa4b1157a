#pragma once

#include "album/document/programvalues.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace document {

// The per-machine settings of the album program: one registry key per setting
// under SOFTWARE\Morvane Software\Thumbs, holding one string value of the same
// name.
class MachineSettings
{
public:
    virtual ~MachineSettings() = default;

    // The value of setting name; nullopt when its key does not exist.
    virtual std::optional<QString> value(const QString &name) const = 0;
    virtual bool exists(const QString &name) const = 0;
    // Creates the key when missing, then writes the value.
    virtual void write(const QString &name, const QString &value) = 0;
    // The same, for a write the user asked for: false, with the reason in
    // error, when the setting could not be stored.
    bool writeChecked(const QString &name, const QString &value, QString *error)
    {
        return writeAllChecked({{name, value}}, error);
    }
    // Several settings in one save: every value is stored, or none is (false,
    // with the reason in error).
    virtual bool writeAllChecked(const QList<std::pair<QString, QString>> &settings, QString *error)
    {
        Q_UNUSED(error);
        for (const auto &[name, value] : settings)
            write(name, value);
        return true;
    }
};

// A JPEG quality setting: its whole number when it lies in 0..100, else
// (missing, not a number, out of range) defaultValue.
int StoredQuality(const MachineSettings &settings, const QString &name, int defaultValue);

// The start-up reads: FileMask and LastProfile created when missing, then the
// size filter and the JPEG qualities. A value that is not a whole number is
// taken as missing, so the default applies and the start goes on.
// LastProfile goes to files.ProfileName.
void ReadMachineSettings(MachineSettings &settings, ProgramFiles &files, MachineValues &machine);

// album.cfg at start: last album, window placement and proxy settings.
// Returns the [Catalog] LastDirectory value (empty when missing). A proxy
// port that is not a whole number from 1 to 65535 is refused: the default 21
// stays, and why is added to warnings.
QString ReadAlbumCfg(const QString &fileName, ProgramFiles &files, WindowPlacement &placement, UploadValues &upload,
                     QStringList *warnings = nullptr);

// The port of a connection: a whole number from 1 to 65535, else nothing.
std::optional<int> PortFromText(const QString &text);

// The stored-password transform: each character's Windows-1252 byte raised
// (scramble) or lowered (unscramble) by its 1-based position, modulo 256;
// characters the code page does not hold are kept as they are. A password
// reads back as itself exactly when PasswordStorable says so.
QString ScramblePassword(const QString &plain);
QString UnscramblePassword(const QString &stored);
// The C1 control characters at the places of the code page's own characters
// (U+0080 for the euro sign's 0x80, and so on) cannot be told from them once
// stored; nothing else is lost.
bool PasswordStorable(const QString &plain);

// A stored password whose stored form holds a line break or NUL (that of
// "abcdefghijÿ" holds a line feed) cannot stand on its line: it is kept
// under a key of its own (EscapedPasswordKey after the password's key), the
// password's key left empty, each line break, NUL and "%" of it written as
// "%" and two hexadecimal digits. Files without that key read as before.
inline constexpr char EscapedPasswordKey[] = " Escaped";
bool FitsOneLine(const QString &stored);
QString EscapeStoredPassword(const QString &stored);
QString UnescapeStoredPassword(const QString &escaped);
// The stored form from the values of the password's key and its escaped key.
QString StoredPasswordOf(const QString &value, const QString &escapedValue);

} // namespace document
