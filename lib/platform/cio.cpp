// DOS console library stand-in: text modes, window, colours, direct output and keys over text memory page 0.
#include <cstdlib>
#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// Text output is written straight into 80-column text memory in the emulated RAM, while the mode,
// the cursor and the keys go through BIOS interrupts 0x10 and 0x16. Window, colours and the
// pending key live in one static record, but the cursor is not kept there: it is read back from
// the BIOS whenever it is needed. Public calls that write cells or move the cursor run pc_service
// and pc_conout before they read or set its position. Strings, single characters and formatted
// text all end in cio_out, which wraps and scrolls inside the window.
constexpr int kCioMaxCols = 80;
constexpr int kCioPrintfBuf = 1024;

struct ciorec {
  int left = 1, top = 1, right = 80, bottom = 25;  // window, absolute and 1-based
  int attr = 7;
  int normattr = 7;
  int mode = 3;
  int pendingscan = -1;  // getch: the scan code of an extended key, given on the next call
  int speakerhz = 0;
  int beeps = 0;
  unsigned long delayms = 0;
};
static ciorec ciost;

void cio_reset() { ciost = {}; }

static int cio_cols() { return kCioMaxCols; }
static int cio_rows() { return pc_video_current().rows > 25 && pc_video_current().text ? 50 : 25; }

// Two bytes per cell, character then attribute, row after row: x=1, y=2 gives (1 * 80 + 0) * 2 =
// 160 bytes past the start. Nothing is range-checked here, so callers must pass positions on the
// screen.
static uint8_t* cio_cell(int x, int y) {  // absolute, 1-based
  return pc_mem_ram() + kPcTextMem + static_cast<uint32_t>((y - 1) * cio_cols() + (x - 1)) * 2;
}

// BIOS function 3 answers with the row in DH and the column in DL, both from 0, hence the + 1. The
// result is absolute, not relative to the window.
static void cio_getpos(int* x, int* y) {
  pc_regs r;
  r.eax = 0x0300;
  dpmi_realint(0x10, &r);
  *x = static_cast<int>(r.edx & 0xFF) + 1;
  *y = static_cast<int>((r.edx >> 8) & 0xFF) + 1;
}

static void cio_setpos(int x, int y) {
  pc_regs r;
  r.eax = 0x0200;
  r.edx = static_cast<uint32_t>(((y - 1) & 0xFF) << 8 | ((x - 1) & 0xFF));
  dpmi_realint(0x10, &r);
}

static void cio_blankrow(int y, int from, int to) {
  for (int x = from; x <= to; x++) {
    uint8_t* c = cio_cell(x, y);
    c[0] = ' ';
    c[1] = static_cast<uint8_t>(ciost.attr);
  }
  pcm.host.textdirty = pcm.host.windirty = true;
}

// Moves rows [from, to] of the window by dir (-1 up, +1 down) and blanks the row left behind.
static void cio_shift(int from, int to, int dir) {
  size_t n = static_cast<size_t>(ciost.right - ciost.left + 1) * 2;
  if (dir < 0) {
    // The copy runs towards the row being dropped, so each row is read before it is overwritten;
    // the other direction needs the reverse order. With from == to nothing is copied and the row
    // is only blanked.
    for (int y = from; y < to; y++) memmove(cio_cell(ciost.left, y), cio_cell(ciost.left, y + 1), n);
    cio_blankrow(to, ciost.left, ciost.right);
  } else {
    for (int y = to; y > from; y--) memmove(cio_cell(ciost.left, y), cio_cell(ciost.left, y - 1), n);
    cio_blankrow(from, ciost.left, ciost.right);
  }
}

void cio_textmode(int mode) {
  pc_service();
  pc_conout();
  // Any mode but 64 becomes 3.
  ciost.mode = mode == 64 ? 64 : 3;
  pc_regs r;
  r.eax = ciost.mode == 64 ? 0x0040 : 0x0003;
  dpmi_realint(0x10, &r);
  ciost.left = ciost.top = 1;
  ciost.right = cio_cols();
  // Must follow the mode interrupt, because cio_rows looks at the current video mode.
  ciost.bottom = cio_rows();
  ciost.attr = ciost.normattr = 7;
}

int cio_window(int left, int top, int right, int bottom) {
  pc_service();
  pc_conout();
  // A bad rectangle leaves the old window and the cursor as they were.
  if (left < 1 || top < 1 || right > cio_cols() || bottom > cio_rows() || left > right || top > bottom)
    return 1;
  ciost.left = left, ciost.top = top, ciost.right = right, ciost.bottom = bottom;
  cio_setpos(left, top);
  return 0;
}

