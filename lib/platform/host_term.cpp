// The host terminal: draws the simulated text screen and turns typed or piped bytes into keys.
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

#include "pc_internal.h"
#include "platform.h"

// Code page 850 (control codes as the PC shows them) in UTF-8.
static const char* const kCp850[256] = {
    "\x20", "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5", "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82", "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc", "\xc2\xb6", "\xc2\xa7", "\xe2\x96\xac", "\xe2\x86\xa8",
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",
    "\x20", "\x21", "\x22", "\x23", "\x24", "\x25", "\x26", "\x27",
    "\x28", "\x29", "\x2a", "\x2b", "\x2c", "\x2d", "\x2e", "\x2f",
    "\x30", "\x31", "\x32", "\x33", "\x34", "\x35", "\x36", "\x37",
    "\x38", "\x39", "\x3a", "\x3b", "\x3c", "\x3d", "\x3e", "\x3f",
    "\x40", "\x41", "\x42", "\x43", "\x44", "\x45", "\x46", "\x47",
    "\x48", "\x49", "\x4a", "\x4b", "\x4c", "\x4d", "\x4e", "\x4f",
    "\x50", "\x51", "\x52", "\x53", "\x54", "\x55", "\x56", "\x57",
    "\x58", "\x59", "\x5a", "\x5b", "\x5c", "\x5d", "\x5e", "\x5f",
    "\x60", "\x61", "\x62", "\x63", "\x64", "\x65", "\x66", "\x67",
    "\x68", "\x69", "\x6a", "\x6b", "\x6c", "\x6d", "\x6e", "\x6f",
    "\x70", "\x71", "\x72", "\x73", "\x74", "\x75", "\x76", "\x77",
    "\x78", "\x79", "\x7a", "\x7b", "\x7c", "\x7d", "\x7e", "\xe2\x8c\x82",
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc3\xb8", "\xc2\xa3", "\xc3\x98", "\xc3\x97", "\xc6\x92",
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",
    "\xc2\xbf", "\xc2\xae", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xc3\x81", "\xc3\x82", "\xc3\x80",
    "\xc2\xa9", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xc2\xa2", "\xc2\xa5", "\xe2\x94\x90",
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xc3\xa3", "\xc3\x83",
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xc2\xa4",
    "\xc3\xb0", "\xc3\x90", "\xc3\x8a", "\xc3\x8b", "\xc3\x88", "\xc4\xb1", "\xc3\x8d", "\xc3\x8e",
    "\xc3\x8f", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xc2\xa6", "\xc3\x8c", "\xe2\x96\x80",
    "\xc3\x93", "\xc3\x9f", "\xc3\x94", "\xc3\x92", "\xc3\xb5", "\xc3\x95", "\xc2\xb5", "\xc3\xbe",
    "\xc3\x9e", "\xc3\x9a", "\xc3\x9b", "\xc3\x99", "\xc3\xbd", "\xc3\x9d", "\xc2\xaf", "\xc2\xb4",
    "\xc2\xad", "\xc2\xb1", "\xe2\x80\x97", "\xc2\xbe", "\xc2\xb6", "\xc2\xa7", "\xc3\xb7", "\xc2\xb8",
    "\xc2\xb0", "\xc2\xa8", "\xc2\xb7", "\xc2\xb9", "\xc2\xb3", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",
};

const char* pc_cp850_utf8(uint8_t c) { return kCp850[c]; }

constexpr int kInBufSize = 4096;
constexpr int kOutBufSize = 65536;
constexpr uint64_t kRedrawGapNs = 40000000;  // background redraws at most 25 a second
constexpr size_t kCaptureMax = 1 << 20;      // captured standard output kept for the screen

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
  int rows = 25;             // rows of the last screen drawn
  int ttyfd = -1;            // the terminal, where the screen is drawn
  char leave[32] = {};       // the cursor below the screen, ready for a signal handler
  // At a terminal the program's standard output goes through a pipe into the
  // text screen, as DOS put it on the one screen; a thread drains the pipe so
  // that a writer never blocks.
  bool capture = false;
  int piperd = -1, pipewr = -1;
  pthread_t drainer = {};
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  char* cap = nullptr;       // bytes drained, not yet on the screen
  size_t caplen = 0;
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

