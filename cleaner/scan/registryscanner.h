#pragma once

#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scancontext.h"
#include "cleaner/scan/scansection.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace scan {

// The scan engine of the cleaner: the section list, the problem list and the driver that
// walks the checked sections in row order. It runs on the caller's thread and lets pending
// events run at fixed points (after each subkey, value, file, drive and row), which is when
// Cancel can set blnCancelScan. A deep scan passes some hundred thousand such points, so the
// application's event loop runs at most every kShowEveryMs of them, and keyShown() and
// valueShown() carry the key and the value or file being examined no more often.
class RegistryScanner : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Quick, Deep };

    explicit RegistryScanner(ScanEnvironment &environment, QObject *parent = nullptr);

    ScanEnvironment &environment() { return m_environment; }

    // The hidden section list (one row per section, "Registry Section", "Status",
    // "Problems", "ThreatLevel") and the hidden problem list, in row order.
    QList<ScanSection> lvwRegistryvaluesScan;
    QList<ProblemRecord> lvwErrors;
    // The read of the hive files the last scan walked (Registry::readStamp()): its problems are
    // true of that read. Empty when the scan walked nothing.
    QList<quint64> registryRead;
    // Why the last scan walked nothing: a hive file could not be read again. Empty when it could.
    QString registryUnreadable;

    // What "let pending events run" does; by default the application's event loop runs
    // once when there is an application.
    void setPendingEventsHook(std::function<void()> hook);

    // What a window shows changes at most about twenty times a second.
    static constexpr int kShowEveryMs = 50;

    // The thirteen registry sections; LoadRegistryValuesDeep adds one per fixed drive.
    void LoadRegistryValues();
    void LoadRegistryValuesDeep();
    void GetFixedDrives();

    // One scan as the scan commands run it: fills the section list for the mode, clears
    // blnCancelScan and the problem list, then runs the driver.
    void scan(Mode mode);

    // The driver: walks the checked rows of the section list and fills the problem list.
    void ScanRegistryAndHardDisk();

    // The number of problem rows of the section (exact name) that carry a MainKey.
    qint32 GetProblemsinActiveEx(const QString &section);

Q_SIGNALS:
    // Row numbers are 0-based positions in lvwRegistryvaluesScan.
    void sectionStarted(int row);            // status "Scanning": its progress row appears
    void sectionCounted(int row);            // problems text and "Finished" set
    void sectionFinished(int row);           // status "FINISHED"
    void keyVisited(const QString &text);    // the key or drive being walked
    void keyShown(const QString &text);      // the same, at most once every kShowEveryMs
    void valueExamined(const QString &text); // the value data or file being examined
    void valueShown(const QString &text);    // the same, at most once every kShowEveryMs
    void problemCountChanged(int count);     // after every row, checked or not

private:
    void letPendingEventsRun();
    void showKey(const QString &text, bool always);
    bool runRegistryRow(int row); // false when the scan must return
    bool runDriveStep(int row);
    void countSection(int row);

    ScanEnvironment &m_environment;
    ScanContext m_context;
    std::function<void()> m_pendingEvents;
    QElapsedTimer m_sinceEvents;
    QElapsedTimer m_sinceKeyShown;
    QElapsedTimer m_sinceShown;
};

} // namespace scan