void cio_gotoxy(int x, int y) {
  pc_service();
  pc_conout();
  // x and y count from the window's corner: with columns 10 to 20, x may be 1 to 11. Anything
  // outside is ignored, not clamped.
  if (x < 1 || y < 1 || x > ciost.right - ciost.left + 1 || y > ciost.bottom - ciost.top + 1) return;
  cio_setpos(ciost.left + x - 1, ciost.top + y - 1);
}

int cio_wherex() {
  int x, y;
  cio_getpos(&x, &y);
  return x - ciost.left + 1;
}

int cio_wherey() {
  int x, y;
  cio_getpos(&x, &y);
  return y - ciost.top + 1;
}

void cio_textcolor(int c) {
  pc_service();
  // Keeps the background bits and takes the foreground and the blink bit from c: attribute 0x17
  // with c = 0x0E becomes 0x1E.
  ciost.attr = (ciost.attr & 0x70) | (c & 0x8F);
}

void cio_textbackground(int c) {
  pc_service();
  // Only three bits of c survive, so background 9 gives the same as 1, and the blink bit stays as
  // it was.
  ciost.attr = (ciost.attr & 0x8F) | ((c << 4) & 0x70);
}

void cio_textattr(int a) {
  pc_service();
  ciost.attr = a & 0xFF;
}

void cio_gettextinfo(cio_textinfo* ti) {
  if (!ti) return;
  ti->winleft = ciost.left, ti->wintop = ciost.top, ti->winright = ciost.right, ti->winbottom = ciost.bottom;
  ti->attribute = ciost.attr, ti->normattr = ciost.normattr, ti->currmode = ciost.mode;
  ti->screenheight = cio_rows(), ti->screenwidth = cio_cols();
  int x, y;
  cio_getpos(&x, &y);  // one cursor read for both
  ti->curx = x - ciost.left + 1, ti->cury = y - ciost.top + 1;
}

void cio_clrscr() {
  pc_service();
  pc_conout();
  for (int y = ciost.top; y <= ciost.bottom; y++) cio_blankrow(y, ciost.left, ciost.right);
  cio_setpos(ciost.left, ciost.top);
}

void cio_clreol() {
  pc_service();
  pc_conout();
  int x, y;
  cio_getpos(&x, &y);
  // A cursor left of the window clears the whole window row; one to the right of it, or above or
  // below, clears nothing.
  if (y >= ciost.top && y <= ciost.bottom && x <= ciost.right)
    cio_blankrow(y, x < ciost.left ? ciost.left : x, ciost.right);
}

void cio_insline() {
  pc_service();
  pc_conout();
  int x, y;
  cio_getpos(&x, &y);
  if (y >= ciost.top && y <= ciost.bottom) cio_shift(y, ciost.bottom, +1);
}

void cio_delline() {
  pc_service();
  pc_conout();
  int x, y;
  cio_getpos(&x, &y);
  if (y >= ciost.top && y <= ciost.bottom) cio_shift(y, ciost.bottom, -1);
}

// One character at the cursor (absolute x, y), keeping the cursor inside the window.
static void cio_out(int c, int* x, int* y) {
  // The cursor may stand outside the window, so it is brought in before a cell address is made
  // from it.
  if (*x < ciost.left || *x > ciost.right) *x = ciost.left;
  if (*y < ciost.top) *y = ciost.top;
  if (*y > ciost.bottom) *y = ciost.bottom;
  switch (c) {
    case '\a':
      ciost.beeps++;
      return;
    case '\b':
      if (*x > ciost.left) (*x)--;
      return;
    case '\r':
      *x = ciost.left;
      return;
    // Moves down without returning to the left edge; text needs "\r\n" to start a new line there.
    case '\n':
      (*y)++;
      break;
    default: {
      uint8_t* cell = cio_cell(*x, *y);
      cell[0] = static_cast<uint8_t>(c);
      cell[1] = static_cast<uint8_t>(ciost.attr);
      pcm.host.textdirty = pcm.host.windirty = true;
      // The wrap happens at once, not at the next character, so filling the window's bottom right
      // cell scrolls it.
      if (++(*x) > ciost.right) {
        *x = ciost.left;
        (*y)++;
      }
      break;
    }
  }
  if (*y > ciost.bottom) {
    cio_shift(ciost.top, ciost.bottom, -1);
    *y = ciost.bottom;
  }
}

int cio_putch(int c) {
  pc_service();
  pc_conout();
  int x, y;
  cio_getpos(&x, &y);
  cio_out(c & 0xFF, &x, &y);
  cio_setpos(x, y);
  return c;
}

// Reads the cursor once and sets it once for the whole run, tracking it locally in between.
// Returns the last character as 0 to 255, or 0 when n is 0.
static int cio_write(const char* s, size_t n) {
  int x, y, last = 0;
  cio_getpos(&x, &y);
  for (size_t i = 0; i < n; i++) {
    last = static_cast<unsigned char>(s[i]);
    cio_out(last, &x, &y);
  }
  cio_setpos(x, y);
  return last;
}

