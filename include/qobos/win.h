// Window redraw list: the windows opened through win_register, by window number.
#pragma once
#include <cstdint>

constexpr int kMaxWinList = 500;  // entries of the redraw list

struct winlistrec {
  int32_t count = 0;
};
extern winlistrec winlist;

void win_reset();
// Empties the redraw list.
void win_resetcount();
// Opens the default work window (32, 32)-(width - 32, height - 32) with the title.
// Result: the bottom edge of the window drawn (0 while windows are not drawn).
int win_opendefault(const char* title);
// Raised 3D box: face base + 47, right and bottom edges base + 31, top and left base + 63.
void win_box3d(int x1, int y1, int x2, int y2, int base);
// The start bar, put into the frame for one refresh and taken out again.
void win_startbar_draw();
void win_startbar_restore();
