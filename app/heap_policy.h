#pragma once
// How the programs' heap treats large blocks, set first thing in main.

// The software renderer allocates and frees large blocks for every batch of vertices it
// is handed. With glibc's default thresholds each comes back as fresh pages every frame
// (mapped anew, or the heap grown and trimmed again), and the kernel's page faults and
// zeroing cost about a third of the CPU of a frame. Large blocks kept in the heap are
// reused instead; the heap then stays at its peak, a few tens of megabytes. One heap
// for every thread: the overlay's pictures, decoded on a thread of their own, reuse it
// too, where a heap of that thread's own would keep their pages after they are uploaded.
void KeepLargeBlocksInTheHeap();
