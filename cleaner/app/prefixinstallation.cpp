/*
 * Holds a Wine prefix's scan environment and the registry and path views built on it. Both
 * constructors hand the environment to adopt(). adopt() builds the views only when there is an
 * environment; otherwise the views stay null and only problem() has something to say.
 */
#include "cleaner/app/prefixinstallation.h"

#include "cleaner/scan/wineprefixenvironment.h"

using namespace scan;

namespace app {

PrefixInstallation::PrefixInstallation()
{
    QString error;
    std::unique_ptr<ScanEnvironment> environment = openWinePrefixEnvironment(&error);
    // Set before adopt() so the opening error, when there is one, wins over the general text.
    m_problem = error;
    adopt(std::move(environment));
}

PrefixInstallation::PrefixInstallation(std::unique_ptr<ScanEnvironment> environment)
{
    adopt(std::move(environment));
}

PrefixInstallation::~PrefixInstallation() = default;

void PrefixInstallation::adopt(std::unique_ptr<ScanEnvironment> environment)
{
    m_environment = std::move(environment);
    if (!m_environment) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("There is no Wine prefix to clean.");
        return;
    }
    // A prefix is there, so any text left from opening it no longer applies.
    m_problem.clear();
    m_registry = std::make_unique<PrefixRegistry>(m_environment->registry());
    // Done before any caller can reach the registry view, so every change from then on waits for
    // save().
    m_registry->holdChangesUntilSave();
    m_paths = std::make_unique<EnvironmentPaths>(*m_environment);
}

} // namespace app
