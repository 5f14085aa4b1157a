#pragma once

#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scanenvironment.h"

#include <QList>
#include <QString>

#include <functional>

namespace scan {

// Stops a scan: set by Cancel and by the exit roads, cleared when a scan starts, tested by
// the driver, every walk, the check dispatcher and the shortcut search.
extern bool blnCancelScan;

// What the walks, the checks and the shortcut search of one scan share.
class ScanContext
{
public:
    ScanContext(ScanEnvironment &environment, QList<ProblemRecord> &problems);

    ScanEnvironment &environment;
    QList<ProblemRecord> &lvwErrors;

    // Lets the GUI run pending events (Cancel, repaint, the progress animation).
    std::function<void()> letPendingEventsRun;
    // The key or drive being walked, and the value or file being examined.
    std::function<void(const QString &)> showKey;
    std::function<void(const QString &)> showValue;

    void pendingEvents() const;
    void keyShown(const QString &text) const;
    void valueShown(const QString &text) const;

    // Folders and variables the checks expand, read once per scan.
    QString windowsDirectory();
    QString systemDirectory();
    QString programFilesPath();
    QString commonProgramFilesPath();
    qint32 version();

    // Forgets what was read once per scan.
    void reset();

private:
    struct Cached
    {
        bool read = false;
        QString windows, system, programFiles, commonFiles;
        qint32 version = 0;
    };
    const Cached &cached();
    Cached m_cached;
};

} // namespace scan
