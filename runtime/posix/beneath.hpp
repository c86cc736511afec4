// Opening a host path beneath a root folder: symbolic links are followed only as
// long as they stay inside it. The kernel does this where it can (openat2 with
// RESOLVE_BENEATH); elsewhere the path is walked one component at a time.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavrel {

enum class LinkRoad {
  kernel,  // openat2, where the running kernel has it; the walk where it has not
  walk,    // always the walk: the road older kernels take, chosen by tests
};

// The road that opens paths beneath root: the one wanted, unless the kernel
// turns openat2 down.
LinkRoad road_beneath(int root, LinkRoad wanted);

// Opens path (host names separated by "/", relative to root) with flags and,
// for O_CREAT, mode. Every link on the way is followed, relative to the folder
// that holds it, as long as it stays beneath root; an absolute link, or ".."
// above root, fails with EXDEV before anything at its end is touched. Gives the
// descriptor, or -1 with errno set.
int open_beneath(int root, const std::string& path, int flags, mode_t mode, LinkRoad road);

}  // namespace tavrel
