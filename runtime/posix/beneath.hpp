// Opening a host path beneath a root folder: symbolic links are followed only as
// long as they stay inside it. The kernel does this where it can (openat2 with
// RESOLVE_BENEATH); elsewhere it is resolved by hand, one component at a time.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavrel {

// Who resolves the path and its links.
enum class LinkResolution {
  kernel,   // openat2, where the running kernel has it; by hand where it has not
  by_hand,  // always by hand: what older kernels get, chosen by tests
};

// The resolution that opens paths beneath root: the one wanted, unless the
// kernel turns openat2 down.
LinkResolution usable_resolution(int root, LinkResolution wanted);

// Opens path (host names separated by "/", relative to root) with flags and,
// for O_CREAT, mode. Every link on the way is followed, relative to the folder
// that holds it, as long as it stays beneath root; an absolute link, or ".."
// above root, fails with EXDEV before anything at its end is touched. Gives the
// descriptor, or -1 with errno set.
int open_beneath(int root, const std::string& path, int flags, mode_t mode, LinkResolution links);

}  // namespace tavrel
