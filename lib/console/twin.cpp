// Numbered console windows and text-mode frames with the PC box characters.
#include "qobos/twin.h"

#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/qobsys.h"

twintab_rec twintab;
twincur_rec twincur;

const char* const twin_boxchars[16] = {"\xDA", "\xBF", "\xC0", "\xD9", "\xC4", "\xB3",
                                       "\xC9", "\xBB", "\xC8", "\xBC", "\xCD", "\xBA",
                                       "\xC3", "\xB4", "\xCC", "\xB9"};

// The saved cursor of the status-line writers.
struct twinsaved_rec {
  int32_t col = 0;
  int32_t row = 0;
};
static twinsaved_rec twinsaved;

void twin_resetstate() {
  twintab = {};
  twincur = {};
  twinsaved = {};
}

static bool twin_valid(int n) { return n >= 0 && n < kMaxTwin; }

static void twin_store(twinrec* r, int x1, int y1, int x2, int y2) {
  r->x1lo = x1 & 255;
  r->x1hi = x1 / 256;
  r->y1lo = y1 & 255;
  r->y1hi = y1 / 256;
  r->x2lo = x2 & 255;
  r->x2hi = x2 / 256;
  r->y2lo = y2 & 255;
  r->y2hi = y2 / 256;
}

// The converter build's console windows are the text screen's own.
static void twin_console_window(int x1, int y1, int x2, int y2) {
  if (qob_converter()) {
    cio_window(x1, y1, x2, y2);
  } else {
    con_window(x1 - 1, y1 - 1, x2 - 1, y2 - 1);
  }
}

int twin_define(int x1, int y1, int x2, int y2, int n) {
  if (!twin_valid(n)) return -1;
  if (twintab.win[n] == nullptr) twintab.win[n] = &twintab.pool[n];
  twin_store(twintab.win[n], x1, y1, x2, y2);
  twin_console_window(x1, y1, x2, y2);
  return 0;
}

int twin_select(int n) {
  if (!twin_valid(n) || twintab.win[n] == nullptr) return -1;
  const twinrec* r = twintab.win[n];
  twincur.x1 = r->x1lo;
  twincur.y1 = r->y1lo;
  twincur.x2 = r->x2lo;
  twincur.y2 = r->y2lo;
  twin_console_window(twincur.x1, twincur.y1, twincur.x2, twincur.y2);
  return 0;
}

static void twin_at(unsigned x, unsigned y, const char* s) {
  cio_gotoxy(static_cast<int>(x), static_cast<int>(y));
  cio_cputs(s);
}