int cio_cputs(const char* s) {
  pc_service();
  pc_conout();
  if (!s) return 0;
  return cio_write(s, strlen(s));
}

int cio_vcprintf(const char* fmt, va_list ap) {
  pc_service();
  pc_conout();
  if (!fmt) return 0;
  char local[kCioPrintfBuf];
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass for long text needs its own copy. A result of
  // 1023 characters still fits the local buffer with its terminator; 1024 goes to the heap.
  va_copy(ap2, ap);
  int n = vsnprintf(local, sizeof local, fmt, ap);
  if (n < 0) {
    va_end(ap2);
    return 0;
  }
  if (static_cast<size_t>(n) < sizeof local) {
    cio_write(local, static_cast<size_t>(n));
  } else {
    char* big = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
    if (big) {
      vsnprintf(big, static_cast<size_t>(n) + 1, fmt, ap2);
      cio_write(big, static_cast<size_t>(n));
      free(big);
    }
  }
  va_end(ap2);
  return n;
}

int cio_cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = cio_vcprintf(fmt, ap);
  va_end(ap);
  return n;
}

static bool cio_rectok(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= cio_cols() && bottom <= cio_rows() && left <= right &&
         top <= bottom;
}

// Coordinates are absolute and ignore the window. Rows are packed without gaps, so dest needs
// width * height * 2 bytes: 10 by 3 cells take 60.
int cio_gettext(int left, int top, int right, int bottom, void* dest) {
  pc_service();
  if (!dest || !cio_rectok(left, top, right, bottom)) return 1;
  uint8_t* d = static_cast<uint8_t*>(dest);
  size_t n = static_cast<size_t>(right - left + 1) * 2;
  for (int y = top; y <= bottom; y++, d += n) memcpy(d, cio_cell(left, y), n);
  return 0;
}

int cio_puttext(int left, int top, int right, int bottom, const void* src) {
  pc_service();
  pc_conout();
  if (!src || !cio_rectok(left, top, right, bottom)) return 1;
  const uint8_t* s = static_cast<const uint8_t*>(src);
  size_t n = static_cast<size_t>(right - left + 1) * 2;
  for (int y = top; y <= bottom; y++, s += n) memcpy(cio_cell(left, y), s, n);
  pcm.host.textdirty = pcm.host.windirty = true;
  return 0;
}

void cio_setcursortype(int type) {
  pc_service();
  pc_regs r;
  r.eax = 0x0100;
  // CH and CL hold the first and last scan line of the cursor: 0x2000 hides it, 0x0007 fills the
  // cell, 0x0607 is an underline.
  r.ecx = type == 0 ? 0x2000 : type == 1 ? 0x0007 : 0x0607;
  dpmi_realint(0x10, &r);
}

int cio_getch() {
  pc_service();
  if (ciost.pendingscan >= 0) {
    int s = ciost.pendingscan;
    ciost.pendingscan = -1;
    return s;
  }
  pc_regs r;
  r.eax = 0x0000;
  dpmi_realint(0x16, &r);
  int ch = static_cast<int>(r.eax & 0xFF);
  // An extended key takes two calls: the up arrow, AX = 0x4800, gives 0 now and 0x48 next time.
  if (ch == 0 || ch == 0xE0) {
    ciost.pendingscan = static_cast<int>((r.eax >> 8) & 0xFF);
    return 0;
  }
  return ch;
}

int cio_kbhit() {
  pc_service();
  // The second half of an extended key has already left the BIOS buffer, so it must be reported
  // from here.
  if (ciost.pendingscan >= 0) return 1;
  pc_regs r;
  r.eax = 0x0100;
  dpmi_realint(0x16, &r);
  return (r.flags & kPcFlagZero) ? 0 : 1;
}

void cio_sound(unsigned hz) {
  pc_service();
  ciost.speakerhz = static_cast<int>(hz);
}

void cio_nosound() {
  pc_service();
  ciost.speakerhz = 0;
}

void cio_delay(unsigned ms) {
  pc_service();
  // Counted before the manual-clock return, so the total grows even when no waiting is done.
  ciost.delayms += ms;
  if (pcm.clock.manual) return;
  // Widened before multiplying: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
  uint64_t end = pc_now_ns() + static_cast<uint64_t>(ms) * 1000000u;
  while (pc_now_ns() < end) pc_idle();
}

int pc_speaker_hz() { return ciost.speakerhz; }
int pc_beeps() { return ciost.beeps; }
unsigned long pc_delay_total_ms() { return ciost.delayms; }
