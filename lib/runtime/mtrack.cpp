// Tracked allocator: blocks in a table of 65536 slots, refused rather than taken from their owners.
#include "qobos/mtrack.h"

#include <cstdlib>

#include "qobos/qobapp.h"

mtrack_rec mtrack;

void mtrack_reset() {
  for (void*& p : mtrack.slot) {
    free(p);
    p = nullptr;
  }
  mtrack.used = 0;
  mtrack.first = 0;
}

void* mtrack_alloc(size_t size) {
  if (size == 0 || mtrack.used >= kMaxTrackedBlocks) return nullptr;
  // The heap is the DPMI host's memory: a block larger than its largest free one fails.
  if (size > qobapp_memlargest()) return nullptr;
  int i = mtrack.first;
  while (mtrack.slot[i]) i++;
  void* block = malloc(size);
  if (!block) return nullptr;
  mtrack.slot[i] = block;
  mtrack.used++;
  mtrack.first = i + 1;
  return block;
}

static void mtrack_release(int i) {
  free(mtrack.slot[i]);
  mtrack.slot[i] = nullptr;
  mtrack.used--;
  if (i < mtrack.first) mtrack.first = i;
}

int mtrack_free(void* block) {
  if (!block) return -1;
  for (int i = 0; i < kMaxTrackedBlocks; i++)
    if (mtrack.slot[i] == block) {
      mtrack_release(i);
      return 0;
    }
  return -1;
}

int mtrack_freeany() {
  if (mtrack.used == 0) return -1;
  for (int i = 0; i < kMaxTrackedBlocks; i++)
    if (mtrack.slot[i]) {
      mtrack_release(i);
      return 0;
    }
  return -1;
}
