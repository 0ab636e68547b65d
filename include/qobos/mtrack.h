// Tracked allocator: a table of the heap blocks it handed out.
#pragma once
#include <cstddef>

constexpr int kMaxTrackedBlocks = 65536;

struct mtrack_rec {
  void* slot[kMaxTrackedBlocks] = {};
  int used = 0;    // slots taken
  int first = 0;   // no slot below it is empty
};
extern mtrack_rec mtrack;

// Frees every block still in the table and empties it.
void mtrack_reset();
// A block of size bytes in the first empty slot; nullptr when every slot is
// taken, size is 0, or the heap has no block that large (no other block is
// given up for it: its owner still holds it).
void* mtrack_alloc(size_t size);
// 0 released; -1 for nullptr or a block in no slot (a second free of a block).
int mtrack_free(void* block);
// Releases the block of the lowest-numbered taken slot: 0, or -1 when all are empty.
int mtrack_freeany();
