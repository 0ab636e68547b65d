// Conventional and video memory: bounds-checked copies, the banked window, text cells.
#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

class PcMem : public QobTest {};

TEST_F(PcMem, CopyOutsideMemoryIsRefused) {
  uint8_t b[4] = {1, 2, 3, 4};
  EXPECT_EQ(dpmi_copyto(kPcMemSize - 2, b, 4), -1);
}
