#include "cleaner/scan/recheck.h"

#include "cleaner/scan/drivewalk.h"
#include "cleaner/scan/pathchecks.h"
#include "cleaner/scan/registryroot.h"
#include "cleaner/scan/registrywalk.h"
#include "cleaner/scan/scansection.h"

#include "platform/shelllink/shelllink.h"

#include <algorithm>
#include <utility>

using namespace registry;
using namespace winenv;

namespace scan {

namespace {

// The shortcut file is read as the scan reached it; one that cannot be reached so (gone, or
// behind a link the scan would not follow) stands: the repair leaves what it cannot reach, and
// says why.
bool shortcutStillBroken(ScanEnvironment &environment, const ProblemRecord &record)
{
    const QString host = environment.hostPath(record.FullKeyPath);
    if (host.isEmpty())
        return true;
    QStringList roots;
    for (const WinDrive &drive : ownDrives(environment.drives(), environment.registry().prefixDir()))
        roots.append(drive.hostRoot);
    const DriveWalk::Step step = DriveWalk(roots).parentOf(host, false);
    QByteArray bytes;
    if (step.outcome != DriveWalk::Step::Outcome::Reached
        || !step.folder.readFile(step.name, shelllink::ShellLink::MaxFileSize, &bytes, nullptr))
        return true;
    // A shortcut that no longer reads as one is not known to be broken.
    const QString target = environment.shortcutTargetOf(bytes);
    return !target.isEmpty() && environment.pathState(target) == PathState::Missing;
}

bool valueStillBroken(ScanEnvironment &environment, const ProblemRecord &record)
{
    RegRoot root;
    if (!rootFromMainKey(record.MainKey, &root))
        return true;
    if (record.Section == QLatin1String(SectionName::RegistryIntegrity)
        || record.Section == QLatin1String(SectionName::FileExtensions))
        return true;
    const QString name = record.KeyName == defaultValueName ? QString() : record.KeyName;
    const std::optional<RegValue> value = environment.registry().queryValue(root, record.FullKeyPath, name);
    if (!value)
        return true;
    QList<ProblemRecord> found;
    ScanContext context(environment, found);
    // The checks stop at once after a cancelled scan; this is no scan.
    const bool cancelled = std::exchange(blnCancelScan, false);
    CheckPathExistinDirectory(context, CheckedText(environment, *value), record.Section, value->name(), root,
                              record.FullKeyPath);
    blnCancelScan = cancelled;
    return std::any_of(found.cbegin(), found.cend(), [&](const ProblemRecord &again) {
        return again.KeyValue.compare(record.KeyValue, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool isStillBroken(ScanEnvironment &environment, const ProblemRecord &record)
{
    return record.isBrokenShortcut() ? shortcutStillBroken(environment, record) : valueStillBroken(environment, record);
}

} // namespace scan
