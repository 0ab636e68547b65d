// Writes the system image: 640 pixels a row, one palette index a pixel (the ramp
// palette: 0-63 blue, 192-255 grey), with the title-bar icons and the hard-drive
// icon at the rectangles the windowing layer copies. Usage: mksysimage OUTPUT
#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mksysimage OUTPUT\n");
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
  FILE* f = fopen(argv[1], "wb");
  if (!f || fwrite(img, 1, sizeof img, f) != sizeof img || fclose(f) != 0) {
    fprintf(stderr, "mksysimage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
