#pragma once
// The files one run reads and writes, checked before anything is opened: an
// output that is also an input (`--stage my.json --report my.json`) would be
// truncated before it is read, and two outputs on one file would spoil each
// other. Files are compared by identity (device and inode when the file
// exists, else the normalised path), so links and "./" spellings are caught.
// Devices and pipes (/dev/null, a terminal) are never in conflict: writing one
// cannot destroy anything.
namespace cc {

struct Options;

// Throws UsageError naming both options and the file when a conflict is found.
void checkFileRoles(const Options& options);

}  // namespace cc
