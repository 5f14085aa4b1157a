#pragma once

#include "cleaner/app/environmentpaths.h"
#include "cleaner/app/installation.h"
#include "cleaner/app/prefixregistry.h"

#include <memory>

namespace app {

// The Wine prefix of $WINEPREFIX (else ~/.wine), opened once at start. Without one, problem()
// says so plainly and nothing is scanned or changed.
class PrefixInstallation : public Installation
{
public:
    PrefixInstallation();
    // A given environment (tests open their own prefix).
    explicit PrefixInstallation(std::unique_ptr<scan::ScanEnvironment> environment);
    ~PrefixInstallation() override;

    QString problem() const override { return m_problem; }
    scan::ScanEnvironment *environment() override { return m_environment.get(); }
    RegistryChanges *registryChanges() override { return m_registry.get(); }
    const PrefixPaths *paths() const override { return m_paths.get(); }

private:
    void adopt(std::unique_ptr<scan::ScanEnvironment> environment);

    QString m_problem;
    std::unique_ptr<scan::ScanEnvironment> m_environment;
    std::unique_ptr<PrefixRegistry> m_registry;
    std::unique_ptr<EnvironmentPaths> m_paths;
};

} // namespace app
