#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace fileio {

// Tells which files of one folder changed: written in place, replaced, created, removed, or given
// another time. Qt's file-system model only hears of names that come and go, and judges a file
// changed by its time alone; a file written over in place, or replaced by a copy that kept its
// time, would pass for unchanged. Events come together for a moment, so a file being written is
// reported once its writer pauses. The kernel's inotify does the watching.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // Watches folder instead of the one before; an empty path watches nothing.
    void watch(const QString &folder);

signals:
    // Names (not paths) of the files of the watched folder that changed.
    void filesChanged(const QStringList &names);

private:
    void readEvents();
    void stop();

    int m_fd = -1;
    int m_watch = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_settle = nullptr;
    QSet<QString> m_changed;
};

} // namespace fileio
