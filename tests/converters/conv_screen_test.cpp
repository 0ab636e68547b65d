// The converters' graphics console as its screenshots show it: the "stdout" window and the
// library's texts drawn in glyphs inside it.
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

// The "stdout" window's client area on the 640 x 480 screen: 70 columns of 8 x 8 cells.
constexpr int kClientX = 40, kClientY = 64, kClientX2 = 600, kClientY2 = 440, kCols = 70;

// The rows of 8 x 8 cells that each line of text takes in the window's console.
std::vector<std::pair<std::string, int>> lines_at(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  std::istringstream in(text);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    out.push_back({line, row});
    row += line.empty() ? 1 : static_cast<int>((line.size() + kCols - 1) / kCols) + (line.size() % kCols == 0 ? 1 : 0);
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
  auto colour = [&](int x, int y, int index) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == dac_to8(index);  // the blue ramp
  };
  // The window: light top and left edges, the title bar, the client area's face.
  EXPECT_TRUE(colour(32, 32, 63));
  EXPECT_TRUE(colour(608, 100, 31));
  EXPECT_TRUE(colour(34, 34, 0));  // title bar colour 0
  EXPECT_TRUE(colour(kClientX2, kClientY2, 31));
  // Ink is the window's text colour 63 of the ramp palette, inside the client area.
  auto band_ink = [&](int row, int cols) {
    int n = 0;
    for (int y = kClientY + 8 * row; y < kClientY + 8 * row + 8 && y <= kClientY2; y++)
      for (int x = kClientX; x < kClientX + 8 * cols && x <= kClientX2; x++) n += colour(x, y, 63);
    return n;
  };
  int last = 0;
  for (auto& [line, row] : lines_at(r.out.substr(0, end))) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    EXPECT_GT(band_ink(row, static_cast<int>(line.size() < kCols ? line.size() : kCols)), 0)
        << "row " << row << ": " << line;
    last = row;
  }
  EXPECT_GT(last, 10);
  // The pointer at the mouse's start (0, 0), composited by the refresh: the arrow's
  // white face inside its black edge.
  auto white = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  for (auto [x, y] : {std::pair{1, 2}, {2, 5}, {5, 9}, {7, 17}}) EXPECT_TRUE(white(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {12, 11}, {20, 5}}) EXPECT_FALSE(white(x, y)) << x << "," << y;
  for (int row = last + 4; kClientY + 8 * row < kClientY2; row++) EXPECT_EQ(band_ink(row, kCols), 0) << "row " << row;
}

}  // namespace
