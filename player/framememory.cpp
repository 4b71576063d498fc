/*
 * Asks glibc to keep freed memory for reuse; elsewhere does nothing.
 */
#include "framememory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepFrameMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}
