// The host terminal: draws the simulated screen and turns typed, piped or mouse input into the machine's devices.
#include "host_term.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_input.h"
#include "host_term_keys.h"
#include "pc_internal.h"
#include "platform.h"

constexpr int kInBufSize = 4096;
constexpr int kOutBufSize = 65536;
constexpr uint64_t kRedrawGapNs = 40000000;  // background redraws at most 25 a second
constexpr size_t kCaptureMax = 1 << 20;      // captured standard output kept for the screen
// A made-up key stays down this many timer ticks, so the tasks that poll the
// key states (the hot keys) see it; a stopped timer lets it go after a second.
constexpr uint32_t kHoldTicks = 2;
constexpr uint64_t kHoldMaxNs = 1000000000;
// After Ctrl+C the hot-key task has this long to take the emergency exit.
constexpr uint64_t kEndWaitNs = 3000000000;
constexpr int kMaxPressed = 16;     // keys held at once (kitty protocol)
constexpr int kGfxLines = 128;      // lines of text kept for a graphics mode
constexpr int kGfxLineSize = 512;
constexpr int kKeptCells = 132 * 60;  // the largest text screen
constexpr int kMouseCellX = 8;      // pixels a cell, across
constexpr int kMouseRowText = 8;    // and down: text modes
constexpr int kMouseRowGfx = 16;    // and graphics modes

// A key pressed at a terminal that reports releases, with the Shift or Alt
// the layout needed for it made up (tempmake) or let go (tempbreak) meanwhile.
struct htpressed {
  int key = -1;
  uint8_t code = 0;
  uint8_t tempmake = 0;   // kHtShift / kHtAlt made for the key
  uint8_t tempbreak = 0;  // 1 left Shift, 2 right Shift let go for the key
};

// A made-up key held down until the ticks have seen it.
struct hthold {
  bool on = false;
  uint8_t code = 0, mods = 0;
  uint32_t raised = 0;  // timer ticks raised when it went down
  uint64_t since = 0;
};

struct hostterm_rec {
  bool started = false;
  bool in_tty = false;
  bool out_tty = false;
  bool in_eof = false;       // standard input ended, is closed or unreadable
  bool raw = false;          // the terminal is in raw mode
  bool keywait = false;      // a key wait is asking
  bool drawn = false;        // the screen was drawn at least once
  bool restored = false;
  struct termios saved = {};
  unsigned char in[kInBufSize] = {};
  int inlen = 0;
  uint64_t lastdraw_ns = 0;
  int ttyfd = -1;            // the terminal, where the screen is drawn
  // What the last drawing covered; a change of it clears the terminal first.
  int termrows = 0, termcols = 0, drawntext = -1;
  int usedrows = 1;          // terminal rows the last drawing used
  int viewtop = 0, viewleft = 0;  // first screen row and column shown (small terminals)
  bool clearnext = true;
  // Terminal modes switched on, and the sequences that put all back, ready for
  // a signal handler (kitty keys off, mouse off, the cursor below the screen).
  bool kitty = false;
  bool mouseon = false;
  char off[96] = {};
  // At a terminal the program's standard output goes through a pipe into the
  // text screen, as DOS put it on the one screen; a thread drains the pipe so
  // that a writer never blocks.
  bool capture = false;
  bool showing = false;      // captured output is being drawn
  int piperd = -1, pipewr = -1;
  pthread_t drainer = {};
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  char* cap = nullptr;       // bytes drained, not yet on the screen
  char* spare = nullptr;     // the other buffer: drawn from while the drainer fills cap
  size_t caplen = 0;
  // Keys.
  hthold hold;
  htpressed pressed[kMaxPressed];
  bool realheld[128] = {};   // modifier keys down, as the terminal reported them
  // The terminal's mouse as a serial mouse.
  int mcol = 1, mrow = 1;
  bool mleft = false, mright = false;
  // Ctrl+C or an end signal: the Shift+Shift+Delete keys went in at this time.
  bool endpushed = false;
  uint64_t endsince = 0;
  bool exiting = false;      // the exit handlers are running
  // Text printed in a graphics mode, the last lines.
  char gfx[kGfxLines][kGfxLineSize] = {};
  int gfxnext = 0;           // the line being written
  int gfxlines = 0;          // lines ended so far, at most kGfxLines
  int gfxesc = 0;            // bytes of a colour escape still to skip
  bool gfxcr = false;        // the last byte ended a line
  bool gfxdirty = false;
  // The text screen as it was when a mode set cleared it, and which of it and
  // the graphics lines the screen showed last: what stays at the end.
  uint16_t kept[kKeptCells] = {};
  int keptrows = 0, keptcols = 0;
  int lastshown = 0;         // 0 nothing, 1 the kept text screen, 2 the graphics lines
};
static hostterm_rec ht;
// Set by the stop/continue and resize signals: the next pump draws the whole screen.
static volatile sig_atomic_t ht_redrawall = 0;

static uint64_t ht_now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