int twin_frame(unsigned x1, unsigned y1, unsigned x2, unsigned y2, int style, const char* title,
               int clear) {
  if (x2 < x1 || y2 < y1) return -1;
  if (title == nullptr) title = "";
  // The blank line has room for 99 cells; a wider frame is blanked that far.
  char blank[kFrameLineSize];
  unsigned width = x2 - x1;
  if (width > kFrameLineSize - 1) width = kFrameLineSize - 1;
  std::memset(blank, ' ', width);
  blank[width] = 0;

  if (qob_converter()) {
    cio_window(1, 1, 80, 25);
  } else {
    cio_textinfo ti;
    cio_gettextinfo(&ti);
    cio_window(1, 1, ti.screenwidth, ti.screenheight);
  }
  if (clear != 0) {
    for (unsigned y = y1; y < y2; y++) twin_at(x1, y, blank);
  }

  const int kind = style & 0x7F;
  if (kind <= 4) {
    const bool dbl = kind == 1 || kind == 3;
    const int b = dbl ? 6 : 0;  // first box character of the line kind
    const bool titled = kind >= 2;
    twin_at(x1, y1, twin_boxchars[b + 0]);
    twin_at(x2, y1, twin_boxchars[b + 1]);
    twin_at(x1, y2, twin_boxchars[b + 2]);
    twin_at(x2, y2, twin_boxchars[b + 3]);
    if (kind == 2 || kind == 3) twin_at(x1 + 1, y1 + 1, title);
    if (kind == 4) {
      twin_at(x1 + 1, y1 + 1,
              "                                                                           ");
      cio_gotoxy(static_cast<int>(x1 + 1), static_cast<int>(y1 + 1));
      twin_puts_centre(title);
    }
    if (titled) {
      cio_gotoxy(static_cast<int>(x1 + 1), static_cast<int>(y1 + 2));
      for (unsigned x = x1 + 1; x < x2; x++) cio_cputs(twin_boxchars[b + 4]);
    }
    cio_gotoxy(static_cast<int>(x1 + 1), static_cast<int>(y1));
    for (unsigned x = x1 + 1; x < x2; x++) cio_cputs(twin_boxchars[b + 4]);
    cio_gotoxy(static_cast<int>(x1 + 1), static_cast<int>(y2));
    for (unsigned x = x1 + 1; x < x2; x++) cio_cputs(twin_boxchars[b + 4]);
    for (unsigned y = y1 + 1; y < y2; y++) twin_at(x1, y, twin_boxchars[b + 5]);
    for (unsigned y = y1 + 1; y < y2; y++) twin_at(x2, y, twin_boxchars[b + 5]);
    if (titled) {
      const int tee = kind == 3 ? 14 : 12;
      twin_at(x1, y1 + 2, twin_boxchars[tee]);
      twin_at(x2, y1 + 2, twin_boxchars[tee + 1]);
    }
    const unsigned top = titled ? y1 + 3 : y1 + 1;
    if (style & 0x80) {
      cio_window(static_cast<int>(x1 + 1), static_cast<int>(top), static_cast<int>(x2 - 1),
                 static_cast<int>(y2 - 1));
      if (kind == 1 || kind == 2 || kind == 4) cio_gotoxy(1, 1);
    } else if (kind == 1 || kind == 2 || kind == 4) {
      cio_gotoxy(static_cast<int>(x1 + 1), static_cast<int>(top));
    }
  }
  return 0;
}

void twin_puts_centre(const char* text) {
  if (text == nullptr) text = "";
  int len = static_cast<int>(std::strlen(text));
  cio_gotoxy(40 - len / 2, cio_wherey());
  cio_cputs(text);
  cio_cputs("\n\r");
}

void twin_puts_hl(const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p; p++) {
    if (*p == ' ') cio_textcolor(14);
    if (*p == '/') cio_textcolor(7);
    cio_putch(static_cast<unsigned char>(*p));
  }
}

static int twin_status(int n, const char* text, int c, int row) {
  cio_window(1, 1, 80, 50);
  twinsaved.col = cio_wherex();
  twinsaved.row = cio_wherey();
  int r = twin_select(n);
  if (r == 0) {
    cio_gotoxy(1, row);
    cio_cputs("\r\n");
    if (text != nullptr) {
      cio_cputs(text);
    } else {
      cio_putch(c & 0xFF);
    }
  }
  cio_window(1, 1, 80, 50);
  cio_gotoxy(twinsaved.col, twinsaved.row);
  return r;
}

int twin_statusline(int n, const char* text, int row) {
  return twin_status(n, text != nullptr ? text : "", 0, row);
}

int twin_statuschar(int n, int c, int row) { return twin_status(n, nullptr, c, row); }

void twin_clrline(int row) {
  cio_gotoxy(1, row);
  cio_cputs("                                                                              ");
  cio_gotoxy(1, row);
}

void twin_reset() {
  cio_window(1, 1, 80, 25);
  cio_clrscr();
}

// Busy loops without a time base; the counter is kept so the loop is not dropped.
static volatile int twin_spincount;

void twin_boxdelay(int flag, int, int a, int, int b) {
  for (int i = 0; i < 8000; i += 2) twin_spincount = i;
  if ((flag & 0xFF) == 1) twin_spin(a & 0xFF, b & 0xFF);
}

int twin_spin(int a, int) {
  for (int i = 7840; i < 8000; i += 2) twin_spincount = i;
  return a;
}
