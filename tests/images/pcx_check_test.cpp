// What a PCX holds against the one plane of grey levels the programs read.
#include <gtest/gtest.h>

#include <string>

#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

class PcxCheckTest : public QobTest {};

// A 4 x 2 picture: header, a few literal pixels, the marker and a palette.
std::string pcx_file(int planes, int bits, bool palette, bool grey) {
  std::string f(128, '\0');
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = static_cast<char>(bits);
  f[8] = 3, f[10] = 1, f[65] = static_cast<char>(planes), f[66] = 4;
  f += std::string(8, '\x05');
  if (palette) {
    f += '\x0c';
    for (int i = 0; i < 256; i++) f += std::string(3, static_cast<char>(grey ? i : 255 - i));
  }
  return f;
}

TEST_F(PcxCheckTest, NamesWhatTheFileHolds) {
  struct {
    const char* what;
    std::string file;
    int result;
    const char* holds;
  } cases[] = {
      {"grey ramp", pcx_file(1, 8, true, true), 0, ""},
      {"three planes", pcx_file(3, 8, false, false), 1, "3 planes"},
      {"four bits", pcx_file(1, 4, true, true), 1, "4 bits per pixel"},
      {"another palette", pcx_file(1, 8, true, false), 1, "palette is not the grey ramp"},
      {"no palette", pcx_file(1, 8, false, false), 1, "no 256-colour palette"},
      {"short header", std::string(60, '\x0a'), -1, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(file_write(at("p.pcx"), c.file));
    char holds[64] = "x";
    EXPECT_EQ(pcx_greycheck("p.pcx", holds, sizeof holds), c.result) << c.what;
    EXPECT_STREQ(holds, c.holds) << c.what;
    // The decoder finds the same in the bytes it reads, without a look of its own.
    uint8_t px[8];
    pcx_load("p.pcx", px, sizeof px);
    EXPECT_STREQ(pcxstate.notgrey, c.holds) << c.what;
  }
  char holds[64];
  EXPECT_EQ(pcx_greycheck("none.pcx", holds, sizeof holds), -1);
  EXPECT_EQ(qobstdio.handles, 0);  // a look, not a tracked open
}

}  // namespace
