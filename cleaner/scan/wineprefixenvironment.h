#pragma once

#include "cleaner/scan/scanenvironment.h"
#include "platform/winenv/winprefix.h"

#include <QString>

#include <memory>
#include <optional>

namespace scan {

// A Wine prefix as the installation the cleaner scans and repairs: system.reg and user.reg as
// the registry, the dosdevices links as drives, Windows paths looked up on the host ignoring
// case (a fresh lookup, with fresh listings, per scan), shortcut files read by platform/shelllink.
class WinePrefixEnvironment : public ScanEnvironment
{
public:
    // nullptr, with a plain sentence for the user in *error, when the folder is no prefix.
    static std::unique_ptr<WinePrefixEnvironment> open(const QString &prefixDir, QString *error);

    const winenv::WinPrefix &prefix() const { return m_prefix; }

    registry::Registry &registry() override { return m_registry; }
    winenv::PathState pathState(const QString &windowsPath) override;
    bool isFile(const QString &windowsPath) override;
    QString windowsDirectory() override { return m_prefix.windowsDirectory(); }
    QString systemDirectory() override { return m_prefix.systemDirectory(); }
    QString hostPath(const QString &windowsPath) override;
    bool is64Bit() override { return m_prefix.is64Bit(); }
    QString expandEnvironment(const QString &text) override { return m_prefix.expandEnvironment(text); }
    QList<winenv::WinDrive> drives() override { return m_prefix.drives(); }
    QString shortcutTarget(const QString &hostPath) override;
    void dropFileSystemCache() override;

private:
    WinePrefixEnvironment() = default;

    winenv::WinPrefix m_prefix;
    registry::Registry m_registry;
    std::optional<winenv::PathLookup> m_lookup;
};

// The prefix the program scans ($WINEPREFIX, else ~/.wine); its Windows folder becomes the
// home of the error log. nullptr, with the reason for the user in *error, when there is none.
std::unique_ptr<ScanEnvironment> openWinePrefixEnvironment(QString *error);

} // namespace scan
