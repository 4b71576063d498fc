#include "framememory.h"

// Any C library header defines __GLIBC__ on glibc; without one the settings below would
// silently be left out.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepFrameMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // One heap for every thread: a worker's frame memory, once freed, serves the next frame
    // on any thread, instead of each thread keeping the most it ever needed in a heap of its own
    // (a 2160p progressive play held 24 MB more from its second play on).
    mallopt(M_ARENA_MAX, 1);
#endif
}
