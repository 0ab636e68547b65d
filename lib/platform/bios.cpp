// BIOS stand-ins: video (INT 10h, VESA), keyboard (INT 16h and IRQ 1), clock (INT 1Ah and IRQ 0), INT 2Fh,
// INT 33h.
#include <time.h>

#include <cstring>

#include "host_term.h"
#include "pc_internal.h"
#include "platform_test.h"

// Answers BIOS calls in software, on a register record in place of the processor's own. Interrupt
// calls enter through dpmi_realint, which logs the caller's registers, acts by interrupt number
// and writes results into the same record. Hardware events come in through the power-on vectors,
// which count clock ticks and turn scan codes into queued keys for INT 16h to hand out. Both sides
// meet in biosst, while the video bank, the vectors and the redraw flags live in the shared pcm.
// bios_reset clears biosst and the log but leaves the vectors to bios_install_vectors.
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;
constexpr uint32_t kBiosMonoText = 0xB0000;

struct biosrec {
  pc_videomode video;
  int page = 0;
  std::array<uint8_t, 16> curcol{}, currow{};  // per page
  uint16_t cursorshape = 0x0607;
  int startx = 0, starty = 0;
  std::array<uint16_t, kPcBiosKeyQueueSize> keys{};
  // keyhead is the oldest key; the next free slot is (keyhead + keycount) modulo the queue size,
  // so keycount alone tells empty from full.
  int keyhead = 0, keycount = 0;
  uint8_t shift = 0;
  bool e0 = false;
  uint32_t ticks = 0;
  uint8_t midnight = 0;
  bool rtcset = false;
  int rtc[6] = {};  // year, month, day, hour, minute, second
  uint8_t windows = 0;
};
static biosrec biosst;

// Every real-mode interrupt call, as the caller's registers were: a ring of the latest.
struct bioslogrec {
  std::array<pc_bioscall, kPcBiosLogSize> ring{};
  int start = 0;
  int count = 0;
};
static bioslogrec bioslog;

void bios_reset() {
  biosst = {};
  // Zero counts are enough: readers go by start and count, so old ring entries are out of reach.
  bioslog.start = bioslog.count = 0;
}

static void bios_log(int intno, const pc_regs* r) {
  // With the ring full, start + count wraps onto start, so the new entry replaces the oldest and
  // start then moves on to the next oldest.
  bioslog.ring[(bioslog.start + bioslog.count) % kPcBiosLogSize] = {intno, r->eax, r->ebx, r->ecx, r->edx};
  if (bioslog.count < kPcBiosLogSize)
    bioslog.count++;
  else
    bioslog.start = (bioslog.start + 1) % kPcBiosLogSize;
}

std::vector<pc_bioscall> pc_bioslog() {
  std::vector<pc_bioscall> v;
  for (int i = 0; i < bioslog.count; i++) v.push_back(bioslog.ring[(bioslog.start + i) % kPcBiosLogSize]);
  return v;
}

std::vector<pc_bioscall> pc_bioslog_ax(int intno, uint16_t ax) {
  std::vector<pc_bioscall> v;
  // Walks a copy, oldest first. Only the low 16 bits of EAX are compared, so leftovers in the
  // upper half don't hide a call.
  for (const pc_bioscall& c : pc_bioslog())
    if (c.intno == intno && (c.eax & 0xFFFF) == ax) v.push_back(c);
  return v;
}

void pc_bioslog_clear() { bioslog.start = bioslog.count = 0; }

static inline uint8_t lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
static inline uint8_t hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
// The setters replace only their own bits and keep the rest of the 32-bit register: sethi of 0xAB
// on 0x12345678 gives 0x1234AB78.
static inline void setlo(uint32_t& r, uint8_t v) { r = (r & ~0xFFu) | v; }
static inline void sethi(uint32_t& r, uint8_t v) { r = (r & ~0xFF00u) | (static_cast<uint32_t>(v) << 8); }
static inline void setx(uint32_t& r, uint16_t v) { r = (r & ~0xFFFFu) | v; }

// ---------------------------------------------------------------- text geometry

static uint32_t bios_textbase() { return biosst.video.mode == 7 ? kBiosMonoText : kPcTextMem; }
// A page of 80 x 25 cells takes 4000 bytes and fits 4096; 80 x 50 takes 8000 and needs 8192.
static uint32_t bios_pagesize() { return biosst.video.text && biosst.video.rows > 25 ? 8192 : 4096; }
static int bios_pages() {
  return biosst.video.mode == 7 ? 1 : static_cast<int>(kPcTextMemSize / bios_pagesize());
}

