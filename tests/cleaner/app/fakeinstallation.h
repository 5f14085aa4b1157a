#pragma once

#include "cleaner/app/installation.h"
#include "fakeregistry.h"
#include "testpaths.h"

// An installation without a prefix to scan: the registry is in memory, drive C: one folder.
class FakeInstallation : public app::Installation
{
public:
    explicit FakeInstallation(const QString &driveC) : drives(driveC) {}
    QString problem() const override { return QStringLiteral("No Wine prefix here."); }
    scan::ScanEnvironment *environment() override { return nullptr; }
    app::RegistryChanges *registryChanges() override { return &registry; }
    const app::PrefixPaths *paths() const override { return &drives; }

    FakeRegistry registry;
    TestPaths drives;
};
