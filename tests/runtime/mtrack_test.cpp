// Tracked allocator: slots, frees, the full table and an exhausted heap.
#include "qobos/mtrack.h"

#include "platform_test.h"
#include "qobtest.h"

// Checks the allocator through its results and through the global table mtrack, whose slots show
// where each block went. A block takes the lowest empty slot and a free empties it again. A
// refusal must leave the table as it was.
class MtrackTest : public QobTest {};

TEST_F(MtrackTest, SlotsAreTakenInOrderAndReused) {
  void* a = mtrack_alloc(10);
  void* b = mtrack_alloc(20);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(mtrack.slot[0], a);
  EXPECT_EQ(mtrack.slot[1], b);
  EXPECT_EQ(mtrack_free(a), 0);
  EXPECT_EQ(mtrack.slot[0], nullptr);
  void* c = mtrack_alloc(5);
  EXPECT_EQ(mtrack.slot[0], c) << "the first empty slot";
  // Frees the block in the lowest used slot, here c and then b, and gives -1 once the table is
  // empty.
  EXPECT_EQ(mtrack_freeany(), 0);
  EXPECT_EQ(mtrack.slot[0], nullptr);
  EXPECT_EQ(mtrack.slot[1], b);
  EXPECT_EQ(mtrack_freeany(), 0);
  EXPECT_EQ(mtrack_freeany(), -1);
}

TEST_F(MtrackTest, BadFreesGiveMinusOne) {
  void* a = mtrack_alloc(8);
  int local = 0;
  // The order matters: a is freed by the third case, so the fourth is a second free of the same
  // pointer.
  struct {
    void* block;
    int result;
  } cases[] = {{nullptr, -1}, {&local, -1}, {a, 0}, {a, -1}};
  for (auto& c : cases) EXPECT_EQ(mtrack_free(c.block), c.result);
  EXPECT_EQ(mtrack_alloc(0), nullptr);
}

TEST_F(MtrackTest, ExhaustedHeapRefusesAndKeepsEveryOwnersBlock) {
  // The second number limits a single block: 4096 bytes still fit, 4097 do not.
  pc_set_freemem(1 << 20, 4096);
  void* a = mtrack_alloc(4096);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(mtrack_alloc(4097), nullptr);
  EXPECT_EQ(mtrack.slot[0], a) << "slot 0's block is still its owner's";
  EXPECT_EQ(mtrack.used, 1);
  EXPECT_EQ(mtrack_free(a), 0);
}

TEST_F(MtrackTest, FullTableRefusesTheNextBlock) {
  for (int i = 0; i < kMaxTrackedBlocks; i++) ASSERT_NE(mtrack_alloc(1), nullptr) << i;
  EXPECT_EQ(mtrack_alloc(1), nullptr);
  void* last = mtrack.slot[kMaxTrackedBlocks - 1];
  EXPECT_EQ(mtrack_free(last), 0);
  EXPECT_NE(mtrack_alloc(1), nullptr) << "the last slot again";
  EXPECT_EQ(mtrack_alloc(1), nullptr);
}
