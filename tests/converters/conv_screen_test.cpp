// The converters' graphics console as its screenshots show it: the library's texts drawn in glyphs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "progrun.h"
#include "shots.h"

namespace {

struct ConvScreen : ::testing::Test {
  std::string root;
  void SetUp() override { root = tmpdir_make(); }
  void TearDown() override { tmpdir_remove(root); }
};

// The rows of 8 x 8 cells that each line of text takes in an 80-column console.
std::vector<std::pair<std::string, int>> lines_at(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  std::istringstream in(text);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    out.push_back({line, row});
    row += line.empty() ? 1 : static_cast<int>((line.size() + 79) / 80) + (line.size() % 80 == 0 ? 1 : 0);
  }
  return out;
}

TEST_F(ConvScreen, VersionReportIsDrawnInTheGraphicsConsole) {
  std::string shots = root + "/shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  progresult r = prog_run(CONV_MCCONV, {"version?"}, root, root, nullptr, {"QOBOS_SCREENSHOT=" + shots});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t end = r.out.find("\rPress any key");
  ASSERT_NE(end, std::string::npos) << r.out;
  std::vector<std::string> files = shot_files(shots);
  ASSERT_FALSE(files.empty());
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(png_read_rgb(files[0], &rgb, &w, &h)) << files[0];
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Ink is colour 63 of the ramp palette: full blue.
  auto ink = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == dac_to8(63);
  };
  auto band_ink = [&](int row, int cols) {
    int n = 0;
    for (int y = 8 * row; y < 8 * row + 8 && y < h; y++)
      for (int x = 0; x < 8 * cols && x < w; x++) n += ink(x, y);
    return n;
  };
  int last = 0;
  for (auto& [line, row] : lines_at(r.out.substr(0, end))) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    EXPECT_GT(band_ink(row, static_cast<int>(line.size() < 80 ? line.size() : 80)), 0)
        << "row " << row << ": " << line;
    last = row;
  }
  EXPECT_GT(last, 10);
  for (int row = last + 4; row < 60; row++) EXPECT_EQ(band_ink(row, 80), 0) << "row " << row;
}

}  // namespace
