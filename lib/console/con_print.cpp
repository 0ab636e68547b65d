// Console print routine: refresh pacing, "(logto)"/"(logtomsb)" routing, the print guard.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"  // up: the print follows the video mode and refresh
#include "qobos/kb.h"
#include "qobos/msb.h"  // up: "(logtomsb)" copies the print into the message file
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"

conflags_rec conflags;
textcursor_rec textcursor;

static constexpr int kConRefreshTicks = 5;

// Where the plain-text copy on standard output left off on the screen.
struct conecho_rec {
  bool any = false;
  int row = 0, col = 0;   // absolute 1-based cell after the last copied text
  char last = 0;          // its last byte
};
static conecho_rec conecho;

void con_reset() {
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
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\n') {
      cio_putch('\n');
      cio_putch('\r');
    } else {
      cio_putch(static_cast<unsigned char>(text[i]));
    }
  }
  // Without a terminal the person reads standard output.
  if (echo) con_echo(text, n, row, col);
  return static_cast<int>(n);
}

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
  // Graphics console: glyph drawing is not built yet; a headless run still sees the text.
  if (pc_host_headless()) std::fputs(text, stdout);
  pc_screen_text(text);
  conflags.guard = 0;
  return 0;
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
  char line[kConLineBuffer];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  return con_print(line);
}
