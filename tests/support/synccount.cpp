// Takes the C library's sync calls for the whole test program (its own code and the libraries
// linked into it), counts them and passes them on.

#include "tests/support/synccount.h"

#include <atomic>

#include <dlfcn.h>

namespace {

std::atomic<int> files{0};
std::atomic<int> fileSystems{0};

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    ++files;
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    ++files;
    return real(fd);
}

extern "C" int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    ++fileSystems;
    return real(fd);
}

testsupport::SyncCount testsupport::SyncsSoFar()
{
    return {files.load(), fileSystems.load()};
}
