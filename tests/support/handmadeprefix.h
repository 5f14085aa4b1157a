#pragma once

// A Wine prefix written by hand, for tests that need a prefix's layout but not Wine itself:
// system.reg and user.reg with a few keys, drive_c with the Windows folders, and the drive
// links of dosdevices as wineboot makes them (c: -> ../drive_c, z: -> /).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace testsupport {

class HandMadePrefix
{
public:
    // Makes the prefix in folder (which must exist); ok() says whether every part was made.
    explicit HandMadePrefix(const QString &folder) : m_path(folder)
    {
        m_ok = QDir(folder).mkpath(QStringLiteral("drive_c/windows/system32"))
               && QDir(folder).mkpath(QStringLiteral("drive_c/users/me"))
               && QDir(folder).mkpath(QStringLiteral("dosdevices"))
               && link(QStringLiteral("../drive_c"), QStringLiteral("dosdevices/c:"))
               && link(QStringLiteral("/"), QStringLiteral("dosdevices/z:"))
               && write(QStringLiteral("system.reg"),
                        "WINE REGISTRY Version 2\n"
                        ";; All keys relative to \\\\Machine\n\n"
                        "#arch=win32\n\n"
                        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
                        "#time=1d9\n"
                        "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
                        "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n\n"
                        "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000000\n"
                        "#time=1d9\n"
                        "\"SystemRoot\"=\"C:\\\\windows\"\n")
               && write(QStringLiteral("user.reg"), QByteArray(userHiveHeader)
                                                        + "[Environment] 1700000000\n"
                                                          "#time=1d9\n"
                                                          "\"TEMP\"=\"C:\\\\users\\\\me\\\\Temp\"\n");
    }

    // The first lines of user.reg, as Wine writes them.
    static constexpr char userHiveHeader[] = "WINE REGISTRY Version 2\n"
                                             ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                                             "#arch=win32\n\n";

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    QString driveC() const { return m_path + QStringLiteral("/drive_c"); }

private:
    bool link(const QString &target, const QString &name) const
    {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(m_path + u'/' + name).constData())
               == 0;
    }
    bool write(const QString &name, const QByteArray &text) const
    {
        QFile f(m_path + u'/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    QString m_path;
    bool m_ok = false;
};

} // namespace testsupport
