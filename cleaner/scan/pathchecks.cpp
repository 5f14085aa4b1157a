/*
 * Turns registry values into paths and records as problems those that name nothing on the drives.
 * CheckPathExistinDirectory picks a check by scan section. Each check narrows the value to one
 * path, resolving bare names and folder variables against the context's folders. report adds a
 * ProblemRecord to context.lvwErrors when PathExists finds nothing there. Command lines go through
 * the rules of commandline.h, and reportCommandLine judges their candidates; every check but
 * CheckCommandLine runs inside trapErrors, so a failure is logged and the scan goes on.
 */
#include "cleaner/scan/pathchecks.h"

#include "cleaner/scan/commandline.h"
#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/pathhelpers.h"
#include "cleaner/scan/scansection.h"
#include "cleaner/scan/textpos.h"

#include <QRegularExpression>
#include <QUrl>

#include <initializer_list>

using namespace registry;
using namespace winenv;

namespace scan {

using textpos::find;
using textpos::from;
using textpos::has;

namespace {

void report(ScanContext &context, const CheckArgs &args, const QString &path)
{
    if (!PathExists(context, path))
        AddProblemRecord(context, args, path);
}

// A command line names its program up to some blank; when the text up to one of its
// blanks is an existing file, the rest were arguments and the program is there. (A folder
// does not count: C:\Program Files is no program of C:\Program Files (x86)\App\app.exe.)
void reportCommandLine(ScanContext &context, const CheckArgs &args, const QString &candidate)
{
    // For C:\Program Files\App\app.exe -x the whole text is missing, but its prefix C:\Program
    // Files\App\app.exe is a file, so nothing is recorded. Only when no prefix is a file is the
    // whole candidate recorded.
    if (PathExists(context, candidate))
        return;
    for (const QString &prefix : blankPrefixes(candidate)) {
        if (context.environment.isFile(prefix))
            return;
    }
    AddProblemRecord(context, args, candidate);
}

QString systemPathOf(ScanContext &context, const QString &name)
{
    return PathInFolder(context.systemDirectory(), name);
}

// A path through one of the folder variables is resolved by CheckAllSystemdirectory, a bare
// file name lies in the system folder, and any other path is taken as it stands.
void reportLibrary(ScanContext &context, const CheckArgs &args, std::initializer_list<const char *> variables)
{
    // The first variable found decides. A path with no backslash, such as x.ocx, is looked for in
    // the system folder.
    for (const char *variable : variables) {
        if (has(args.path, QLatin1String(variable))) {
            CheckAllSystemdirectory(context, args);
            return;
        }
    }
    if (!has(args.path, kBackslash))
        report(context, args, systemPathOf(context, args.path));
    else
        report(context, args, args.path);
}

// The text from the drive letter before the first ":\" on.
QString fromDriveLetter(const QString &path)
{
    return from(path, find(path, kDriveRoot) - 1);
}

QString lastComponent(const QString &keyPath)
{
    // With no backslash, lastIndexOf gives -1, so the whole key path comes back.
    return keyPath.mid(keyPath.lastIndexOf(QLatin1Char('\\')) + 1);
}

bool equalsIgnoringCase(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool PathExists(ScanContext &context, const QString &windowsPath)
{
    // Any state but Missing counts as existing, a folder included.
    return context.environment.pathState(windowsPath) != PathState::Missing;
}

void AddProblemRecord(ScanContext &context, const CheckArgs &args, const QString &text)
{
    ProblemRecord record;
    record.MainKey = mainKeyText(args.root);
    // An unnamed value is recorded under defaultValueName.
    record.KeyName = args.valueName.isEmpty() ? defaultValueName : args.valueName;
    record.KeyValue = text;
    record.Section = args.section;
    record.FullKeyPath = args.keyPath;
    record.MainKeyName = mainKeyName(args.root);
    context.lvwErrors.append(record);
}

std::optional<QString> pathOfUrl(const QString &text)
{
    // The scheme needs at least two characters, so the drive letter of C:\x is no scheme and such
    // text comes back unchanged. Any scheme but file gives nullopt.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
    const QRegularExpressionMatch match = scheme.match(text);
    if (!match.hasMatch())
        return text;
    if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QString path = QUrl::fromPercentEncoding(text.mid(match.capturedLength()).toUtf8());
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // file:///C:/x names C:\x; file://server/share/x names \\server\share\x.
    if (path.startsWith(QLatin1String("\\\\\\")))
        path.remove(0, 3);
    else if (!path.startsWith(QLatin1String("\\\\")) && path.startsWith(kBackslash) && path.size() > 2
             && path.at(2) == QLatin1Char(':'))
        path.remove(0, 1);
    return path;
}

void CheckPathExistinDirectory(ScanContext &context, const QString &valueText, const QString &section,
                               const QString &valueName, RegRoot root, const QString &keyPath)
{
    using namespace SectionName;
    trapErrors(QStringLiteral("CheckPathExistinDirectory"), [&] {
        // A cancelled scan ends here, before any check.
        if (blnCancelScan)
            return;
        CheckArgs args{root, valueName, valueText, section, keyPath};
        if (section == QLatin1String(RegistryIntegrity)) {
            CheckRegistryIntegrity(context, args);
        } else if (section == QLatin1String(ActiveX) || section == QLatin1String(ActiveXSubsections)) {
            CheckRegistryActiveXComponent(context, args);
        } else if (section == QLatin1String(FileExtensions)) {
            CheckOpenWithList(context, args);
        } else if (section == QLatin1String(ApplicationPaths)) {
            // In MUICache the value name is what is checked, and names that begin with @ are
            // skipped.
            if (equalsIgnoringCase(keyPath, "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache")) {
                if (valueName.startsWith(QLatin1Char('@')))
                    return;
                args.path = valueName;
            }
            CheckApplicationPath(context, args);
        } else if (section == QLatin1String(WindowsFonts)) {
            CheckWindowsFontpath(context, args);
        } else if (section == QLatin1String(HelpFiles)) {
            CheckHelpFilesPath(context, args);
        } else if (section == QLatin1String(MicrosoftShared)) {
            // For SharedDLLs the value name, not the value, is the path checked.
            if (equalsIgnoringCase(keyPath, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"))
                args.path = valueName;
            CheckMicrosoftSharedPath(context, args);
        } else if (section == QLatin1String(WindowsStartup) || section == QLatin1String(UninstallSection)) {
            CheckCommandLine(context, args);
        } else if (section == QLatin1String(VxDSection)) {
            CheckVirtualDeviceSection(context, args);
        }
    });
}

void CheckRegistryIntegrity(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckRegistryIntegrity"), [&] {
        args.valueName.clear();
        // The cleared name makes the record use defaultValueName, and the recorded text is fixed.
        AddProblemRecord(context, args, QStringLiteral("(value not set)"));
    });
}

void CheckOpenWithList(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckRegistryActiveXComponent"), [&] {
        args.valueName.clear();
        // The record holds the key path itself, not any file.
        AddProblemRecord(context, args, args.keyPath);
    });
}

void CheckRegistryActiveXComponent(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckRegistryActiveXComponent"), [&] {
        if (args.path.isEmpty())
            return;
        // Program identifiers are names, not files, though they hold dots.
        const QString key = lastComponent(args.keyPath);
        if (equalsIgnoringCase(key, "ProgID") || equalsIgnoringCase(key, "VersionIndependentProgID"))
            return;
        // Line breaks go first, then a file: URL becomes a path. A value with no dot, or whose
        // extension is not dll, ax or ocx, is not checked.
        const std::optional<QString> path = pathOfUrl(RemoveEnter(args.path));
        if (!path)
            return;
        args.path = *path;
        if (!has(args.path, kDot))
            return;
        const QString extension = GetFileExtension(args.path);
        if (extension != QLatin1String("dll") && extension != QLatin1String("ax") && extension != QLatin1String("ocx"))
            return;
        reportLibrary(context, args, {"%Sysroot%", "%Systemroot%", "%ProgramFiles%", "%commonprogramfiles%"});
    });
}

