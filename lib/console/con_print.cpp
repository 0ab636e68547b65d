// Console print routine: refresh pacing, "(logto)"/"(logtomsb)" routing, the print guard,
// and the graphics console (glyphs, new lines and scrolling, the text cursor).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/msb.h"
#include "qobos/mptr.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"
#include "qobos/win.h"

conflags_rec conflags;
textcursor_rec textcursor;

static constexpr int kConRefreshTicks = 5;

// Where the plain-text copy on standard output left off on the screen.
struct conecho_rec {
  bool any = false;
  int row = 0, col = 0;   // absolute 1-based cell after the last copied text
  char last = 0;          // its last byte
  bool mute = false;      // a prompt's erase line, which the copy leaves out
};
static conecho_rec conecho;

void con_reset() {
  std::free(textcursor.saved);
  conflags = {};
  textcursor = {};
  conecho = {};
}

void con_startvalues() {
  textcursor.shape = 2;
  conflags.echo = 0;
  conflags.norefresh = 0;
}

static void con_screenpos(int* row, int* col) {
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  *row = ti.wintop + ti.cury - 1;
  *col = ti.winleft + ti.curx - 1;
}

// Standard output carries the text plainly; text that the screen shows
// elsewhere than where the last text ended starts a line of its own.
static void con_echo(const char* text, size_t n, int row, int col) {
  if (n == 0) return;
  if (conecho.mute) {
    con_screenpos(&conecho.row, &conecho.col);
    return;
  }
  if (conecho.any && conecho.last != '\n' && conecho.last != '\r' &&
      (row != conecho.row || col != conecho.col)) {
    std::fputc('\n', stdout);
  }
  std::fwrite(text, 1, n, stdout);
  con_screenpos(&conecho.row, &conecho.col);
  conecho.last = text[n - 1];
  conecho.any = true;
}

static void con_autorefresh() {
  if (systemtimer.counter1 < kConRefreshTicks || glvideo.mode == 7) return;
  if (qob_converter()) {
    systemtimer.counter1 = 0;
    con_refresh();
    return;
  }
  if (gldirty.refreshdepth != 0 || conflags.norefresh != 0) return;
  systemtimer.counter3 = 0;
  systemtimer.counter1 = 0;
  con_refresh();
}

// One "(logtomsb)" record per call. A text too long for the line buffer still
// makes one whole record, from a block of its own.
static void con_logtomsb(const char* text) {
  static const char kFmt[] = "STDOUT_LOG: \"%s\"";
  char line[kConLineBuffer];
  int n = std::snprintf(line, sizeof line, kFmt, text);
  if (n < 0) return;
  if (n < static_cast<int>(sizeof line)) {
    msb_write(line);
    return;
  }
  size_t size = static_cast<size_t>(n) + 1;
  char* big = static_cast<char*>(std::malloc(size));
  if (big == nullptr) {
    msb_write(line);  // cut to the buffer rather than lost
    return;
  }
  std::snprintf(big, size, kFmt, text);
  msb_write(big);
  std::free(big);
}

int con_textprint(const char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  const bool echo = pc_host_headless() != 0;
  int row = 0, col = 0;
  if (echo) con_screenpos(&row, &col);
  // Handed to the console a block at a time, each new line followed by a
  // carriage return: one cursor read and set a block, not one a character.
  char block[256];
  size_t used = 0;
  for (size_t i = 0; i < n; i++) {
    block[used++] = text[i];
    if (text[i] == '\n') block[used++] = '\r';
    if (used + 2 >= sizeof block || i + 1 == n) {
      block[used] = 0;
      cio_cputs(block);
      used = 0;
    }
  }
  // Without a terminal the person reads standard output.
  if (echo) con_echo(text, n, row, col);
  return static_cast<int>(n);
}

// ---------------------------------------------------------------- graphics console

static int con_hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0xCF '$' 'c'/'b' and one hexadecimal digit: text or background colour. The
// converter build sets the DOS console library's colours instead. A digit that is
// not hexadecimal changes nothing.
static void con_colourescape(char which, char digit) {
  int v = con_hexdigit(digit);
  if (v < 0) return;
  if (qob_converter()) {
    if (which == 'c')
      cio_textcolor(v);
    else
      cio_textbackground(v);
  } else if (which == 'c') {
    con_textcolor(v);
  } else {
    con_textbackground(v);
  }
}

