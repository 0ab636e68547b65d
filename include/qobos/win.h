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