void CheckAllSystemdirectory(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckAllSystemdirectory"), [&] {
        QString path;
        if (has(args.path, QStringLiteral("%Systemroot%"))) {
            path = context.windowsDirectory() + CheckSystemRootDirectory(args.path);
        } else if (const int at = find(args.path, QStringLiteral("%ProgramFiles%"))) {
            path = context.programFilesPath() + from(args.path, at + 14);
        } else {
            path = context.commonProgramFilesPath() + CheckCommonProgramFilesPath(args.path);
        }
        report(context, args, path);
    });
}

void CheckApplicationPath(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckApplicationPath"), [&] {
        if (args.path.isEmpty())
            return;
        args.path = RemoveEnter(args.path);
        const QString extension = GetFileExtension(args.path);
        // Only tmp, dll and exe values are checked; other extensions are left alone.
        if (extension != QLatin1String("tmp") && extension != QLatin1String("dll") && extension != QLatin1String("exe"))
            return;
        reportLibrary(context, args, {"%ProgramFiles%", "%Systemroot%", "%commonprogramfiles%"});
    });
}

void CheckWindowsFontpath(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckWindowsFontpath"), [&] {
        // A value holding .FON is skipped. A bare name such as a.ttf is looked for in the Fonts
        // folder of the Windows folder.
        if (args.path.isEmpty() || has(args.path, QStringLiteral(".FON")))
            return;
        if (!has(args.path, kBackslash))
            report(context, args, GetPathWithSlash(context.windowsDirectory()) + QStringLiteral("Fonts\\") + args.path);
        else
            report(context, args, args.path);
    });
}

