// Writes the pictures of the windowing system: the system image (640 pixels a row,
// one palette index a pixel of the ramp palette: 0-63 blue, 192-255 grey) with the
// title-bar icons and the hard-drive icon at the rectangles the windowing layer
// copies; the work board's background (640 x 480, red, green, blue bytes); the
// texture (256 x 256, one byte a pixel). Usage: mksysimage SYSIMAGE BACKGROUND TEXTURE
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640, kRows = 100;
unsigned char img[kRows][kWidth];

// Draws rows of a small picture: '#' light, '+' dark, '.' face, ' ' transparent (0).
void draw(int x0, int y0, const char* const* rows, int n) {
  for (int r = 0; r < n; r++)
    for (int c = 0; rows[r][c]; c++) {
      char p = rows[r][c];
      img[y0 + r][x0 + c] = p == '#' ? 255 : p == '+' ? 200 : p == '.' ? 236 : 0;
    }
}

bool save(const char* path, const void* bytes, size_t n) {
  FILE* f = fopen(path, "wb");
  bool ok = f && fwrite(bytes, 1, n, f) == n;
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "mksysimage: cannot write %s\n", path);
  return ok;
}

// A calm background: a diagonal dusk gradient with soft horizontal bands.
std::vector<unsigned char> background() {
  std::vector<unsigned char> px(640 * 480 * 3);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      double t = (x + 2.0 * y) / (640 + 960);
      double band = 0.5 + 0.5 * std::sin(y / 24.0);
      unsigned char* p = &px[(size_t(y) * 640 + x) * 3];
      p[0] = (unsigned char)(40 + 120 * t + 30 * band);
      p[1] = (unsigned char)(30 + 60 * t);
      p[2] = (unsigned char)(90 + 100 * (1 - t));
    }
  return px;
}

// A tile of five-petal flowers on a darker ground, seamless at its edges.
std::vector<unsigned char> texture() {
  std::vector<unsigned char> px(256 * 256);
  const double kPi = 3.14159265358979;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) {
      double v = 60;
      for (int cy = 0; cy <= 256; cy += 128)
        for (int cx = 0; cx <= 256; cx += 128) {
          double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
          double petal = 40 + 18 * std::cos(5 * a);
          if (r < 10) v = 250;
          else if (r < petal) v = std::max(v, 200 - r * 2);
        }
      double ground = 40 + 20 * std::sin(x * 2 * kPi / 64) * std::sin(y * 2 * kPi / 64);
      px[size_t(y) * 256 + x] = (unsigned char)std::max(v, ground);
    }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: mksysimage SYSIMAGE BACKGROUND TEXTURE\n");
    return 2;
  }
  memset(img, 0, sizeof img);
  // Icon 1 (318, 79)-(330, 86): the window menu, three bars.
  const char* menu[] = {".............", ".###########.", ".............", ".###########.",
                        ".............", ".###########.", ".............", "............."};
  draw(318, 79, menu, 8);
  // Icon 2 (108, 59)-(115, 66): close, a cross.
  const char* close[] = {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"};
  draw(108, 59, close, 8);
  // Icon 3 (99, 59)-(106, 66): maximise, a box.
  const char* box[] = {"########", "########", "#......#", "#......#", "#......#", "#......#", "#......#", "########"};
  draw(99, 59, box, 8);
  // Icon 4 (117, 59)-(125, 67): minimise, a bar at the bottom.
  const char* low[] = {".........", ".........", ".........", ".........", ".........",
                       ".........", "..#####..", "..#####..", "........."};
  draw(117, 59, low, 9);
  // Hard-drive icon (560, 55)-(593, 79): a drive seen from the front, transparent around it.
  char row[35];
  for (int r = 0; r < 25; r++) {
    for (int c = 0; c < 34; c++) {
      bool edge = r == 4 || r == 20 || c == 1 || c == 32;
      bool inside = r > 4 && r < 20 && c > 1 && c < 32;
      bool led = r >= 15 && r <= 16 && c >= 26 && c <= 28;
      row[c] = (r < 4 || r > 20 || c < 1 || c > 32) ? ' ' : led ? '#' : edge ? '+' : inside ? '.' : ' ';
    }
    row[34] = 0;
    const char* one[] = {row};
    draw(560, 55 + r, one, 1);
  }
  std::vector<unsigned char> bg = background(), tex = texture();
  bool ok = save(argv[1], img, sizeof img) && save(argv[2], bg.data(), bg.size()) && save(argv[3], tex.data(), tex.size());
  return ok ? 0 : 1;
}