static void con_backspace() {
  gltextwin.curx -= 8;
  if (gltextwin.curx < gltextwin.tx1) {
    gltextwin.curx = gltextwin.tx2 - 8;
    gltextwin.cury -= 8;
    if (gltextwin.cury < gltextwin.ty1) gltextwin.cury = gltextwin.ty1;
  }
  gl_putglyph(gltextwin.curx, gltextwin.cury, ' ');
}

static void con_glyph(unsigned char b) {
  gl_putglyph(gltextwin.curx, gltextwin.cury, static_cast<char>(b));
  gltextwin.curx += 8;
  if (gltextwin.curx > gltextwin.tx2 - 8) {
    con_newline();
  } else if (gltextwin.curx > glsystem.width - 8) {
    gltextwin.curx = 0;
    gltextwin.cury += 8;
  }
}

static void con_gfxprint(const char* text) {
  mptr_hide();
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n; i++) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 255) continue;
    if (b == '\n' || b == '\r') {
      con_newline();
    } else if (n - i > 3 && b == 0xCF && text[i + 1] == '$' && (text[i + 2] == 'c' || text[i + 2] == 'b')) {
      con_colourescape(text[i + 2], text[i + 3]);
      i += 3;
    } else if (b == '\b') {
      con_backspace();
    } else {
      con_glyph(b);
    }
  }
  mptr_show();
}

// The text window clipped to the frame: columns xa..xb-1, rows ya..yb-1.
struct conwin {
  int64_t xa, xb, ya, yb;
};

static bool con_framewin(conwin* w) {
  if (glsystem.fb == nullptr || (glsystem.bpp != 8 && glsystem.bpp != 32)) return false;
  int64_t h = glsystem.height > kMaxFrameLines ? kMaxFrameLines : glsystem.height;
  w->xa = gltextwin.tx1 < 0 ? 0 : gltextwin.tx1;
  w->xb = gltextwin.tx2 > glsystem.width ? glsystem.width : gltextwin.tx2;
  w->ya = gltextwin.ty1 < 0 ? 0 : gltextwin.ty1;
  w->yb = gltextwin.ty2 > h ? h : gltextwin.ty2;
  return w->xa < w->xb && w->ya < w->yb;
}

// Moves the window's rows up by one text line and fills its last line with textbg.
static void con_scroll() {
  gl_markdirty(gltextwin.ty1, gltextwin.ty2);
  conwin w;
  if (!con_framewin(&w)) return;
  const int64_t px = glsystem.bpp / 8;
  const int64_t stride = glsystem.width * px;
  const size_t bytes = static_cast<size_t>((w.xb - w.xa) * px);
  uint8_t* fb = glsystem.fb;
  for (int64_t y = w.ya; y + 8 < w.yb; y++)
    std::memmove(fb + y * stride + w.xa * px, fb + (y + 8) * stride + w.xa * px, bytes);
  int64_t from = static_cast<int64_t>(gltextwin.ty2) - 8;
  if (from < w.ya) from = w.ya;
  if (glsystem.bpp == 8) {
    for (int64_t y = from; y < w.yb; y++)
      std::memset(fb + y * stride + w.xa, static_cast<uint8_t>(gltextwin.textbg), bytes);
  } else {
    for (int64_t y = from; y < w.yb; y++)
      for (int64_t x = w.xa; x < w.xb; x++)
        gl_putpixel(static_cast<int>(x), static_cast<int>(y), static_cast<unsigned>(gltextwin.textbg));
  }
}

void con_newline() {
  if (gltextwin.cury + 16 > gltextwin.ty2)
    con_scroll();
  else
    gltextwin.cury += 8;
  gltextwin.curx = gltextwin.tx1;
}

void con_linefeed() {
  gltextwin.curx = gltextwin.tx1;
  gltextwin.cury += 8;
}

