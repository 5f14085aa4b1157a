#pragma once

namespace fileio {

// Whether a new file may be written without a name (O_TMPFILE) and named when whole. On a file
// system without unnamed files (vfat, NFS, many FUSE mounts) a named temporary file is taken
// instead; turning them off takes that road everywhere, so tests on any file system reach it.
bool unnamedFilesAllowed();
void setUnnamedFilesAllowed(bool allowed);

} // namespace fileio