void CheckHelpFilesPath(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckHelpFilesPath"), [&] {
        if (args.path.isEmpty())
            return;
        // The value is the folder and the value name is the file, so C:\Help with name a.hlp gives
        // C:\Help\a.hlp. A value already ending in a backslash gets no second one.
        const QString folder = args.path.endsWith(kBackslash) ? args.path : GetPathWithSlash(args.path);
        const QString path = folder + args.valueName;
        if (!has(path, kBackslash))
            report(context, args, systemPathOf(context, args.path));
        else
            report(context, args, path);
    });
}

void CheckMicrosoftSharedPath(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckMicrosoftSharedPath"), [&] {
        if (args.path.isEmpty() || !has(args.path, kDot))
            return;
        if (has(args.path, kBackslash)) {
            if (!has(args.path, kDriveRoot))
                return;
            const QString path = fromDriveLetter(args.path);
            if (GetFileExtension(path).size() == 3)
                report(context, args, path);
            return;
        }
        // A bare name with a wildcard names no single file, so it is skipped. Other bare names
        // with a three-letter extension are looked for in the system folder.
        if (has(args.path, QStringLiteral("*")))
            return;
        if (GetFileExtension(args.path).size() == 3)
            report(context, args, systemPathOf(context, args.path));
    });
}

void CheckVirtualDeviceSection(ScanContext &context, CheckArgs args)
{
    trapErrors(QStringLiteral("CheckVirtualDeviceSection"), [&] {
        if (args.path.isEmpty() || !has(args.path, kDot))
            return;
        // A path with backslashes but no drive root, such as \x\a.vxd, is not checked.
        if (!has(args.path, kBackslash))
            report(context, args, systemPathOf(context, args.path));
        else if (has(args.path, kDriveRoot))
            report(context, args, fromDriveLetter(args.path));
    });
}

void CheckCommandLine(ScanContext &context, CheckArgs args)
{
    // Each candidate a rule forms is judged at once, in the rule's order.
    const CandidateReport reportCandidate = [&](const QString &candidate) {
        reportCommandLine(context, args, candidate);
    };
    const QString system = context.systemDirectory();
    // Every start-up value is cut as an uninstall string, while uninstall values get the rule
    // their value name picks.
    if (args.section == QLatin1String(SectionName::WindowsStartup))
        CheckUninstallString(args.path, system, reportCandidate);
    else
        CheckUninstallFilePath(args.valueName, args.path, system, reportCandidate);
}

} // namespace scan
