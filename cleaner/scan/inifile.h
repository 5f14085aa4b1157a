#pragma once

#include <QString>
#include <QStringList>

namespace scan {

// The INI file class the cleaner writes its backup files with and reads them back through.
// It holds no file content: every read and write goes to the profile-string functions with
// Path, so the file's layout, case rules and creation are theirs. Values are read whole.
class cInifile
{
public:
    // The result of the last write: non-zero means it reached the file.
    qint32 LastReturnCode() const { return m_lastReturnCode; }
    bool Success() const { return m_lastReturnCode != 0; }

    QString Default() const { return m_default; }
    void setDefault(const QString &sDefault) { m_default = sDefault; }
    QString Path() const { return m_path; }
    void setPath(const QString &sPath) { m_path = sPath; }
    QString Key() const { return m_key; }
    void setKey(const QString &sKey) { m_key = sKey; }
    QString Section() const { return m_section; }
    void setSection(const QString &sSection) { m_section = sSection; }

    // The text of Key in Section, Default when the key is missing.
    QString Value() const;
    // Writes the text under Key in Section, without any NUL character it holds.
    void setValue(const QString &sValue);

    void DeleteKey();
    void DeleteSection();

    // The key names of Section, and the section names of the file, each followed by a NUL.
    QString INISection() const;
    // Removes Section; the text given is not used.
    void setINISection(const QString &sSection);
    QString Sections() const;

    // The key names of Section in file order; iCount is their number.
    void EnumerateCurrentSection(QStringList &sKey, int &iCount) const;
    // The section names of the file in file order; iCount is their number.
    void EnumerateAllSections(QStringList &sSections, int &iCount) const;

    // The text's value as a 32-bit integer, lDefault when it is not a number.
    static qint32 CLngDefault(const QString &sString, qint32 lDefault);

private:
    QString m_path;
    QString m_section;
    QString m_key;
    QString m_default;
    qint32 m_lastReturnCode = 0;
};

} // namespace scan
