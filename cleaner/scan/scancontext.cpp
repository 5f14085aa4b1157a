/*
 * Holds the scan's cancel flag and the state one scan shares. Each hook runs only when it has been
 * set. The folder paths and the platform family are read together on the first request and kept
 * until reset().
 */
#include "cleaner/scan/scancontext.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registrywrappers.h"
#include "cleaner/scan/windowsfolders.h"

namespace scan {

// A single flag for the whole program, not one per context.
bool blnCancelScan = false;

ScanContext::ScanContext(ScanEnvironment &environment, QList<ProblemRecord> &problems)
    : environment(environment), lvwErrors(problems)
{
}

void ScanContext::pendingEvents() const
{
    if (letPendingEventsRun)
        letPendingEventsRun();
}

void ScanContext::keyShown(const QString &text) const
{
    if (showKey)
        showKey(text);
}

void ScanContext::valueShown(const QString &text) const
{
    if (showValue)
        showValue(text);
}

const ScanContext::Cached &ScanContext::cached()
{
    // The first call of any accessor fills all five values at once; later calls return them
    // unchanged until reset().
    if (!m_cached.read) {
        m_cached.windows = GetWindowsDirectory(environment);
        m_cached.system = GetSystemDirectory(environment);
        m_cached.programFiles = GetProgramFilesPath(environment.registry());
        m_cached.commonFiles = GetCommonProgramFilesPath(environment.registry());
        m_cached.version = GetVersion(environment.registry());
        m_cached.read = true;
    }
    return m_cached;
}

QString ScanContext::windowsDirectory()
{
    return cached().windows;
}

QString ScanContext::systemDirectory()
{
    return cached().system;
}

QString ScanContext::programFilesPath()
{
    return cached().programFiles;
}

QString ScanContext::commonProgramFilesPath()
{
    return cached().commonFiles;
}

qint32 ScanContext::version()
{
    return cached().version;
}

void ScanContext::reset()
{
    // A fresh Cached has read false, so the next request reads everything again.
    m_cached = Cached();
}

} // namespace scan
