#pragma once

#include <QByteArray>
#include <QString>

namespace shelllink {

// A shell-link (.lnk) file as far as a scan needs it: where it points.
//
// The target is taken, in this order, from the environment-variables block
// (a path that may still hold %VARIABLES%), from the link information's local
// path, and from the item-ID list as far as it names a drive and file-system
// items. A network or advertised shortcut, or any file that is not a readable
// shortcut, has an empty target.
class ShellLink
{
public:
    enum class TargetSource { None, Environment, LinkInfo, IdList };

    // Largest file read as a shortcut; anything bigger is not one.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    ShellLink() = default;

    // Reads a host file. Only regular files are opened, non-blocking, so a
    // FIFO or device that happens to be named x.lnk cannot stall the caller.
    static ShellLink fromFile(const QString &hostPath);
    static ShellLink fromBytes(const QByteArray &bytes);

    bool isValid() const { return m_valid; }
    QString targetPath() const { return m_target; }
    TargetSource targetSource() const { return m_source; }
    QString arguments() const { return m_arguments; }
    QString workingDirectory() const { return m_workingDir; }

private:
    bool m_valid = false;
    QString m_target;
    TargetSource m_source = TargetSource::None;
    QString m_arguments;
    QString m_workingDir;

    friend class ShellLinkParser;
};

} // namespace shelllink
