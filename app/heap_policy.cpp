/*
 * Sets glibc's malloc options so large freed blocks stay in one heap.
 */
#include "app/heap_policy.h"

#include <malloc.h>

void KeepLargeBlocksInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_ARENA_MAX, 1);
}