static void ht_write(const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(ht.ttyfd >= 0 ? ht.ttyfd : STDOUT_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

static void ht_writes(const char* s) { ht_write(s, std::strlen(s)); }

// Async-signal-safe: puts the terminal's modes back and the cursor below the screen.
static void ht_quickrestore() {
  if (ht.raw) tcsetattr(STDIN_FILENO, TCSANOW, &ht.saved);
  if (!ht.out_tty) return;
  size_t n = 0;
  while (ht.off[n] != 0) n++;
  ssize_t w = write(ht.ttyfd, ht.off, n);
  (void)w;
}

static void ht_capture_show();

// ---------------------------------------------------------------- screen

// DOS colour numbers to ANSI colour numbers.
static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct htout_rec {
  char buf[kOutBufSize];
  size_t len;
};

static void out_add(htout_rec* o, const char* s, size_t n) {
  if (o->len + n > sizeof o->buf) {
    ht_write(o->buf, o->len);
    o->len = 0;
  }
  std::memcpy(o->buf + o->len, s, n);
  o->len += n;
}

static void out_str(htout_rec* o, const char* s) { out_add(o, s, std::strlen(s)); }

// The sequences that leave the terminal as it was, for the fatal signals: the
// cursor goes below the last terminal row that shows something (rows), and
// what lies below it (a note) is erased.
static void ht_prepare_off(int rows) {
  char below[24] = "\x1b[H";
  if (rows > 0) std::snprintf(below, sizeof below, "\x1b[%d;1H\r\n", rows);
  std::snprintf(ht.off, sizeof ht.off, "%s%s\x1b[0m\x1b[?25h%s\x1b[J", ht.kitty ? "\x1b[<u" : "",
                ht.mouseon ? "\x1b[?1006l\x1b[?1003l\x1b[?1000l" : "", below);
}

// A line in reverse video that says what the terminal cannot show.
static void ht_note(htout_rec* o, int row, int termcols, const char* text) {
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[%d;1H\x1b[0;7m", row);
  out_str(o, seq);
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(termcols)) n = static_cast<size_t>(termcols);
  out_add(o, text, n);
  // A full row leaves the cursor on its last cell, which an erase would take.
  out_str(o, n < static_cast<size_t>(termcols) ? "\x1b[0m\x1b[K" : "\x1b[0m");
}

// Keeps the cursor inside the part shown: the part moves only when it must.
static int ht_follow(int at, int first, int shown, int total) {
  if (at < first) first = at;
  if (at >= first + shown) first = at - shown + 1;
  if (first > total - shown) first = total - shown;
  return first < 0 ? 0 : first;
}

// One row of cells with their colours.
static void ht_cells(htout_rec* o, const uint16_t* cells, int n) {
  char seq[32];
  int lastattr = -1;
  for (int c = 0; c < n; c++) {
    int ch = cells[c] & 0xFF, attr = (cells[c] >> 8) & 0xFF;
    if (attr != lastattr) {
      int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
      std::snprintf(seq, sizeof seq, "\x1b[0;%d;%d%sm", (fg & 8 ? 90 : 30) + kAnsi[fg & 7],
                    40 + kAnsi[bg], attr & 0x80 ? ";5" : "");
      out_str(o, seq);
      lastattr = attr;
    }
    out_str(o, kHtCp850[ch]);
  }
}

static bool ht_blankcell(uint16_t cell) { return (cell & 0xFF) == ' ' || (cell & 0xFF) == 0; }

// Cells of a row up to its last one that is not blank.
static int ht_rowlength(const uint16_t* cells, int n) {
  while (n > 0 && ht_blankcell(cells[n - 1])) n--;
  return n;
}

static void ht_screenrow(uint16_t* cells, int row, int cols) {
  for (int c = 0; c < cols; c++) cells[c] = pc_text_cell(c, row);
}

// Text modes: the cells with their colours; a smaller terminal shows the part
// that holds the cursor above a note. Returns the terminal rows up to the last
// one that shows something.
static int ht_draw_text(htout_rec* o, int termrows, int termcols) {
  pc_textview v = pc_text_view();
  int rows = v.rows > 0 && v.rows <= 60 ? v.rows : 25;
  int cols = v.cols > 0 && v.cols <= 132 ? v.cols : 80;
  bool small = rows > termrows || cols > termcols;
  int showrows = rows < termrows ? rows : termrows;
  if (small && termrows >= 2 && showrows == termrows) showrows = termrows - 1;
  int showcols = cols < termcols ? cols : termcols;
  ht.viewtop = small ? ht_follow(v.currow, ht.viewtop, showrows, rows) : 0;
  ht.viewleft = small ? ht_follow(v.curcol, ht.viewleft, showcols, cols) : 0;
  char seq[48];
  uint16_t cells[132];
  int last = 0;
  for (int r = 0; r < showrows; r++) {
    std::snprintf(seq, sizeof seq, "\x1b[%d;1H", r + 1);
    out_str(o, seq);
    for (int c = 0; c < showcols; c++) cells[c] = pc_text_cell(ht.viewleft + c, ht.viewtop + r);
    ht_cells(o, cells, showcols);
    if (ht_rowlength(cells, showcols) > 0) last = r + 1;
  }
  out_str(o, "\x1b[0m");
  if (small && showrows < termrows) {
    char note[160];
    std::snprintf(note, sizeof note,
                  "The terminal (%dx%d) is smaller than the %dx%d screen: rows %d-%d, columns %d-%d shown.",
                  termcols, termrows, cols, rows, ht.viewtop + 1, ht.viewtop + showrows,
                  ht.viewleft + 1, ht.viewleft + showcols);
    ht_note(o, showrows + 1, termcols, note);
  }
  int crow = v.currow - ht.viewtop, ccol = v.curcol - ht.viewleft;
  if (crow >= 0 && crow < showrows && ccol >= 0 && ccol < showcols) {
    std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", crow + 1, ccol + 1);
    out_str(o, seq);
    if (v.cursortype != 0) out_str(o, "\x1b[?25h");
  }
  return last;
}

// Terminal rows a graphics line takes, wrapped at the width.
static int ht_gfxrows(const char* line, int termcols) {
  int n = static_cast<int>(std::strlen(line));
  return n == 0 ? 1 : (n + termcols - 1) / termcols;
}

// Line i of the lines last ones, the last of them lastback lines before the one being written.
static const char* ht_gfxline(int i, int lines, int lastback) {
  return ht.gfx[((ht.gfxnext - lastback - lines + 1 + i) % kGfxLines + kGfxLines) % kGfxLines];
}

// The graphics lines that fill avail terminal rows: from the first line on,
// until they fill the rows; then the last ones. Gives the first line and how
// many of its rows are left out (the top of a line that does not fit).
static void ht_gfxfit(int lines, int lastback, int avail, int termcols, int* first, int* skip) {
  *first = lines - 1;
  *skip = 0;
  int used = 0;
  for (int i = lines - 1; i >= 0; i--) {
    int need = ht_gfxrows(ht_gfxline(i, lines, lastback), termcols);
    *first = i;
    if (used + need >= avail) {
      *skip = used + need - avail;
      return;
    }
    used += need;
  }
}

// Lines first..lines-1 from terminal row top (1-based) on, the first without
// its skip rows; every row ends erased. Returns the rows written.
static int ht_gfxlines(htout_rec* o, int lines, int lastback, int first, int skip, int top,
                       int termcols) {
  char seq[32];
  int row = top;
  for (int i = first; i < lines; i++) {
    const char* line = ht_gfxline(i, lines, lastback);
    int n = static_cast<int>(std::strlen(line));
    for (int start = (i == first ? skip : 0) * termcols; start < n || (start == 0 && n == 0);
         start += termcols) {
      std::snprintf(seq, sizeof seq, "\x1b[%d;1H", row++);
      out_str(o, seq);
      for (int c = start; c < start + termcols && c < n; c++)
        out_str(o, kHtCp850[static_cast<unsigned char>(line[c])]);
      if (n - start < termcols) out_str(o, "\x1b[K");
      if (n == 0) break;
    }
  }
  return row - top;
}

// Graphics modes: the pixels are not shown here; the text printed in the mode
// is, under a note of the mode, wrapped at the terminal's width. Returns the
// terminal rows used.
static int ht_draw_gfx(htout_rec* o, int termrows, int termcols) {
  pc_videomode vm = pc_video_current();
  char text[160];
  int n = std::snprintf(text, sizeof text, "Graphics mode %Xh, %d x %d, %d bits a pixel: its text, not its picture.",
                        vm.mode, vm.cols, vm.rows, vm.bpp);
  int top = 0;
  for (int at = 0; at < n && top < termrows - 1; at += termcols) ht_note(o, ++top, termcols, text + at);
  int lines = ht.gfxlines + 1, first = 0, skip = 0;
  ht_gfxfit(lines, 0, termrows - top, termcols, &first, &skip);
  return top + ht_gfxlines(o, lines, 0, first, skip, top + 1, termcols);
}

// 1 when the text screen shows nothing but blanks.
static bool ht_text_blank() {
  pc_textview v = pc_text_view();
  for (int r = 0; r < v.rows; r++)
    for (int c = 0; c < v.cols; c++)
      if (!ht_blankcell(pc_text_cell(c, r))) return false;
  return true;
}

static void ht_termsize(int* termrows, int* termcols) {
  *termrows = 25;
  *termcols = 80;
  struct winsize ws;
  if (ioctl(ht.ttyfd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    *termrows = ws.ws_row;
    *termcols = ws.ws_col;
  }
}

static void ht_draw() {
  static htout_rec o;
  o.len = 0;
  int termrows, termcols;
  ht_termsize(&termrows, &termcols);
  int text = pc_video_current().text ? 1 : 0;
  // A new size or kind of view starts from a clear terminal, so that no old
  // cells stay outside the part drawn.
  if (ht.clearnext || termrows != ht.termrows || termcols != ht.termcols || text != ht.drawntext) {
    out_str(&o, "\x1b[0m\x1b[H\x1b[2J");
    ht.clearnext = false;
  }
  ht.termrows = termrows;
  ht.termcols = termcols;
  ht.drawntext = text;
  out_str(&o, "\x1b[?25l");
  int used = text ? ht_draw_text(&o, termrows, termcols) : ht_draw_gfx(&o, termrows, termcols);
  ht_write(o.buf, o.len);
  ht.usedrows = used;
  ht_prepare_off(used);
  ht.drawn = true;
  ht.gfxdirty = false;
  ht.lastdraw_ns = ht_now();
}

// A mode set is about to clear the text screen: what it shows is kept, so
// that it can stay on the terminal at the end.
void host_term_modeset() {
  if (!ht.out_tty || !ht.started || ht.restored) return;
  ht_capture_show();
  pc_textview v = pc_text_view();
  if (!pc_video_current().text || ht_text_blank() || v.rows * v.cols > kKeptCells) return;
  ht.keptrows = v.rows;
  ht.keptcols = v.cols;
  for (int r = 0; r < v.rows; r++) ht_screenrow(ht.kept + r * v.cols, r, v.cols);
  ht.lastshown = 1;
}

// Rows of cells as lines: each row up to its last
// cell that is not blank (all of it where it fits the terminal, for its
// colours), wrapped by the terminal where it is wider.
static void ht_endrows(htout_rec* o, const uint16_t* cells, int rows, int cols, int termcols) {
  int last = rows;
  while (last > 0 && ht_rowlength(cells + (last - 1) * cols, cols) == 0) last--;
  for (int r = 0; r < last; r++) {
    const uint16_t* row = cells + r * cols;
    int n = cols <= termcols ? cols : ht_rowlength(row, cols);
    ht_cells(o, row, n);
    out_str(o, "\x1b[0m");
    if (n % termcols != 0 || n == 0) out_str(o, "\x1b[K");
    out_str(o, "\r\n");
  }
}

// What the screen last showed stays on the terminal, as a DOS screen stayed
// after a program: its rows up to the last one that is not blank, from the
// terminal's top (rows that do not fit go into its history), the cursor on
// the line below and everything under it (the small-terminal note) erased.
// The text screen when it shows something, else what a mode set cleared away
// or the lines of a graphics mode, whichever came last.
static void ht_draw_end() {
  static htout_rec o;
  static uint16_t cells[kKeptCells];
  o.len = 0;
  int termrows, termcols;
  ht_termsize(&termrows, &termcols);
  out_str(&o, "\x1b[0m\x1b[?25l\x1b[H");
  pc_textview v = pc_text_view();
  bool text = pc_video_current().text;
  if (text && !ht_text_blank() && v.rows * v.cols <= kKeptCells) {
    for (int r = 0; r < v.rows; r++) ht_screenrow(cells + r * v.cols, r, v.cols);
    ht_endrows(&o, cells, v.rows, v.cols, termcols);
  } else if (text && ht.lastshown == 1) {
    ht_endrows(&o, ht.kept, ht.keptrows, ht.keptcols, termcols);
  } else if (!text || ht.lastshown == 2) {
    // The line being written counts only once something is on it.
    int back = ht.gfx[ht.gfxnext][0] == 0 ? 1 : 0;
    int lines = ht.gfxlines + 1 - back, first = 0, skip = 0;
    ht_gfxfit(lines, back, termrows - 1, termcols, &first, &skip);
    if (lines > 0) {
      int rows = ht_gfxlines(&o, lines, back, first, skip, 1, termcols);
      char seq[32];
      std::snprintf(seq, sizeof seq, "\x1b[%d;1H\r\n", rows);
      out_str(&o, seq);
    }
  }
  out_str(&o, "\x1b[0m\x1b[J");
  ht_write(o.buf, o.len);
}

static void ht_redraw(bool now) {
  if (!ht.out_tty) {
    pc_text_dirty_take();
    return;
  }
  if (ht_redrawall) {
    ht_redrawall = 0;
    ht.clearnext = true;
    pc_text_dirty_take();
    ht_draw();
    return;
  }
  if (!now && ht_now() - ht.lastdraw_ns < kRedrawGapNs) return;
  if ((pc_text_dirty_take() | (ht.gfxdirty ? 1 : 0)) != 0) ht_draw();
}

// Text the print routine draws in a graphics mode, kept as plain lines: both
// line ends start a line ("\n\r" one), byte 255 and colour escapes (0xCF '$'
// letter digit) are not drawn, backspace takes one back.
// Standard output in a graphics mode joins them, its "\r" dropped.
static void ht_gfx_add(const char* text, size_t n, bool stdoutput) {
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char* line = ht.gfx[ht.gfxnext];
    size_t len = std::strlen(line);
    if (ht.gfxesc > 0) {
      ht.gfxesc--;
      continue;
    }
    if (stdoutput && c == '\r') continue;
    if (!stdoutput && c == 0xCF && i + 1 < n && text[i + 1] == '$') {
      ht.gfxesc = 3;
      continue;
    }
    if (c == '\n' || c == '\r') {
      bool second = ht.gfxcr && c == '\r';
      ht.gfxcr = c == '\n';
      if (second) continue;
      ht.gfxnext = (ht.gfxnext + 1) % kGfxLines;
      ht.gfx[ht.gfxnext][0] = 0;
      if (ht.gfxlines < kGfxLines - 1) ht.gfxlines++;
      continue;
    }
    ht.gfxcr = false;
    if (c == 255) continue;
    if (c == '\b') {
      if (len > 0) line[len - 1] = 0;
      continue;
    }
    if (len + 1 < static_cast<size_t>(kGfxLineSize)) {
      line[len] = static_cast<char>(c);
      line[len + 1] = 0;
    }
  }
  ht.gfxdirty = true;
  ht.lastshown = 2;
}

// Standard output flushed before the text goes first, as on the one DOS screen.
void pc_screen_text(const char* text) {
  if (!ht.out_tty || text == nullptr) return;
  ht_capture_show();
  ht_gfx_add(text, std::strlen(text), false);
}

// ---------------------------------------------------------------- captured standard output

// Takes what the pipe holds; every read happens under the lock, so the bytes
// keep their order whoever reads. Returns false once the pipe has ended.
static bool ht_drain_locked() {
  char buf[4096];
  for (;;) {
    ssize_t r = read(ht.piperd, buf, sizeof buf);
    if (r == 0) return false;
    if (r < 0) return errno == EAGAIN || errno == EINTR;
    size_t n = static_cast<size_t>(r);
    if (ht.caplen + n > kCaptureMax) {
      // Far more than a screen shows: keep the newer half.
      size_t drop = ht.caplen / 2 + n;
      if (drop > ht.caplen) drop = ht.caplen;
      std::memmove(ht.cap, ht.cap + drop, ht.caplen - drop);
      ht.caplen -= drop;
    }
    if (ht.caplen + n <= kCaptureMax) {
      std::memcpy(ht.cap + ht.caplen, buf, n);
      ht.caplen += n;
    }
  }
}

// Keeps the pipe drained while the program runs, so that a writer never blocks.
static void* ht_drain(void*) {
  for (;;) {
    struct pollfd p = {ht.piperd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
    pthread_mutex_lock(&ht.lock);
    bool open = ht_drain_locked();
    pthread_mutex_unlock(&ht.lock);
    if (!open) break;
  }
  return nullptr;
}

static bool ht_capture_start() {
  ht.cap = static_cast<char*>(std::malloc(kCaptureMax));
  ht.spare = static_cast<char*>(std::malloc(kCaptureMax));
  if (ht.cap == nullptr || ht.spare == nullptr) return false;
  int p[2];
  if (pipe(p) != 0) return false;
  fcntl(p[0], F_SETFD, FD_CLOEXEC);
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  fcntl(p[1], F_SETFD, FD_CLOEXEC);
  ht.piperd = p[0];
  ht.pipewr = p[1];
  if (pthread_create(&ht.drainer, nullptr, ht_drain, nullptr) != 0) {
    close(p[0]);
    close(p[1]);
    ht.piperd = ht.pipewr = -1;
    return false;
  }
  dup2(ht.pipewr, STDOUT_FILENO);
  setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  ht.capture = true;
  return true;
}

// Standard output as DOS shows it: each line end a new line at column 1. The
// bytes leave the buffer before they are drawn, and drawing them (which calls
// the console-output hook, that is this routine) never starts it again.
static void ht_capture_show() {
  if (!ht.capture || ht.showing) return;
  ht.showing = true;
  std::fflush(stdout);
  for (;;) {
    pthread_mutex_lock(&ht.lock);
    if (ht.piperd >= 0) ht_drain_locked();
    char* take = ht.cap;
    size_t n = ht.caplen;
    ht.cap = ht.spare;
    ht.spare = take;
    ht.caplen = 0;
    pthread_mutex_unlock(&ht.lock);
    if (n == 0) break;
    if (!pc_video_current().text) {
      // No text screen to put it on: it joins the lines the terminal shows.
      ht_gfx_add(take, n, true);
      continue;
    }
    for (size_t i = 0; i < n; i++) {
      if (take[i] == '\n') cio_putch('\r');
      cio_putch(static_cast<unsigned char>(take[i]));
    }
  }
  ht.showing = false;
}

// Standard output back to the terminal; the drainer ends with the pipe.
static void ht_capture_stop() {
  if (!ht.capture) return;
  std::fflush(stdout);
  dup2(ht.ttyfd, STDOUT_FILENO);
  close(ht.pipewr);
  ht.pipewr = -1;
  pthread_join(ht.drainer, nullptr);
  close(ht.piperd);
  ht.piperd = -1;
  ht_capture_show();
  ht.capture = false;
}

// ---------------------------------------------------------------- keys

static void ht_push_mods(uint8_t mods, bool up) {
  static const struct { uint8_t bit, code; } kMods[] = {{kHtCtrl, 0x1D}, {kHtAlt, 0x38}, {kHtShift, 0x2A}};
  if (!up) {
    for (const auto& m : kMods)
      if (mods & m.bit) pc_kbc_push(m.code);
  } else {
    for (int i = 2; i >= 0; i--)
      if (mods & kMods[i].bit) pc_kbc_push(static_cast<uint8_t>(kMods[i].code | 0x80));
  }
}

// The hold ends once the timer has ticked twice with the key down.
static bool ht_hold_due() {
  return pcm.pit.raised - ht.hold.raised >= kHoldTicks || ht_now() - ht.hold.since > kHoldMaxNs;
}

static void ht_hold_end() {
  if (!ht.hold.on) return;
  pc_kbc_push(static_cast<uint8_t>(ht.hold.code | 0x80));
  ht_push_mods(ht.hold.mods, true);
  ht.hold.on = false;
}

// A typed key: at a terminal it is held down for the ticks; piped keys go in
// at once.
static void ht_tapkey(const htev& k) {
  ht_push_mods(k.mods, false);
  pc_kbc_push(k.code);
  if (ht.in_tty) {
    ht.hold = {true, k.code, k.mods, pcm.pit.raised, ht_now()};
    return;
  }
  pc_kbc_push(static_cast<uint8_t>(k.code | 0x80));
  ht_push_mods(k.mods, true);
}

// Without the library's driver on vector 9 the key goes straight into the
// BIOS queue with its character; a character the layout has no key for still
// reaches it. True when a key went in.
static bool ht_bioskey(const htev& k) {
  if (k.code == 0 && k.bios == 0) return false;
  pc_bios_pushkey(static_cast<uint16_t>((k.code << 8) | k.bios));
  return true;
}

static htpressed* ht_pressed_find(int key) {
  for (htpressed& p : ht.pressed)
    if (p.key == key) return &p;
  return nullptr;
}

// A key going down at a terminal that reports releases. A character key gets
// the Shift state its character has on the driver's layout while it is down.
static bool ht_press(const htev& k) {
  if (k.code == 0) return false;
  if (htpressed* again = ht_pressed_find(k.key)) {
    pc_kbc_push(again->code);  // the key repeats
    return true;
  }
  htpressed* p = ht_pressed_find(-1);
  htpressed scratch;
  if (p == nullptr) p = &scratch;
  *p = {k.key, k.code, 0, 0};
  if (k.text) {
    bool lshift = ht.realheld[0x2A], rshift = ht.realheld[0x36];
    if ((k.mods & kHtShift) && !lshift) {
      pc_kbc_push(0x2A);
      p->tempmake |= kHtShift;
    }
    if (!(k.mods & kHtShift) && (lshift || rshift)) {
      if (lshift) pc_kbc_push(0xAA);
      if (rshift) pc_kbc_push(0xB6);
      p->tempbreak = static_cast<uint8_t>((lshift ? 1 : 0) | (rshift ? 2 : 0));
    }
    if ((k.mods & kHtAlt) && !ht.realheld[0x38]) {
      pc_kbc_push(0x38);
      p->tempmake |= kHtAlt;
    }
  } else {
    ht.realheld[k.code & 0x7F] = true;
  }
  pc_kbc_push(k.code);
  return true;
}

static bool ht_release(const htev& k) {
  htpressed* p = ht_pressed_find(k.key);
  uint8_t code = p ? p->code : k.code;
  if (code == 0) return false;
  pc_kbc_push(static_cast<uint8_t>(code | 0x80));
  if (!k.text) ht.realheld[code & 0x7F] = false;
  if (p == nullptr) return true;
  if ((p->tempmake & kHtAlt) && !ht.realheld[0x38]) pc_kbc_push(0xB8);
  if ((p->tempmake & kHtShift) && !ht.realheld[0x2A]) pc_kbc_push(0xAA);
  if ((p->tempbreak & 1) && ht.realheld[0x2A]) pc_kbc_push(0x2A);
  if ((p->tempbreak & 2) && ht.realheld[0x36]) pc_kbc_push(0x36);
  *p = {};
  return true;
}

// ---------------------------------------------------------------- mouse

// The terminal reports the mouse only while a serial mouse driver listens on
// a serial port's line (the configured port).
static void ht_mouse_sync() {
  if (!ht.in_tty || !ht.out_tty || !ht.raw) return;
  bool want = pc_com_hooked() != 0;
  if (want == ht.mouseon) return;
  ht.mouseon = want;
  if (want) {
    ht.mcol = ht.mrow = 1;
    ht.mleft = ht.mright = false;
    ht_writes("\x1b[?1000h\x1b[?1003h\x1b[?1006h");
  } else {
    ht_writes("\x1b[?1006l\x1b[?1003l\x1b[?1000l");
  }
  ht_prepare_off(ht.usedrows);
}

// One report as packets of a two-button serial mouse: a cell is 8 pixels
// across and 8 (text) or 16 (graphics) down; a packet moves at most 127.
static void ht_mouse(const htev& k) {
  int com = pc_com_hooked();
  if (!ht.mouseon || com == 0 || (k.button & 64) != 0) return;  // no wheel on this mouse
  // A press or release names its button; a motion names the button held (3: none).
  int b = k.button & 3;
  bool motion = (k.button & 32) != 0;
  if (motion && b == 3) ht.mleft = ht.mright = false;
  if (b == 0) ht.mleft = motion || k.down;
  if (b == 2) ht.mright = motion || k.down;
  int dx = (k.col - ht.mcol) * kMouseCellX;
  int dy = (k.row - ht.mrow) * (pc_video_current().text ? kMouseRowText : kMouseRowGfx);
  ht.mcol = k.col;
  ht.mrow = k.row;
  host_input_mousepackets(com, dx, dy, ht.mleft, ht.mright);
}

// ---------------------------------------------------------------- input

static void ht_read() {
  if (ht.in_eof || ht.inlen >= kInBufSize) return;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return;
  if (p.revents & POLLNVAL) {
    ht.in_eof = true;
    return;
  }
  ssize_t r = read(STDIN_FILENO, ht.in + ht.inlen, static_cast<size_t>(kInBufSize - ht.inlen));
  if (r < 0 && (errno == EINTR || errno == EAGAIN)) return;  // a signal, not the end
  if (r <= 0) {
    ht.in_eof = true;
    return;
  }
  ht.inlen += static_cast<int>(r);
}

// One event into the machine; true when a key went in.
static bool ht_event(const htev& k) {
  switch (k.kind) {
    case kHtKey:
      if (!pc_kbd_hooked()) return ht_bioskey(k);
      if (k.code == 0) return false;
      ht_tapkey(k);
      return true;
    case kHtPress:
      return pc_kbd_hooked() ? ht_press(k) : ht_bioskey(k);
    case kHtRelease:
      return pc_kbd_hooked() ? ht_release(k) : false;
    case kHtMouse:
      ht_mouse(k);
      return false;
    case kHtKitty:
      // Presses and releases from now on (disambiguate, event types, alternate keys, all keys).
      if (!ht.kitty && ht.raw) {
        ht_writes("\x1b[>15u");
        ht.kitty = true;
        ht_prepare_off(ht.usedrows);
      }
      return false;
    case kHtBreak:
      host_input_endask(SIGINT);
      return false;
    case kHtStop:
      raise(SIGTSTP);
      return false;
    default:
      return false;
  }
}

// Hands keys to the machine when its queues are empty; true when one is going in.
static bool ht_feed() {
  if (ht.hold.on) {
    if (!ht_hold_due()) return true;
    ht_hold_end();
  }
  if (pc_kbc_waiting() || pc_bios_keywaiting()) return true;
  while (ht.inlen > 0) {
    htev k;
    int used = ht_decode(ht.in, ht.inlen, ht.in_tty, ht.kitty, &k);
    if (used == 0) {
      if (!ht.in_eof && ht.inlen < kInBufSize) return false;  // the rest of a sequence comes
      used = 1;
    }
    std::memmove(ht.in, ht.in + used, static_cast<size_t>(ht.inlen - used));
    ht.inlen -= used;
    if (ht_event(k)) return true;
  }
  return false;
}

static void ht_markexiting() { ht.exiting = true; }

// Ctrl+C stands in for Shift+Shift+Delete, which no terminal can send: the
// three keys go down and the hot-key task takes the emergency exit. Without
// the keyboard driver (starting, ending) the keys cannot go in: the program
// runs its own way to the end, every key wait answered with ESC. Either way
// the exit status is 128 + the signal.
static void ht_endserve() {
  if (host_input_endsig() == 0) return;
  if (!ht.endpushed && pc_kbd_hooked()) {
    ht.endpushed = true;
    ht.endsince = ht_now();
    // Runs first at the exit, so the fallback below never calls exit again from inside it.
    std::atexit(ht_markexiting);
    ht_hold_end();
    pc_kbc_push(0x2A);
    pc_kbc_push(0x36);
    pc_kbc_push(0x53);
  } else if (ht.endpushed && !ht.exiting && ht_now() - ht.endsince > kEndWaitNs) {
    // No timer took it: the exit handlers still run the shutdown.
    ht.exiting = true;
    pc_exit(128 + host_input_endsig());
  }
}

void host_term_pump(int why, bool windowkeys) {
  ht_read();
  ht_endserve();
  ht_mouse_sync();
  if (why == 0) {
    ht_redraw(false);
    return;
  }
  ht_capture_show();
  ht_redraw(true);
  bool fed = ht_feed();
  // A signal waiting for the driver (the keys go in at the next pump once it is
  // there) answers waits only while there is none.
  // While the window is open its keys answer, whatever standard input does;
  // end keys on their way to the hot-key task go first (a closed window).
  bool exitcoming = ht.endpushed && pc_kbd_hooked();
  bool ended = (ht.in_eof && !windowkeys && !exitcoming) ||
               (host_input_endsig() != 0 && !ht.endpushed && !pc_kbd_hooked());
  if (!fed && ht.inlen == 0 && ended && (ht.keywait || why == 3)) {
    // Standard input has ended: every key wait is answered with ESC.
    htev esc;
    esc.code = 0x01;
    esc.bios = 0x1B;
    if (!pc_kbd_hooked()) {
      ht_bioskey(esc);
    } else {
      pc_kbc_push(0x01);
      pc_kbc_push(0x81);
    }
  }
}

// ---------------------------------------------------------------- terminal state

// Keys one at a time, no echo; the signal keys stay, so Ctrl+C still reaches the program.
static struct termios ht_rawtermios() {
  struct termios t = ht.saved;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

static void ht_rawmode() {
  if (!ht.in_tty) return;
  struct termios t = ht_rawtermios();
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) ht.raw = true;
}

static void ht_unraw() {
  if (ht.raw) tcsetattr(STDIN_FILENO, TCSANOW, &ht.saved);
  ht.raw = false;
}

// Kitty keys and the mouse off; below: the last screen left standing, the cursor below it.
static void ht_leave(bool below) {
  if (!ht.out_tty) return;
  if (ht.drawn && below) {
    ht_writes(ht.off);
  } else {
    if (ht.kitty) ht_writes("\x1b[<u");
    if (ht.mouseon) ht_writes("\x1b[?1006l\x1b[?1003l\x1b[?1000l");
    ht_writes("\x1b[0m\x1b[?25h");
  }
}

// What the terminal had switched on comes back after a pause (a started
// program, Ctrl+Z).
static void ht_modes_again() {
  if (!ht.out_tty) return;
  if (ht.kitty) ht_writes("\x1b[>15u");
  if (ht.mouseon) ht_writes("\x1b[?1000h\x1b[?1003h\x1b[?1006h");
}

void host_term_restore() {
  if (!ht.started || ht.restored) return;
  ht.restored = true;
  std::fflush(stdout);
  if (ht.out_tty) {
    ht_capture_stop();
    ht_draw_end();
    ht_leave(false);
  }
  ht_unraw();
  pc_host_windowstop();
}

static void ht_signal(int sig) {
  // Only async-signal-safe calls here: put the terminal back, then die as asked.
  if (ht.out_tty && ht.ttyfd >= 0) dup2(ht.ttyfd, STDOUT_FILENO);
  ht_quickrestore();
  dos_tmpfiles_remove();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The end signal's bound ran out: a program stuck where no platform call
// comes (the host's graphics driver, a loop) still ends, the terminal put back.
static void ht_endbound(int) {
  ht_quickrestore();
  dos_tmpfiles_remove();
  _exit(128 + host_input_endsig());
}

// Ctrl+Z: the shell gets its terminal back while the program is stopped, and
// the screen comes back when it goes on.
static void ht_stop(int) {
  int saved_errno = errno;
  ht_quickrestore();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  signal(SIGTSTP, ht_stop);
  if (ht.raw) {
    struct termios t = ht_rawtermios();
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  if (ht.out_tty) {
    ssize_t w = 0;
    if (ht.kitty) w = write(ht.ttyfd, "\x1b[>15u", 6);
    if (ht.mouseon) w = write(ht.ttyfd, "\x1b[?1000h\x1b[?1003h\x1b[?1006h", 24);
    (void)w;
  }
  ht_redrawall = 1;
  errno = saved_errno;
}

static void ht_winch(int) { ht_redrawall = 1; }

static void ht_suspend(int resumed) {
  // A started program writes to the terminal itself, not into the pipe.
  if (!resumed) {
    ht_capture_show();
    ht_hold_end();
    if (ht.capture) dup2(ht.ttyfd, STDOUT_FILENO);
    ht_leave(true);
    ht_unraw();
  } else {
    if (ht.capture) dup2(ht.pipewr, STDOUT_FILENO);
    ht_rawmode();
    ht_modes_again();
    ht.clearnext = true;
    if (ht.out_tty) ht_draw();
  }
}

static void ht_atexit() {
  host_term_restore();
  if (host_input_endsig() != 0) {
    // Ended by a signal (or Ctrl+C): say so in the status, as the shell expects.
    std::fflush(nullptr);
    _exit(128 + host_input_endsig());
  }
}

void host_term_start() {
  if (ht.started) return;
  ht.started = true;
  // A closed standard input gets /dev/null, so no file opened later is read as keys.
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) {
    int fd = open("/dev/null", O_RDONLY);
    if (fd > STDIN_FILENO) close(fd);
    ht.in_eof = true;
  }
  ht.in_tty = isatty(STDIN_FILENO) == 1;
  ht.out_tty = isatty(STDOUT_FILENO) == 1;
  if (ht.out_tty) {
    ht.ttyfd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (ht.ttyfd < 0) ht.out_tty = false;
  }
  if (ht.out_tty) ht_capture_start();
  if (ht.in_tty && tcgetattr(STDIN_FILENO, &ht.saved) != 0) ht.in_tty = false;
  ht_rawmode();
  ht_prepare_off(0);
  std::atexit(ht_atexit);
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // SIGINT, SIGTERM, SIGHUP: the first takes the emergency exit at the next
  // platform call, within a bound; a second one, while that runs, ends at once.
  host_input_onend(ht_quickrestore);
  sa.sa_handler = host_input_endask;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  sa.sa_handler = ht_endbound;
  sigaction(SIGALRM, &sa, nullptr);
  // Only a terminal needs putting back after the others.
  if (ht.in_tty || ht.out_tty) {
    static const int kSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};
    for (int s : kSignals) signal(s, ht_signal);
    signal(SIGTSTP, ht_stop);
    signal(SIGWINCH, ht_winch);
  }
  pc_screenshot_start();
  // Flushed standard output reaches the screen before the next console output.
  if (ht.capture) pc_set_conout_hook(ht_capture_show);
  pc_set_suspend_hook(ht_suspend);
  if (ht.out_tty) ht_writes("\x1b[H\x1b[2J");
  // A terminal that speaks the kitty keyboard protocol answers; the answer
  // switches it on (ht_event), none leaves the made-up keys.
  if (ht.raw && ht.out_tty) ht_writes("\x1b[?u");
}

int host_term_echo() { return ht.started && !ht.out_tty ? 1 : 0; }
bool host_term_outtty() { return ht.out_tty; }

void host_term_keywait() {
  pc_screenshot_keywait();
  ht.keywait = true;
  pc_idle();
  ht.keywait = false;
}
