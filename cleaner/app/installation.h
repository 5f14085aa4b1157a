#pragma once

#include "cleaner/app/prefixpaths.h"
#include "cleaner/app/registrychanges.h"
#include "cleaner/scan/scanenvironment.h"

#include <QString>

namespace app {

// The Windows installation the cleaner works on (the Wine prefix): what the scan reads,
// what the repair and the restore change, and where its drives lie.
class Installation
{
public:
    virtual ~Installation();

    // Why there is nothing to work on ("No Wine prefix ..."); empty when there is.
    virtual QString problem() const = 0;
    // Null exactly when problem() is not empty.
    virtual scan::ScanEnvironment *environment() = 0;
    virtual RegistryChanges *registryChanges() = 0;
    virtual const PrefixPaths *paths() const = 0;
};

} // namespace app
