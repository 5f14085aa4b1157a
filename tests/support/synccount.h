#pragma once

// How often this process has asked the kernel to put files on the disk: every fsync, fdatasync
// and syncfs of a test program that links synccount.cpp is counted there and then passed on.
namespace testsupport {

struct SyncCount
{
    int files = 0;       // fsync and fdatasync
    int fileSystems = 0; // syncfs
    bool operator==(const SyncCount &) const = default;
};

SyncCount SyncsSoFar();

// The syncs made while one lives.
class SyncCounter
{
public:
    SyncCounter() : m_start(SyncsSoFar()) {}
    SyncCount made() const
    {
        const SyncCount now = SyncsSoFar();
        return {now.files - m_start.files, now.fileSystems - m_start.fileSystems};
    }

private:
    SyncCount m_start;
};

} // namespace testsupport