// The cell under the cursor, in the frame's pixel format, clipped to the frame.
static void con_cursorcell(bool save) {
  if (glsystem.fb == nullptr || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  if (textcursor.saved == nullptr) return;
  const int64_t px = glsystem.bpp / 8;
  const int64_t h = glsystem.height > kMaxFrameLines ? kMaxFrameLines : glsystem.height;
  for (int r = 0; r < 8; r++) {
    int64_t y = static_cast<int64_t>(gltextwin.cury) + r;
    if (y < 0 || y >= h) continue;
    for (int k = 0; k < 8; k++) {
      int64_t x = static_cast<int64_t>(gltextwin.curx) + k;
      if (x < 0 || x >= glsystem.width) continue;
      uint8_t* f = glsystem.fb + (y * glsystem.width + x) * px;
      uint8_t* s = textcursor.saved + (8 * r + k) * px;
      std::memcpy(save ? s : f, save ? f : s, static_cast<size_t>(px));
    }
    gldirty.line[static_cast<size_t>(y)] = 255;
  }
}

void con_cursordraw(int phase) {
  if (textcursor.saved == nullptr)
    textcursor.saved = static_cast<uint8_t*>(std::calloc(kCursorCellBytes, 1));
  con_cursorcell(true);
  if (phase == 0) return;
  const int x = gltextwin.curx, y = gltextwin.cury;
  switch (textcursor.shape) {
    case 1: gl_fillrect_clip(x, y, x + 7, y + 7, 255); break;
    case 2: win_box3d(x, y, x + 7, y + 7, 192); break;
    case 3: gl_ditherrect(x, y, x + 7, y + 7, 255); break;
    case 4: gl_ditherblend(x, y, x + 7, y + 7, 255); break;
    default: break;
  }
}

void con_cursorrestore() { con_cursorcell(false); }

int con_print(const char* text) {
  if (text == nullptr) text = "";
  con_autorefresh();
  if (sysflags.logto != 0) {
    // The whole text, byte for byte; nothing reaches the screen or the message file.
    if (sysflags.logtofile != nullptr) std::fputs(text, sysflags.logtofile);
    return 0;
  }
  if (sysflags.logtomsb != 0) con_logtomsb(text);
  if (conflags.guard != 0) return 0;
  conflags.guard = 255;
  if (glvideo.mode == 3) {
    con_textprint(text);
    conflags.guard = 0;
    return 0;
  }
  // Without a terminal the person reads standard output, whatever the screen shows;
  // window titles are part of the frame, not text a program printed.
  if (!conflags.decor) {
    if (pc_host_headless() && !conecho.mute) std::fputs(text, stdout);
    pc_screen_text(text);
  }
  con_gfxprint(text);
  conflags.guard = 0;
  return 0;
}

// A wait at a prompt is over: the plain-text copy ends the prompt's line, so
// that what follows starts a line of its own, and the erase line that blanks
// the prompt on the screen stays out of it.
void con_promptdone(const char* erase) {
  if (pc_host_headless() && sysflags.logto == 0) {
    std::fputc('\n', stdout);
    conecho.last = '\n';
  }
  conecho.mute = true;
  con_print(erase);
  conecho.mute = false;
}

void con_putch(int c) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%c", c);
  con_print(buf);
}

void con_putc(int c) { con_putch(c); }

void con_norefresh() { conflags.norefresh = 1; }
void con_allowrefresh() { conflags.norefresh = 0; }

// Prints entries 0 to qobkeyb.place of the list; the count argument is not read.
void con_printkeys(const char* list, const char* format, int, unsigned max) {
  if (list == nullptr || format == nullptr) return;
  char buf[512];
  for (unsigned i = 0; i <= static_cast<unsigned>(qobkeyb.place); i++) {
    if (i > max) {
      con_print("\b...");
      return;
    }
    std::snprintf(buf, sizeof buf, format, static_cast<int>(static_cast<signed char>(list[i])));
    con_print(buf);
  }
}

void con_gotoxy_px(int x, int y) {
  gltextwin.curx = x;
  gltextwin.cury = y;
}

// A file that cannot be opened prints nothing.
void con_typefile(const char* path) {
  if (path == nullptr) return;
  FILE* f = qtfopen(path, "rb");
  if (f == nullptr) return;
  int c;
  while ((c = std::fgetc(f)) != EOF) cio_putch(c);
  qtfclose(f);
}

int con_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = qobsys_vprintf(con_print, fmt, ap);
  va_end(ap);
  return r;
}
