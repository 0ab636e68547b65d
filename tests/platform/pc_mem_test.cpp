// Conventional and video memory: bounds-checked copies, the banked window, model bytes, DOS blocks, figures.
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

namespace {

// Checks the simulated PC's memory from both sides: bytes go in through the dpmi_ copy calls and
// are looked up through the pc_ views of text memory, video memory and the VESA bank. The window
// test first sets a mode and a bank by INT 10h, because the bank decides where a window address
// lands in pc_vram. The allocation tests depend on their order of calls: each figure or error code
// follows from the blocks taken and freed before it.
class PcMem : public QobTest {};

TEST_F(PcMem, CopiesRefuseRangesPastTheEnd) {
  uint8_t b[4] = {1, 2, 3, 4};
  struct {
    uint32_t at, n;
    int want;
  } cases[] = {
      {kPcMemSize - 4, 4, 0}, {kPcMemSize - 3, 4, -1}, {kPcMemSize, 0, 0},
      {kPcMemSize, 1, -1},    {0xFFFFFFFFu, 4, -1},    {0, 4, 0},
  };
  // The range check must survive 32-bit wrap: 0xFFFFFFFF + 4 wraps to 3, which a plain sum would
  // accept. An empty copy at exactly kPcMemSize is still valid.
  for (const auto& c : cases) {
    EXPECT_EQ(dpmi_copyto(c.at, b, c.n), c.want) << c.at;
    EXPECT_EQ(dpmi_copyfrom(b, c.at, c.n), c.want) << c.at;
  }
  EXPECT_EQ(dpmi_copyto(0x1000, nullptr, 4), -1);
  EXPECT_EQ(pc_pokeb(kPcMemSize, 1), -1);
  // A read past the end gives FFh, so a caller cannot tell it from a stored FFh.
  EXPECT_EQ(pc_peekb(kPcMemSize), 0xFF);
}

TEST_F(PcMem, TextMemoryRoundTripAndCells) {
  const uint8_t cells[4] = {'H', 0x1F, 'i', 0x07};
  // A row is 80 cells of character and attribute, 160 bytes, so these cells open row 1.
  ASSERT_EQ(dpmi_copyto(kPcTextMem + 160, cells, 4), 0);
  EXPECT_EQ(pc_text_cell(0, 1), 'H' | 0x1F << 8);
  EXPECT_EQ(pc_textrow(1), "Hi");
  // Text memory past an 80 x 50 page is plain memory, as every other page.
  const uint8_t inst[64] = {255};
  ASSERT_EQ(dpmi_copyto(0xB9F40, inst, 64), 0);
  uint8_t back[64] = {};
  ASSERT_EQ(dpmi_copyfrom(back, 0xB9F40, 64), 0);
  EXPECT_EQ(back[0], 255);
  // Taking the flag also clears it, hence the 0 from the second call.
  EXPECT_EQ(pc_text_dirty_take(), 1);
  EXPECT_EQ(pc_text_dirty_take(), 0);
}

TEST_F(PcMem, VideoWindowFollowsTheVesaBank) {
  pc_regs r;
  r.eax = 0x4F02;
  r.ebx = 0x101;
  dpmi_realint(0x10, &r);
  ASSERT_EQ(r.eax & 0xFFFF, 0x004Fu);
  std::vector<uint8_t> row(640, 0xAB);
  for (int bank : {0, 4}) {
    r = {};
    r.eax = 0x4F05;
    r.edx = static_cast<uint32_t>(bank);
    dpmi_realint(0x10, &r);
    ASSERT_EQ(r.eax & 0xFFFF, 0x004Fu);
    // The first byte carries the bank number, so the two writes to the same window address can be
    // told apart in pc_vram.
    row[0] = static_cast<uint8_t>(bank);
    ASSERT_EQ(dpmi_copyto(kPcVideoWindow + 65536 - 320, row.data(), 320), 0);
  }
  EXPECT_EQ(pc_vram()[65536 - 320], 0);
  EXPECT_EQ(pc_vram()[4 * 65536 + 65536 - 320], 4);
  EXPECT_EQ(pc_vram()[4 * 65536 + 65535], 0xAB);
  // A copy that runs past the window's end does not spill into text memory.
  uint16_t before = pc_text_cell(0, 0);
  EXPECT_EQ(dpmi_copyto(kPcVideoWindow + 65536 - 4, row.data(), 8), 0);
  EXPECT_EQ(pc_text_cell(0, 0), before);
  // A bank beyond video memory is refused and the old one kept.
  r = {};
  r.eax = 0x4F05;
  // Banks are 64 KB and count from 0, so this quotient is the first number past the last bank.
  r.edx = kPcVideoMemSize / 65536;
  dpmi_realint(0x10, &r);
  EXPECT_EQ(r.eax & 0xFFFF, 0x014Fu);
  EXPECT_EQ(pc_vesa_bank(), 4);
}

TEST_F(PcMem, ModelBytesAtF000FFFE) {
  uint8_t m[2];
  dpmi_copyfrom(m, 0xFFFFE, 2);
  EXPECT_EQ(m[0], 0xFC);
  pc_set_model(0xF8, 0x0B);
  dpmi_copyfrom(m, 0xFFFFE, 2);
  EXPECT_EQ(m[0], 0xF8);
  EXPECT_EQ(m[1], 0x0B);
}

TEST_F(PcMem, DosBlocksComeFromConventionalMemory) {
  uint16_t seg = 0, sel = 0, seg2 = 0, sel2 = 0;
  // Sizes are in 16-byte paragraphs: 6400 of them are 102400 bytes, and segments advance by 6400
  // too.
  ASSERT_EQ(dpmi_dos_alloc(6400, &seg, &sel), 0);
  EXPECT_GE(seg * 16u, 0x10000u);
  EXPECT_LE(seg * 16u + 102400u, 0xA0000u);
  ASSERT_EQ(dpmi_dos_alloc(6400, &seg2, &sel2), 0);
  EXPECT_GE(seg2, seg + 6400);  // no overlap
  uint32_t largest = 0;
  // This call is given sel2, not sel, because sel must still name the first block for the two
  // frees below.
  EXPECT_EQ(dpmi_dos_alloc(0x9000, &seg, &sel2, &largest), 8);
  EXPECT_LT(largest, 0x9000u);
  EXPECT_GT(largest, 0u);
  EXPECT_EQ(dpmi_dos_free(sel), 0);
  EXPECT_EQ(dpmi_dos_free(sel), 9);
  EXPECT_EQ(dpmi_dos_alloc(0, &seg, &sel), 1);
}

TEST_F(PcMem, FreeMemoryFiguresAreSimulatedAndShrink) {
  pc_set_freemem(8u << 20, 6u << 20);
  dpmi_meminfo mi;
  ASSERT_EQ(dpmi_meminfo_get(&mi), 0);
  EXPECT_EQ(mi.free_pages * 4096u, 8u << 20);
  EXPECT_EQ(mi.largest_free, 6u << 20);
  void* big = dpmi_alloc(3u << 20);
  ASSERT_NE(big, nullptr);
  dpmi_meminfo_get(&mi);
  EXPECT_EQ(mi.free_pages * 4096u, 5u << 20);
  // 8 MB less 3 MB leaves 5 MB, and the largest block cannot exceed what is free, so it drops from
  // 6 MB to 5 MB.
  EXPECT_EQ(mi.largest_free, 5u << 20);
  EXPECT_EQ(dpmi_alloc(6u << 20), nullptr);
  EXPECT_EQ(dpmi_free(big), 0);
  EXPECT_EQ(dpmi_free(big), -1);
  dpmi_meminfo_get(&mi);
  EXPECT_EQ(mi.largest_free, 6u << 20);
}

}  // namespace