static void ht_draw() {
  static htout_rec o;
  o.len = 0;
  pc_textview v = pc_text_view();
  pc_videomode vm = pc_video_current();
  int rows = v.rows > 0 && v.rows <= 60 ? v.rows : 25;
  int cols = v.cols > 0 && v.cols <= 132 ? v.cols : 80;
  // A smaller terminal shows the top left part; nothing is drawn past its edges.
  struct winsize ws;
  if (ioctl(ht.ttyfd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    if (rows > ws.ws_row) rows = ws.ws_row;
    if (cols > ws.ws_col) cols = ws.ws_col;
  }
  out_str(&o, "\x1b[?25l");
  char seq[48];
  if (!vm.text) {
    // Graphics modes are not shown here; say so on the first line.
    out_str(&o, "\x1b[H\x1b[0m\x1b[2J(graphics mode)");
  } else {
    for (int r = 0; r < rows; r++) {
      std::snprintf(seq, sizeof seq, "\x1b[%d;1H", r + 1);
      out_str(&o, seq);
      int lastattr = -1;
      for (int c = 0; c < cols; c++) {
        uint16_t cell = pc_text_cell(c, r);
        int ch = cell & 0xFF, attr = (cell >> 8) & 0xFF;
        if (attr != lastattr) {
          int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
          std::snprintf(seq, sizeof seq, "\x1b[0;%d;%d%sm", (fg & 8 ? 90 : 30) + kAnsi[fg & 7],
                        40 + kAnsi[bg], attr & 0x80 ? ";5" : "");
          out_str(&o, seq);
          lastattr = attr;
        }
        out_str(&o, kCp850[ch]);
      }
    }
    out_str(&o, "\x1b[0m");
    std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", v.currow + 1, v.curcol + 1);
    out_str(&o, seq);
    if (v.cursortype != 0) out_str(&o, "\x1b[?25h");
  }
  ht_write(o.buf, o.len);
  ht.rows = rows;
  std::snprintf(ht.leave, sizeof ht.leave, "\x1b[0m\x1b[?25h\x1b[%d;1H\r\n", rows);
  ht.drawn = true;
  ht.lastdraw_ns = ht_now();
}

static void ht_redraw(bool now) {
  if (!ht.out_tty) {
    pc_text_dirty_take();
    return;
  }
  if (ht_redrawall) {
    ht_redrawall = 0;
    pc_text_dirty_take();
    ht_draw();
    return;
  }
  if (!now && ht_now() - ht.lastdraw_ns < kRedrawGapNs) return;
  if (pc_text_dirty_take()) ht_draw();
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
  if (ht.cap == nullptr) return false;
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

// Standard output as DOS shows it: each line end a new line at column 1.
static void ht_capture_show() {
  if (!ht.capture) return;
  std::fflush(stdout);
  pthread_mutex_lock(&ht.lock);
  if (ht.piperd >= 0) ht_drain_locked();
  static char chunk[kInBufSize];
  for (size_t at = 0; at < ht.caplen;) {
    size_t n = ht.caplen - at < sizeof chunk ? ht.caplen - at : sizeof chunk;
    std::memcpy(chunk, ht.cap + at, n);
    at += n;
    pthread_mutex_unlock(&ht.lock);
    for (size_t i = 0; i < n; i++) {
      if (chunk[i] == '\n') cio_putch('\r');
      cio_putch(static_cast<unsigned char>(chunk[i]));
    }
    pthread_mutex_lock(&ht.lock);
  }
  ht.caplen = 0;
  pthread_mutex_unlock(&ht.lock);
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

// One key as the keyboard shows it: modifiers held around one set-1 make code.
enum htmod : uint8_t { kHtShift = 1, kHtAlt = 2, kHtCtrl = 4 };
struct htkey {
  uint8_t mods;
  uint8_t code;   // 0: no key
  uint8_t bios;   // the character the BIOS gives (0 for extended keys)
};

// Printable ASCII on the driver's Finnish layout (0 code: the driver has no such key).
static htkey ht_ascii(unsigned char c) {
  static const char kRow1[] = "qwertyuiop";
  static const char kRow2[] = "asdfghjkl";
  static const char kRow3[] = "zxcvbnm";
  htkey k = {0, 0, c};
  const char* p;
  unsigned char l = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  if (l != c) k.mods = kHtShift;
  if (l >= 'a' && l <= 'z') {
    if ((p = std::strchr(kRow1, l)) != nullptr) k.code = static_cast<uint8_t>(0x10 + (p - kRow1));
    if ((p = std::strchr(kRow2, l)) != nullptr) k.code = static_cast<uint8_t>(0x1E + (p - kRow2));
    if ((p = std::strchr(kRow3, l)) != nullptr) k.code = static_cast<uint8_t>(0x2C + (p - kRow3));
    return k;
  }
  if (c >= '1' && c <= '9') {
    k.code = static_cast<uint8_t>(0x02 + (c - '1'));
    return k;
  }
  struct { char ch; uint8_t mods, code; } static const kSym[] = {
      {'0', 0, 0x0B},        {' ', 0, 0x39},        {',', 0, 0x33},        {'.', 0, 0x34},
      {'+', 0, 0x0C},        {'-', 0, 0x35},        {'*', 0, 0x37},        {'!', kHtShift, 0x02},
      {'"', kHtShift, 0x03}, {'#', kHtShift, 0x04}, {'%', kHtShift, 0x06}, {'&', kHtShift, 0x07},
      {'/', kHtShift, 0x08}, {'(', kHtShift, 0x09}, {')', kHtShift, 0x0A}, {'=', kHtShift, 0x0B},
      {'?', kHtShift, 0x0C}, {'_', kHtShift, 0x35}, {'^', kHtShift, 0x1B}, {';', kHtShift, 0x33},
      {':', kHtShift, 0x34}, {'\\', kHtAlt, 0x0C},  {'|', kHtAlt, 0x56},   {'~', kHtAlt, 0x1B},
  };
  for (const auto& s : kSym) {
    if (s.ch == static_cast<char>(c)) {
      k.mods = s.mods;
      k.code = s.code;
      return k;
    }
  }
  return k;
}

// Takes one key off the front of the input bytes. Returns the bytes used (0:
// need more bytes for an escape sequence); *k.code stays 0 for bytes that give no key.
static int ht_decode(const unsigned char* b, int n, bool tty, htkey* k) {
  *k = {0, 0, 0};
  unsigned char c = b[0];
  if (c == 0x1B && tty && n >= 2 && (b[1] == '[' || b[1] == 'O')) {
    int i = 2;
    int p1 = 0, p2 = 0, np = 0;
    while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
      if (b[i] == ';') {
        np++;
      } else if (np == 0) {
        p1 = p1 * 10 + (b[i] - '0');
      } else {
        p2 = p2 * 10 + (b[i] - '0');
      }
      if (p1 > 999 || p2 > 999) break;
      i++;
    }
    if (i >= n) return 0;
    unsigned char fin = b[i];
    int mod = p2 > 1 ? p2 - 1 : 0;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
    k->mods = static_cast<uint8_t>((mod & 1 ? kHtShift : 0) | (mod & 2 ? kHtAlt : 0) |
                                   (mod & 4 ? kHtCtrl : 0));
    switch (fin) {
      case 'A': k->code = 0x48; break;
      case 'B': k->code = 0x50; break;
      case 'C': k->code = 0x4D; break;
      case 'D': k->code = 0x4B; break;
      case 'H': k->code = 0x47; break;
      case 'F': k->code = 0x4F; break;
      case 'Z': k->code = 0x0F; k->mods |= kHtShift; break;
      case 'P': k->code = 0x3B; break;
      case 'Q': k->code = 0x3C; break;
      case 'R': k->code = 0x3D; break;
      case 'S': k->code = 0x3E; break;
      case '~': {
        struct { int n; uint8_t code; } static const kTilde[] = {
            {1, 0x47}, {2, 0x52}, {3, 0x53}, {4, 0x4F}, {5, 0x49}, {6, 0x51}, {7, 0x47},
            {8, 0x4F}, {15, 0x3F}, {17, 0x40}, {18, 0x41}, {19, 0x42}, {20, 0x43},
            {21, 0x44}, {23, 0x57}, {24, 0x58}};
        for (const auto& t : kTilde) {
          if (t.n == p1) k->code = t.code;
        }
        break;
      }
      default: break;
    }
    return i + 1;
  }
  if (c == 0x1B) {
    k->code = 0x01;
    k->bios = 0x1B;
    // A lone ESC at a terminal, or ESC and a key pressed with Alt.
    if (tty && n >= 2 && b[1] >= 0x20 && b[1] < 0x7F) {
      htkey a = ht_ascii(b[1]);
      if (a.code != 0) {
        *k = a;
        k->mods |= kHtAlt;
        k->bios = 0;
        return 2;
      }
    }
    return 1;
  }
  if (c == '\r' || c == '\n') {
    *k = {0, 0x1C, 0x0D};
    // A DOS line end is one Enter.
    return c == '\r' && n >= 2 && b[1] == '\n' ? 2 : 1;
  }
  if (c == 0x7F || c == 0x08) {
    *k = {0, 0x0E, 0x08};
    return 1;
  }
  if (c == '\t') {
    *k = {0, 0x0F, 0x09};
    return 1;
  }
  if (c >= 0x20 && c < 0x7F) {
    *k = ht_ascii(c);
    return 1;
  }
  if (c >= 1 && c <= 26) {
    *k = ht_ascii(static_cast<unsigned char>('a' + c - 1));
    k->mods = kHtCtrl;
    k->bios = c;
    return 1;
  }
  // UTF-8 from a terminal: the two characters of the layout outside ASCII.
  if (c == 0xC2 && n >= 2) {
    if (b[1] == 0xA7) *k = {0, 0x29, 0xF5};  // section sign
    if (b[1] == 0xA8) *k = {0, 0x1B, 0xF9};  // diaeresis
    return 2;
  }
  if (c >= 0xC0 && tty) {
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (n < len) return 0;
    return len;
  }
  return 1;
}

static void ht_pushscan(const htkey& k) {
  if (k.mods & kHtCtrl) pc_kbc_push(0x1D);
  if (k.mods & kHtAlt) pc_kbc_push(0x38);
  if (k.mods & kHtShift) pc_kbc_push(0x2A);
  pc_kbc_push(k.code);
  pc_kbc_push(static_cast<uint8_t>(k.code | 0x80));
  if (k.mods & kHtShift) pc_kbc_push(0xAA);
  if (k.mods & kHtAlt) pc_kbc_push(0xB8);
  if (k.mods & kHtCtrl) pc_kbc_push(0x9D);
}

// With the library's driver on vector 9 the key goes in as scan codes, else
// straight into the BIOS queue with its character.
// A character the layout has no key for still reaches the BIOS. True when a key went in.
static bool ht_feedkey(const htkey& k) {
  if (pc_kbd_hooked()) {
    if (k.code == 0) return false;
    ht_pushscan(k);
    return true;
  }
  if (k.code == 0 && k.bios == 0) return false;
  pc_bios_pushkey(static_cast<uint16_t>((k.code << 8) | k.bios));
  return true;
}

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

// Hands one key to the machine when its queues are empty; true when it did.
static bool ht_feed() {
  if (pc_kbc_waiting() || pc_bios_keywaiting()) return true;
  while (ht.inlen > 0) {
    htkey k;
    int used = ht_decode(ht.in, ht.inlen, ht.in_tty, &k);
    if (used == 0) {
      if (!ht.in_eof && ht.inlen < kInBufSize) return false;  // the rest of a sequence comes
      used = 1;
    }
    std::memmove(ht.in, ht.in + used, static_cast<size_t>(ht.inlen - used));
    ht.inlen -= used;
    if (ht_feedkey(k)) return true;
  }
  return false;
}

static void ht_pump(int why) {
  ht_read();
  if (why == 0) {
    ht_redraw(false);
    return;
  }
  ht_capture_show();
  ht_redraw(true);
  bool fed = ht_feed();
  if (!fed && ht.inlen == 0 && ht.in_eof && (ht.keywait || why == 3)) {
    // Standard input has ended: every key wait is answered with ESC.
    ht_feedkey({0, 0x01, 0x1B});
  }
}

// ---------------------------------------------------------------- terminal state

// Keys one at a time, no echo; the signal keys stay, so Ctrl+C still ends the program.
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

// Leaves the last screen standing and the cursor below it.
static void ht_leave() {
  if (ht.out_tty && ht.drawn) ht_write(ht.leave, std::strlen(ht.leave));
}

void host_term_restore() {
  if (!ht.started || ht.restored) return;
  ht.restored = true;
  std::fflush(stdout);
  if (ht.out_tty) {
    ht_capture_stop();
    if (pc_text_dirty_take()) ht_draw();
    ht_leave();
  }
  ht_unraw();
}

static void ht_signal(int sig) {
  // Only async-signal-safe calls here: put the terminal back, then die as asked.
  if (ht.raw) tcsetattr(STDIN_FILENO, TCSANOW, &ht.saved);
  if (ht.out_tty) {
    if (ht.ttyfd >= 0) dup2(ht.ttyfd, STDOUT_FILENO);
    static const char kReset[] = "\x1b[0m\x1b[?25h\r\n";
    const char* seq = ht.drawn ? ht.leave : kReset;
    size_t n = 0;
    while (seq[n] != 0) n++;
    ssize_t w = write(STDOUT_FILENO, seq, n);
    (void)w;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl+Z: the shell gets its terminal back while the program is stopped, and
// the screen comes back when it goes on.
static void ht_stop(int) {
  int saved_errno = errno;
  if (ht.raw) tcsetattr(STDIN_FILENO, TCSANOW, &ht.saved);
  if (ht.out_tty && ht.drawn) {
    size_t n = 0;
    while (ht.leave[n] != 0) n++;
    ssize_t w = write(ht.ttyfd, ht.leave, n);
    (void)w;
  }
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
  ht_redrawall = 1;
  errno = saved_errno;
}

static void ht_winch(int) { ht_redrawall = 1; }

static void ht_suspend(int resumed) {
  // A started program writes to the terminal itself, not into the pipe.
  if (!resumed) {
    ht_capture_show();
    if (ht.capture) dup2(ht.ttyfd, STDOUT_FILENO);
    ht_leave();
    ht_unraw();
  } else {
    if (ht.capture) dup2(ht.pipewr, STDOUT_FILENO);
    ht_rawmode();
    if (ht.out_tty) ht_draw();
  }
}

static void ht_atexit() { host_term_restore(); }

void host_term_start() {
  if (ht.started) return;
  ht = {};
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
  std::atexit(ht_atexit);
  // Only a terminal needs putting back; headless runs keep the default handlers.
  if (ht.in_tty || ht.out_tty) {
    static const int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGABRT, SIGILL};
    for (int s : kSignals) signal(s, ht_signal);
    signal(SIGTSTP, ht_stop);
    signal(SIGWINCH, ht_winch);
  }
  pc_screenshot_start();
  pc_set_input_pump(ht_pump);
  // Flushed standard output reaches the screen before the next console output.
  if (ht.capture) pc_set_conout_hook(ht_capture_show);
  pc_set_suspend_hook(ht_suspend);
  if (ht.out_tty) ht_write("\x1b[H\x1b[2J", 7);
}

int host_term_echo() { return ht.started && !ht.out_tty ? 1 : 0; }

void host_term_keywait() {
  pc_screenshot_keywait();
  ht.keywait = true;
  pc_idle();
  ht.keywait = false;
}
