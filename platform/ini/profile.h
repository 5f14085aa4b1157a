#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace ini {

// The profile-string functions: one INI file read or changed per call, with the rules Windows gives
// its GetPrivateProfileString / WritePrivateProfileString.
// - Section and key names match without regard to case, and blanks around them do not count.
// - A value read loses the blanks around it and then one pair of enclosing quotes (" or ').
// - Every write reaches the file before the call returns, written whole and atomically; a write
//   that changes nothing leaves the file alone. A missing folder, or a file that exists but cannot
//   be read, makes the write fail; the file is then left as it was.
// - A missing file reads as empty.
// The writes return false on failure and, when error is given, say why there.

QString ProfileString(const QString &fileName, const QString &section, const QString &key,
                      const QString &defaultValue = {});
// The leading whole number of the value (sign, decimal digits); 0 when the value does not start
// with one; defaultValue when the key is missing or its value empty.
int ProfileInt(const QString &fileName, const QString &section, const QString &key, int defaultValue);
QStringList ProfileSectionNames(const QString &fileName);
QStringList ProfileSectionKeys(const QString &fileName, const QString &section);

bool WriteProfileString(const QString &fileName, const QString &section, const QString &key, const QString &value,
                        QString *error = nullptr);
// Several keys of one section in one write of the file: every value reaches it, or (on failure, or
// when a name could not be stored) none.
bool WriteProfileStrings(const QString &fileName, const QString &section,
                         const QList<std::pair<QString, QString>> &entries, QString *error = nullptr);
bool DeleteProfileKey(const QString &fileName, const QString &section, const QString &key, QString *error = nullptr);
bool DeleteProfileSection(const QString &fileName, const QString &section, QString *error = nullptr);

} // namespace ini
