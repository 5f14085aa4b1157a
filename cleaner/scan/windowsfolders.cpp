/*
 * Reads the installation's folder names from the environment or from the registry, each read run
 * under trapErrors with a label naming the lookup, and strips every trailing backslash from the
 * result.
 */
#include "cleaner/scan/windowsfolders.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registrywrappers.h"

using namespace registry;

namespace scan {

namespace {

QString folderOf(const char *label, const std::function<QString()> &read)
{
    QString folder;
    // The assignment happens only when read returns, so a read that throws leaves folder empty.
    trapErrors(QString::fromLatin1(label), [&] { folder = read(); });
    // A loop rather than one chop, so "C:\windows\\" also ends as "C:\windows"; a root such as
    // "C:\" becomes "C:".
    while (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

QString currentVersionFolder(Registry &registry, const char *name, const char *label)
{
    return folderOf(label, [&] {
        QString text;
        QueryValue(registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                   QString::fromLatin1(name), text);
        return text.trimmed();
    });
}

} // namespace

QString GetWindowsDirectory(ScanEnvironment &environment)
{
    return folderOf("GetWindowsDirectory", [&] { return environment.windowsDirectory(); });
}

QString GetSystemDirectory(ScanEnvironment &environment)
{
    return folderOf("GetSystemDirectory", [&] { return environment.systemDirectory(); });
}

QString GetProgramFilesPath(Registry &registry)
{
    return currentVersionFolder(registry, "ProgramFilesDir", "GetProgramFilesPath");
}

QString GetCommonProgramFilesPath(Registry &registry)
{
    return currentVersionFolder(registry, "CommonFilesDir", "GetCommonProgramFilesPath");
}

} // namespace scan
