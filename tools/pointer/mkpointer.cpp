// Writes the three pointer images: 32 x 32 pixels, one byte a pixel, 0 transparent.
// The arrow's 15 and the busy arrow's values are turned into display colours on
// loading; the finger is drawn with its display colours (192 black, 255 white).
// Usage: mkpointer FOLDER
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kSide = 32;
using image = unsigned char[kSide][kSide];

// '#' outline, '.' face, ' ' transparent.
void draw(image img, const char* const* rows, int n, unsigned char edge, unsigned char face, int x0 = 0, int y0 = 0) {
  for (int r = 0; r < n; r++)
    for (int c = 0; rows[r][c] && x0 + c < kSide; c++) {
      char p = rows[r][c];
      if (p != ' ') img[y0 + r][x0 + c] = p == '#' ? edge : face;
    }
}

const char* const kArrow[] = {
    "#",           "##",          "#.#",         "#..#",        "#...#",       "#....#",      "#.....#",
    "#......#",    "#.......#",   "#........#",  "#.........#", "#......#####", "#...#..#",    "#..##..#",
    "#.#  #..#",   "##   #..#",   "      #..#",  "      #..#",  "       ##",
};

const char* const kHourglass[] = {
    "#########", "#.......#", " #.....# ", "  #...#  ", "   #.#   ", "  #...#  ", " #.....# ", "#.......#",
    "#########",
};

const char* const kFinger[] = {
    "     ##",          "    #..#",         "    #..#",         "    #..#",         "    #..#",
    "    #..###",       "    #..#..###",    "    #..#..#..##",  " ## #..#..#..#.#", "#..##........#.#",
    "#...#..........#", " #.............#", "  #............#", "  #...........#",  "   #..........#",
    "    #........#",   "    #........#",   "    ##########",
};

bool save(const std::string& path, const image img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(img, 1, kSide * kSide, f) == size_t(kSide * kSide);
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "mkpointer: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkpointer FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  static image arrow, busy, finger;
  std::memset(arrow, 0, sizeof arrow);
  std::memset(busy, 0, sizeof busy);
  std::memset(finger, 0, sizeof finger);
  const int arrowrows = sizeof kArrow / sizeof kArrow[0];
  draw(arrow, kArrow, arrowrows, 192, 15);
  // The busy arrow: 2 becomes black and 255 white on loading.
  draw(busy, kArrow, arrowrows, 2, 255);
  draw(busy, kHourglass, sizeof kHourglass / sizeof kHourglass[0], 2, 255, 14, 14);
  draw(finger, kFinger, sizeof kFinger / sizeof kFinger[0], 192, 255);
  bool ok = save(dir + "/arrow.raw", arrow) && save(dir + "/arrowd.raw", busy) && save(dir + "/finger.raw", finger);
  return ok ? 0 : 1;
}