// In a graphics mode text memory keeps its 80 x 25 pages, and this reads them.
static uint16_t bios_textcell(int page, int col, int row) {
  int cols = biosst.video.text ? biosst.video.cols : 80, rows = biosst.video.text ? biosst.video.rows : 25;
  // A cell outside the page reads as 0, which pc_textrow shows as a space.
  if (page < 0 || page >= bios_pages() || col < 0 || col >= cols || row < 0 || row >= rows) return 0;
  // Two bytes a cell, character then attribute. In an 80-column mode with 4096-byte pages, page 1,
  // column 3, row 2 lies at 4096 + (2 * 80 + 3) * 2 = 4422 from the text base.
  uint32_t a = bios_textbase() + static_cast<uint32_t>(page) * bios_pagesize() +
               static_cast<uint32_t>(row * cols + col) * 2;
  const uint8_t* ram = pc_mem_ram();
  return static_cast<uint16_t>(ram[a] | (ram[a + 1] << 8));
}

uint16_t pc_text_cell(int col, int row) { return bios_textcell(biosst.page, col, row); }

std::string pc_textrow(int row) {
  std::string s;
  int cols = biosst.video.text ? biosst.video.cols : 80;
  for (int c = 0; c < cols; c++) {
    // Reads page 0 whichever page is selected, unlike pc_text_cell, which follows the selected
    // one.
    char ch = static_cast<char>(bios_textcell(0, c, row) & 0xFF);
    s += ch ? ch : ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

pc_videomode pc_video_current() { return biosst.video; }

static int bios_cursortype() {
  // Bit 13 of the shape hides the cursor (0). Otherwise the start line in the high byte decides: 0
  // or 1 gives 1, a later start gives 2, as with the default 0607h.
  if (biosst.cursorshape & 0x2000) return 0;
  return (biosst.cursorshape >> 8) <= 1 ? 1 : 2;
}

pc_textview pc_text_view() {
  pc_textview v;
  v.mode = biosst.video.mode;
  v.cols = biosst.video.text ? biosst.video.cols : 80;
  v.rows = biosst.video.text ? biosst.video.rows : 25;
  v.page = biosst.page;
  v.curcol = biosst.curcol[biosst.page & 15];
  v.currow = biosst.currow[biosst.page & 15];
  v.cursortype = bios_cursortype();
  return v;
}

int pc_bios_page() { return biosst.page; }
void pc_bios_cursor(int page, int* col, int* row) {
  *col = biosst.curcol[page & 15];
  *row = biosst.currow[page & 15];
}
int pc_cursor_type() { return bios_cursortype(); }
int pc_vesa_bank() { return pcm.vga.bank; }
void pc_display_start(int* x, int* y) {
  *x = biosst.startx;
  *y = biosst.starty;
}

// ---------------------------------------------------------------- INT 10h

// Every mode set: page 0, cursors home, display start 0, window A on bank 0 and
// the card's own palette. Unless the caller keeps memory (bit 7 of the BIOS
// mode, bit 15 of the VESA mode), video memory and the text pages are cleared.
static int bios_setmode(int mode, bool keep) {
  pc_videomode v;
  // The lookup fills a local copy, so an unknown mode returns -1 with the screen, cursors and bank
  // untouched.
  if (!pc_vga_modeinfo(mode, &v)) return -1;
  if (!keep) host_term_modeset();
  biosst.video = v;
  biosst.page = 0;
  biosst.curcol.fill(0);
  biosst.currow.fill(0);
  biosst.startx = biosst.starty = 0;
  biosst.cursorshape = 0x0607;
  pcm.vga.bank = 0;
  pc_vga_default_palette();
  if (!keep) {
    pc_mem_video_clear();
    if (v.text) {
      uint8_t* ram = pc_mem_ram();
      // bios_textbase reads the mode stored above, so this must come after that assignment. Mode 7
      // has a single 4096-byte page; the other text modes clear the whole text area.
      uint32_t base = bios_textbase(), end = base == kBiosMonoText ? base + 4096 : base + kPcTextMemSize;
      for (uint32_t a = base; a < end; a += 2) ram[a] = ' ', ram[a + 1] = 7;
    }
  }
  pcm.host.textdirty = pcm.host.windirty = true;
  return 0;
}

// VESA functions (AH = 4Fh): AX = 004Fh done, 014Fh refused.
static void bios_vesa(pc_regs* r) {
  int ok = 0;
  switch (lo(r->eax)) {
    case 0x02: {
      // VESA numbers below 100h are the BIOS modes.
      int bx = static_cast<int>(r->ebx & 0xFFFF);
      // The mask drops the flag bits above the mode number: BX = 8101h sets mode 101h and keeps
      // video memory.
      ok = bios_setmode(bx & 0x1FF, (bx & 0x8000) != 0) == 0;
      break;
    }
    case 0x03:
      setx(r->ebx, static_cast<uint16_t>(biosst.video.mode));
      ok = 1;
      break;
    case 0x05:
      // BH = 1 asks for the current bank; another BH sets it from DX. A bank past the end of video
      // memory is refused and the old one stays.
      if (hi(r->ebx) == 1) {
        setx(r->edx, static_cast<uint16_t>(pcm.vga.bank));
        ok = 1;
      } else if ((r->edx & 0xFFFF) < kPcVideoMemSize / kPcVideoWindowSize) {
        pcm.vga.bank = static_cast<int>(r->edx & 0xFFFF);
        ok = 1;
      }
      break;
    case 0x07:
      // BL = 1 reads the display start back; other values set it, so a set that asks to wait for
      // retrace takes effect at once.
      if (lo(r->ebx) == 1) {
        setx(r->ecx, static_cast<uint16_t>(biosst.startx));
        setx(r->edx, static_cast<uint16_t>(biosst.starty));
      } else {
        biosst.startx = static_cast<int>(r->ecx & 0xFFFF);
        biosst.starty = static_cast<int>(r->edx & 0xFFFF);
        pcm.host.windirty = true;
      }
      ok = 1;
      break;
    default:
      break;
  }
  setx(r->eax, ok ? 0x004F : 0x014F);
}

static void bios_int10(pc_regs* r) {
  uint8_t ah = hi(r->eax), al = lo(r->eax);
  switch (ah) {
    case 0x00:
      // This call has no status to return, so a refused mode goes unreported and the old one
      // remains.
      bios_setmode(al & 0x7F, (al & 0x80) != 0);
      break;
    case 0x01:
      biosst.cursorshape = static_cast<uint16_t>(r->ecx & 0xFFFF);
      pcm.host.textdirty = pcm.host.windirty = true;
      break;
    case 0x02: {
      // The mask keeps the page inside the 16-entry cursor arrays.
      int p = hi(r->ebx) & 15;
      biosst.currow[p] = hi(r->edx);
      biosst.curcol[p] = lo(r->edx);
      pcm.host.textdirty = pcm.host.windirty = true;
      break;
    }
    case 0x03: {
      int p = hi(r->ebx) & 15;
      sethi(r->edx, biosst.currow[p]);
      setlo(r->edx, biosst.curcol[p]);
      setx(r->ecx, biosst.cursorshape);
      break;
    }
    case 0x05:
      // A page that text memory has no room for is ignored, which keeps later cell reads in range.
      if (al < bios_pages()) biosst.page = al;
      pcm.host.textdirty = pcm.host.windirty = true;
      break;
    case 0x0F:
      // VESA mode numbers from 100h up don't fit in AL, so they are reported as mode 13h.
      setlo(r->eax, static_cast<uint8_t>(biosst.video.mode < 0x100 ? biosst.video.mode : 0x13));
      sethi(r->eax, static_cast<uint8_t>(biosst.video.text ? biosst.video.cols : 40));
      sethi(r->ebx, static_cast<uint8_t>(biosst.page));
      break;
    case 0x4F:
      bios_vesa(r);
      break;
    default:
      break;  // AX=1129h and the rest: accepted, nothing to do on this adapter
  }
}

// ---------------------------------------------------------------- keyboard

int pc_bios_pushkey(uint16_t key) {
  // A full queue refuses the new key and keeps the older ones; the keyboard handler doesn't look
  // at the result, so the key is lost there.
  if (biosst.keycount == kPcBiosKeyQueueSize) return 1;
  biosst.keys[(biosst.keyhead + biosst.keycount) % kPcBiosKeyQueueSize] = key;
  biosst.keycount++;
  pc_event();
  return 0;
}

int pc_bios_keywaiting() { return biosst.keycount > 0 ? 1 : 0; }

static uint16_t bios_popkey() {
  pc_screenshot_keytaken();
  // The queue must not be empty here: bios_int16 waits for a key before it calls.
  uint16_t k = biosst.keys[biosst.keyhead];
  biosst.keyhead = (biosst.keyhead + 1) % kPcBiosKeyQueueSize;
  biosst.keycount--;
  return k;
}

void pc_bios_setshift(uint8_t flags) { biosst.shift = flags; }

// Set 1 scan codes to characters (US layout): plain and with Shift.
static const char kBiosPlain[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
static const char kBiosShift[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";

void bios_kbc_byte(uint8_t code) {
  if (code == 0xE0) {
    // The prefix only sets a flag; the next byte uses it and clears it, whatever that byte is.
    biosst.e0 = true;
    return;
  }
  bool e0 = biosst.e0;
  biosst.e0 = false;
  bool brk = (code & 0x80) != 0;
  uint8_t make = code & 0x7F;
  // Shift state bits as INT 16h returns them: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt.
  uint8_t bit = 0;
  switch (make) {
    case 0x36:
      bit = 0x01;
      break;
    case 0x2A:
      bit = 0x02;
      break;
    case 0x1D:
      bit = 0x04;
      break;
    case 0x38:
      bit = 0x08;
      break;
    default:
      break;
  }
  // E0 2A and E0 36 are the false Shift codes keyboards send around the grey navigation keys, so
  // they must not change the state. E0 with Ctrl or Alt is the right-hand key and counts.
  if (bit && !(e0 && bit <= 2)) {
    biosst.shift = static_cast<uint8_t>(brk ? biosst.shift & ~bit : biosst.shift | bit);
    return;
  }
  // Releases queue nothing, and neither do the false Shifts that got past the test above.
  if (brk || bit) return;
  uint8_t ch = 0;
  // Keys with the E0 prefix or past the table keep character 0: the up arrow, E0 48, is queued as
  // 4800h.
  if (!e0 && make < sizeof kBiosPlain - 1) {
    ch = static_cast<uint8_t>((biosst.shift & 3) ? kBiosShift[make] : kBiosPlain[make]);
    // Ctrl maps letters to 1 to 26, so Ctrl+C (scan code 2Eh) becomes 2E03h. The result lies below
    // 'A', so the next line can't convert it twice. Alt then clears the character, and Alt+C is
    // 2E00h.
    if ((biosst.shift & 4) && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 1);
    if ((biosst.shift & 4) && ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 1);
    if (biosst.shift & 8) ch = 0;
  }
  pc_bios_pushkey(static_cast<uint16_t>((make << 8) | ch));
}

static void bios_int16(pc_regs* r) {
  uint8_t ah = hi(r->eax);
  switch (ah) {
    case 0x00:
    case 0x10:
      // With no input pump there is no key source at all: like exhausted
      // standard input, the wait is answered with ESC instead of never ending.
      if (!biosst.keycount && !pcm.host.pump) {
        setx(r->eax, 0x011B);
        break;
      }
      // One pump may bring no key, or only a release or a modifier, so the queue is tested again
      // after each turn.
      while (!biosst.keycount) {
        pc_screenshot_keywait();
        pc_pump(3);
        if (!biosst.keycount) pc_idle();
      }
      setx(r->eax, bios_popkey());
      break;
    case 0x01:
    case 0x11:
      if (!biosst.keycount) {
        pc_pump(2);
        pc_service();
      }
      if (biosst.keycount) {
        // The key is only looked at and stays queued for a later AH = 00h or 10h. A clear zero
        // flag means a key is there; when it is set, AX is left alone.
        setx(r->eax, biosst.keys[biosst.keyhead]);
        r->flags = static_cast<uint16_t>(r->flags & ~kPcFlagZero);
      } else {
        r->flags = static_cast<uint16_t>(r->flags | kPcFlagZero);
      }
      break;
    case 0x02:
    case 0x12:
      setlo(r->eax, biosst.shift);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- clock

static uint8_t bcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// Year, month, day, hour, minute, second and the daylight-saving flag.
static void bios_now(int out[7]) {
  out[6] = 0;
  if (biosst.rtcset) {
    // rtc holds six values and out seven, so the size of rtc is the right one; the daylight-saving
    // flag stays 0 for a set clock.
    memcpy(out, biosst.rtc, sizeof biosst.rtc);
    return;
  }
  time_t t = time(nullptr);
  struct tm tmv;
  localtime_r(&t, &tmv);
  out[0] = tmv.tm_year + 1900, out[1] = tmv.tm_mon + 1, out[2] = tmv.tm_mday;
  out[3] = tmv.tm_hour, out[4] = tmv.tm_min, out[5] = tmv.tm_sec;
  out[6] = tmv.tm_isdst > 0 ? 1 : 0;
}

static void bios_int1a(pc_regs* r) {
  int t[7];
  switch (hi(r->eax)) {
    case 0x00:
      setx(r->ecx, static_cast<uint16_t>(biosst.ticks >> 16));
      setx(r->edx, static_cast<uint16_t>(biosst.ticks & 0xFFFF));
      setlo(r->eax, biosst.midnight);
      // Reading the count uses up the midnight flag, so a day change is reported to one caller
      // only.
      biosst.midnight = 0;
      break;
    case 0x01:
      // The remainder keeps the count below one day: CX = 18h with DX = 00B0h is exactly a day and
      // becomes 0.
      biosst.ticks = ((r->ecx & 0xFFFF) << 16 | (r->edx & 0xFFFF)) % kBiosTicksPerDay;
      break;
    case 0x02:
      bios_now(t);
      sethi(r->ecx, bcd(t[3]));
      setlo(r->ecx, bcd(t[4]));
      sethi(r->edx, bcd(t[5]));
      setlo(r->edx, static_cast<uint8_t>(t[6]));
      r->flags = static_cast<uint16_t>(r->flags & ~kPcFlagCarry);
      break;
    case 0x04:
      bios_now(t);
      // Century and year go out as separate BCD bytes: 2024 gives CH = 20h and CL = 24h.
      sethi(r->ecx, bcd(t[0] / 100));
      setlo(r->ecx, bcd(t[0] % 100));
      sethi(r->edx, bcd(t[1]));
      setlo(r->edx, bcd(t[2]));
      r->flags = static_cast<uint16_t>(r->flags & ~kPcFlagCarry);
      break;
    default:
      break;
  }
}

void pc_set_biosticks(uint32_t ticks) { biosst.ticks = ticks % kBiosTicksPerDay; }
void pc_set_windows(uint8_t al) { biosst.windows = al; }

void pc_set_rtc(int year, int month, int day, int hour, int minute, int second) {
  // From here the clock stands still at these values, as nothing advances them, until bios_reset
  // returns it to the host's time.
  biosst.rtcset = true;
  int v[6] = {year, month, day, hour, minute, second};
  memcpy(biosst.rtc, v, sizeof v);
}

// ---------------------------------------------------------------- real-mode interrupt front end

int dpmi_realint(int intno, pc_regs* r) {
  pc_service();
  if (!r) return -1;
  // Logged before the switch, because the handlers overwrite the registers; interrupts that end in
  // -1 are logged too.
  bios_log(intno, r);
  switch (intno) {
    case 0x10:
      pc_conout();
      bios_int10(r);
      return 0;
    case 0x16:
      bios_int16(r);
      return 0;
    case 0x1A:
      bios_int1a(r);
      return 0;
    case 0x2F:
      if ((r->eax & 0xFFFF) == 0x1600) setlo(r->eax, biosst.windows);
      return 0;
    case 0x33:
      return 0;  // no mouse driver resident: the registers stay as they were
    default:
      return -1;
  }
}

// ---------------------------------------------------------------- power-on handlers

static void bios_eoi() { pc_outb(0x20, 0x20); }

static void bios_irq_timer() {
  // The count runs from 0 to 1800AFh; the tick after that restarts it and leaves the flag for INT
  // 1Ah to report.
  if (++biosst.ticks >= kBiosTicksPerDay) {
    biosst.ticks = 0;
    biosst.midnight = 1;
  }
  bios_eoi();
}

static void bios_irq_keyboard() {
  bios_kbc_byte(pc_inb(0x60));
  bios_eoi();
}

static void bios_irq_com1() {
  // Reading the receive register takes the waiting byte, which is dropped since no program has
  // claimed the port.
  pc_inb(0x3F8);
  bios_eoi();
}

static void bios_irq_com2() {
  pc_inb(0x2F8);
  bios_eoi();
}

static void bios_irq_other() { bios_eoi(); }
static void bios_iret() {}

void bios_install_vectors() {
  for (pc_handler& h : pcm.irq.vec) h = bios_iret;
  // Vectors 8 to 15 are IRQ 0 to 7. They need handlers that acknowledge the interrupt controller,
  // or it would hold back further interrupts, so they replace the do-nothing default set above.
  for (int v = 8; v < 16; v++) pcm.irq.vec[v] = bios_irq_other;
  pcm.irq.vec[8] = bios_irq_timer;
  pcm.irq.vec[9] = bios_irq_keyboard;
  pcm.irq.vec[11] = bios_irq_com2;
  pcm.irq.vec[12] = bios_irq_com1;
  pc_vga_default_palette();
}

int pc_kbd_hooked() { return pcm.irq.vec[9] != bios_irq_keyboard ? 1 : 0; }

int pc_com_hooked() {
  // COM1 is tested first, so 1 is the answer when both ports are hooked; 0 means both still have
  // their power-on handlers.
  if (pcm.irq.vec[12] != bios_irq_com1) return 1;
  return pcm.irq.vec[11] != bios_irq_com2 ? 2 : 0;
}
