// Numbered console windows and text-mode frames.
#pragma once
#include <cstdint>

constexpr int kMaxTwin = 1050;       // window numbers 0 to 1049
constexpr int kFrameLineSize = 100;  // a frame's blank line: at most 99 cells

// One window: 1-based cells, both corners included, split in low and high bytes.
struct twinrec {
  int32_t x1lo = 0, x1hi = 0, y1lo = 0, y1hi = 0;
  int32_t x2lo = 0, x2hi = 0, y2lo = 0, y2hi = 0;
};

struct twintab_rec {
  twinrec* win[kMaxTwin] = {};       // empty until first defined
  twinrec pool[kMaxTwin] = {};
};
extern twintab_rec twintab;

struct twincur_rec {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern twincur_rec twincur;

extern const char* const twin_boxchars[16];

void twin_resetstate();   // twin_reset is the screen reset

// 0 done; -1 refused: number outside 0..1049 (twin_select: or never defined).
int twin_define(int x1, int y1, int x2, int y2, int n);
int twin_select(int n);
// 0 drawn; -1 refused: x2 < x1 or y2 < y1. Wider frames blank at most 99 cells.
int twin_frame(unsigned x1, unsigned y1, unsigned x2, unsigned y2, int style, const char* title,
               int clear);
void twin_puts_centre(const char* text);
void twin_puts_hl(const char* text);
int twin_statusline(int n, const char* text, int row);
int twin_statuschar(int n, int c, int row);
void twin_clrline(int row);
void twin_reset();
void twin_boxdelay(int flag, int unused1, int a, int unused2, int b);
int twin_spin(int a, int b);
