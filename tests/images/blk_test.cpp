// Lossy block stream codec: worked examples, refusals, and the loss rule over random data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "dosfiles.h"
#include "qobos/blk.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobtest.h"

namespace {

using bytes = std::string;

// Checks blk_compress and blk_expand through files: a source is written and coded, then the stream
// or the expanded bytes are compared. A stream opens with one byte for the block length, 16 from
// the compressor. Each block is then either its plain bytes or 0x54, a run length and one mean per
// run, so a 0x54 in plain data is coded as 0x55. The compressor averages a block when no step
// between neighbours exceeds the threshold, but leaves the last block plain.
class BlkTest : public QobTest {};

// One 16-byte block of equal bytes: the marker, runs of 4, and a mean for each of the four runs, 6
// bytes in place of 16.
bytes averaged(uint8_t v) { return bytes("\x54\x04", 2) + bytes(4, char(v)); }

TEST_F(BlkTest, ConstantPictureCodesAsAveragedBlocks) {
  dosfile_put("flat.raw", bytes(64000, '\x33'));
  EXPECT_EQ(blk_compress("flat.raw", "flat.blk", 0), 0);
  bytes want = "\x10";
  // 64000 / 16 = 4000 blocks, the last of them plain.
  for (int i = 0; i < 3999; i++) want += averaged(0x33);
  want += bytes(16, '\x33');
  EXPECT_EQ(dosfile_get("flat.blk"), want);
}

TEST_F(BlkTest, ThresholdDecidesAndLastBlockIsRaw) {
  bytes block = bytes(8, '\x20') + bytes(8, '\x2A');  // one step of 10
  struct {
    bytes in;
    int threshold;
    bytes want;
    long sum;
  } cases[] = {
      {block + "1234", 10, "\x10" + bytes("\x54\x04\x20\x20\x2A\x2A", 6) + "1234", 10},
      {block + "1234", 9, "\x10" + block + "1234", 10},
      {block, 0, "\x10" + block, 0},
      {"aTb", 0, "\x10" "aUb", 0},
      {"", 0, "\x10", 0},
      // A negative threshold makes every step rough, but a flat run has none.
      {bytes(20, '\x40'), -1, "\x10" + bytes("\x54\x04\x40\x40\x40\x40", 6) + bytes(4, '\x40'), 0},
      {block + "1234", -1, "\x10" + block + "1234", 10},
  };
  for (const auto& c : cases) {
    dosfile_put("in.raw", c.in);
    // The result adds up steps however the block is coded: 10 at thresholds 10 and 9 alike. The
    // last block's steps are left out, so the stepped block on its own gives 0.
    EXPECT_EQ(blk_compress("in.raw", "out.blk", c.threshold), c.sum) << c.threshold;
    EXPECT_EQ(dosfile_get("out.blk"), c.want) << c.threshold;
  }
}

TEST_F(BlkTest, ExpandWorkedExampleAndDamagedStreams) {
  struct {
    bytes in;
    int rc;
    bytes want;
  } cases[] = {
      {bytes("\x0A\x54\x05\x07\x09", 5), 0, bytes(5, '\x07') + bytes(5, '\x09')},
      {"\x04" "abcdef", 0, "abcdef"},
      {bytes("\x04\x54", 2), 0, ""},
      {bytes("\x10\x54\x00\x01", 4), 2, ""},
      {bytes("\x04" "abcd\x54\x00", 7), 2, "abcd"},  // the bytes before the damage stay
      {bytes("\x00" "abc", 4), 2, ""},
      {"", 0, ""},
  };
  // A block or run length of 0 gives 2, while a marker cut off by the end of the stream gives 0.
  // In the first row, blocks of 10 in runs of 5 take 10 / 5 = 2 means.
  for (const auto& c : cases) {
    dosfile_put("in.blk", c.in);
    EXPECT_EQ(blk_expand("in.blk", "out.raw"), c.rc);
    EXPECT_EQ(dosfile_get("out.raw"), c.want);
  }
  EXPECT_EQ(blk_expand("nosuch.blk", "out.raw"), 1);
}

TEST_F(BlkTest, PcxSourcesAreDecodedOnlyByLowerCaseName) {
  // A 2 x 1 PCX: the capital name is coded as plain bytes.
  bytes pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 1, pcx[65] = 1, pcx[66] = 2;
  pcx += "\x05\x06";
  dosfile_put("pic.pcx", pcx);
  dosfile_put("pic.PCX", pcx);
  // Zeros follow the pixels 5 and 6 up to 64000 bytes, so the steps are 1 and 6, sum 7.
  EXPECT_EQ(blk_compress("pic.pcx", "a.blk", 0), 7);
  // The first block has steps and the last is always plain; the 3998 between are zeros at 6 bytes
  // each.
  EXPECT_EQ(dosfile_get("a.blk").size(), size_t(1 + 16 + 3998 * 6 + 16));
  EXPECT_EQ(dosfile_get("a.blk").substr(1, 16), bytes("\x05\x06", 2) + bytes(14, '\0'));
  EXPECT_GE(blk_compress("pic.PCX", "b.blk", 0), 0);
  ASSERT_EQ(blk_expand("b.blk", "b.out"), 0);
  EXPECT_EQ(dosfile_get("b.out"), pcx);  // flat runs average exactly at threshold 0
}

TEST_F(BlkTest, OversizedOrMissingSourcesAreRefused) {
  bytes pcx(128, '\0');
  // Last column 0x13F = 319 and last row 200 make 64320 pixels, one row more than 64000.
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0x3F, pcx[9] = 1, pcx[10] = 200, pcx[65] = 1,
  pcx[66] = 0x40, pcx[67] = 1;  // 320 x 201
  dosfile_put("big.pcx", pcx + bytes(64320, '\x01'));
  for (bool conv : {false, true}) {
    qobsys.build = conv ? kBuildConverter : kBuildStandard;
    EXPECT_EQ(blk_compress("big.pcx", "o.blk", 0), -1) << conv;
    EXPECT_EQ(blk_compress("nosuch.raw", "o.blk", 0), -1) << conv;
    EXPECT_EQ(dosfile_get("o.blk"), "<missing>");
  }
}

// Expanding a compressed stream keeps the length, raw blocks exactly, and averaged
// blocks within three steps of the threshold of every byte.
TEST_F(BlkTest, RoundTripKeepsTheLossRule) {
  // The fixed seed gives the same data on every run.
  std::mt19937 rng(3);
  for (int round = 0; round < 20; round++) {
    int threshold = int(rng() % 8);
    size_t n = rng() % 5000;
    bytes in(n, 0);
    int v = 128;
    for (auto& c : in) {
      v = std::clamp(v + int(rng() % 9) - 4, 0, 255);
      // One byte in 50 may jump anywhere, which breaks up the gentle walk and brings in plain
      // blocks.
      c = char(rng() % 50 == 0 ? rng() : v);
    }
    dosfile_put("r.raw", in);
    ASSERT_GE(blk_compress("r.raw", "r.blk", threshold), 0);
    ASSERT_EQ(blk_expand("r.blk", "r.out"), 0);
    bytes out = dosfile_get("r.out");
    ASSERT_EQ(out.size(), n);
    for (size_t i = 0; i < n; i++) {
      int want = uint8_t(in[i]) == 0x54 ? 0x55 : uint8_t(in[i]);
      // A run of 4 has three steps, each at most the threshold, and its mean lies between its
      // smallest and largest byte. At threshold 2 the run 10, 12, 14, 16 becomes 13, off by 3
      // where 6 is allowed.
      ASSERT_LE(std::abs(int(uint8_t(out[i])) - want), 3 * threshold) << i;
    }
  }
}

}  // namespace
