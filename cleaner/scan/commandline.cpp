/*
 * Pulls file paths out of registry command lines so that they can be checked.
 * commandLineCandidates picks the checker by section: start-up values go through
 * CheckUninstallString, and uninstall values through CheckUninstallFilePath, which dispatches on
 * the value's name; other sections yield nothing. The checkers pass each path they find to the
 * report callback, and hand bare file names to the system directory. Positions come from textpos,
 * where a zero from find is treated as no match, and each checker runs its body inside trapErrors
 * under its own name. blankPrefixes is a separate helper that lists the text before each run of
 * blanks.
 */
#include "cleaner/scan/commandline.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/pathhelpers.h"
#include "cleaner/scan/scansection.h"
#include "cleaner/scan/textpos.h"

namespace scan {

using textpos::find;
using textpos::first;
using textpos::from;
using textpos::has;

namespace {

const QString kBlank = QStringLiteral(" ");

// A path whose extension (after its first ".") is not three characters long is cut to
// end three characters after that ".".
QString cutAfterExtension(const QString &path)
{
    const int dot = find(path, kDot);
    // With no dot the path comes back unchanged.
    if (dot && RemoveEnter(from(path, dot + 1)).size() != 3)
        return first(path, dot + 3);
    return path;
}

} // namespace

void CheckUninstallFilePath(const QString &valueName, const QString &value, const QString &systemDirectory,
                            const CandidateReport &report)
{
    trapErrors(QStringLiteral("CheckUninstallFilePath"), [&] {
        // The name is compared upper-cased, so "UninstallString" and "UNINSTALLSTRING" are treated
        // alike; a name matching none of the six reports nothing.
        const QString name = valueName.toUpper();
        if (name == QLatin1String("UNINSTALLSTRING") || name == QLatin1String("UNINSTALLPATH"))
            CheckUninstallString(value, systemDirectory, report);
        else if (name == QLatin1String("QUIETUNINSTALLSTRING"))
            CheckQuietUninstallString(value, systemDirectory, report);
        else if (name == QLatin1String("INSTALLSOURCE") || name == QLatin1String("MODIFYPATH")
                 || name == QLatin1String("DISPLAYICON"))
            CheckInstallSource(value, systemDirectory, report);
    });
}

void CheckInstallSource(const QString &value, const QString &systemDirectory, const CandidateReport &report)
{
    trapErrors(QStringLiteral("CheckInstallSource"), [&] {
        if (value.isEmpty())
            return;
        QString path = RemoveEnter(value);
        if (!has(path, kDot))
            return;
        // A value without a backslash is taken as a file in the system directory, unless it is a
        // web address.
        if (!has(path, kBackslash)) {
            if (has(path, QStringLiteral(":/")))
                return; // a web address
            report(PathInFolder(systemDirectory, RemoveBackSlashandComma(path)));
            return;
        }
        // With a backslash, the path counts only from one place before the drive root onward, and
        // a path with no drive root is ignored.
        const int drive = find(path, kDriveRoot);
        if (!drive)
            return;
        report(RemoveBackSlashandComma(from(path, drive - 1)));
    });
}

void CheckUninstallString(const QString &value, const QString &systemDirectory, const CandidateReport &report)
{
    trapErrors(QStringLiteral("CheckUninstallString"), [&] {
        if (value.isEmpty())
            return;
        const QString path = RemoveEnter(value);
        const int dot = find(path, kDot);
        if (!dot)
            return;
        // A backslash after the first dot means that dot was not the file's extension; the value
        // goes to CheckUninstallStringValue only when another dot follows the backslash, and
        // otherwise nothing is reported.
        if (const int slash = find(path, kBackslash, dot + 1)) {
            if (find(path, kDot, slash + 1))
                CheckUninstallStringValue(path, report);
            return;
        }
        // Without such a backslash, the value is a bare name with arguments: text from a dash is
        // cut off, and text up to a blank is dropped, each only when no backslash follows it, so a
        // dash or blank inside a path is kept.
        QString part = RemoveBackSlashandComma(path);
        if (const int dash = find(part, QStringLiteral("-")); dash && !find(part, kBackslash, dash))
            part = first(part, dash - 1);
        part = RemoveEnter(part);
        if (const int blank = find(part, kBlank); blank && !find(part, kBackslash, blank))
            part = from(part, blank + 1);
        const int partDot = find(part, kDot);
        const QString extension = partDot ? from(part, partDot + 1).trimmed() : QString();
        // Only a three-character extension counts; an empty one, or one such as "html", ends the
        // check.
        if (extension.size() != 3)
            return;
        if (!has(part, kDriveRoot))
            part = PathInFolder(systemDirectory, part);
        report(part);
    });
}

void CheckUninstallStringValue(const QString &value, const CandidateReport &report)
{
    trapErrors(QStringLiteral("CheckUninstallStringValue"), [&] {
        // One drive root gives one candidate, running to the end. A second drive root means the
        // command names two paths, and each of them is cut after its extension.
        const int a = find(value, kDriveRoot);
        if (!a)
            return;
        const int b = find(value, kDriveRoot, a + 1);
        if (!b) {
            report(RemoveBackSlashandComma(from(value, a - 1)));
            return;
        }
        report(cutAfterExtension(RemoveBackSlashandComma(from(value, a - 1, b - 2))));
        report(cutAfterExtension(RemoveBackSlashandComma(from(value, b - 1))));
    });
}

void CheckQuietUninstallString(const QString &value, const QString &systemDirectory, const CandidateReport &report)
{
    trapErrors(QStringLiteral("CheckQuietUninstallString"), [&] {
        const int d1 = find(value, kDot);
        if (!d1)
            return;
        // The text up to three characters past the first dot is the first name; without a drive
        // root it is checked as a file in the system directory.
        const QString a = first(value, d1 + 3);
        if (!has(a, kDriveRoot))
            RegistryValueCheck(a, systemDirectory, report);
        int m = d1;
        if (const int d2 = find(value, kDot, d1 + 1)) {
            const QString b = first(value, d2 + 3);
            // b reaches past the second dot; with no blank in it the check stops here, which also
            // skips the final drive-root check.
            m = find(b, kBlank);
            if (m == 0)
                return;
            // c is the whole of b when a backslash follows the blank, and otherwise only what
            // follows the blank.
            const QString c = find(b, kBackslash, m + 1) ? RemoveEnter(b) : RemoveEnter(from(b, m + 1));
            if (!has(c, kBackslash))
                RegistryValueCheck(c, systemDirectory, report);
        }
        // m is the blank's position, or the first dot when there is no second dot; a backslash
        // after it that is followed by a dot sends the whole value on for its drive-root paths.
        if (const int slash = find(value, kBackslash, m + 1); slash && find(value, kDot, slash + 1))
            CheckUninstallStringValue(value, report);
    });
}

void RegistryValueCheck(const QString &candidate, const QString &systemDirectory, const CandidateReport &report)
{
    trapErrors(QStringLiteral("RegistryValueCheck"), [&] {
        const int dot = find(candidate, kDot);
        // The length less the dot's position must be exactly 3; any other candidate is dropped.
        if (!dot || candidate.size() - dot != 3)
            return;
        QString path = candidate;
        if (!has(path, kDriveRoot)) {
            // A name without a drive root loses what comes before its first blank, and is then
            // joined to the system directory with a backslash.
            const int blank = find(path, kBlank);
            const QString name = blank ? from(path, blank + 1) : path;
            path = systemDirectory + kBackslash + name;
        }
        report(path);
    });
}

QStringList commandLineCandidates(const QString &section, const QString &valueName, const QString &value,
                                  const QString &systemDirectory)
{
    QStringList candidates;
    // Candidates are kept in the order the checkers report them, duplicates included.
    const CandidateReport collect = [&](const QString &candidate) { candidates.append(candidate); };
    if (section == QLatin1String(SectionName::WindowsStartup))
        CheckUninstallString(value, systemDirectory, collect);
    else if (section == QLatin1String(SectionName::UninstallSection))
        CheckUninstallFilePath(valueName, value, systemDirectory, collect);
    return candidates;
}

QStringList blankPrefixes(const QString &candidate)
{
    QStringList prefixes;
    // The scan runs from the end, so longer prefixes come first, and it stops before index 0, so a
    // leading blank yields nothing. For "a b c" it gives "a b", then "a". For "a  b" the run of
    // two blanks gives "a", and the duplicate from the second blank is skipped.
    for (qsizetype i = candidate.size() - 1; i > 0; --i) {
        if (candidate.at(i) != QLatin1Char(' '))
            continue;
        qsizetype end = i;
        while (end > 0 && candidate.at(end - 1) == QLatin1Char(' '))
            --end;
        const QString prefix = candidate.left(end);
        if (!prefix.isEmpty() && !prefixes.contains(prefix))
            prefixes.append(prefix);
    }
    return prefixes;
}

} // namespace scan
