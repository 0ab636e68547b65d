// Video modes and the display hardware: mode setters, the VESA window and display start, CRTC start,
// retrace, and the whole-picture copies to video memory.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/qfile.h"

constexpr uint32_t kTextWindowEnd = kPcTextMem + kPcTextMemSize;  // 0xBFFFF is its last byte
constexpr int kScreenRow = 320;                                   // a row of the 320 x 200 pictures
constexpr uint32_t kTrueColourBanks = 2;                          // mode 0x10F shows banks 0..2
constexpr uint32_t kGreyPixels = 65535;                           // pixels the grey pseudo-mode turns

static int gl_int10(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  pc_regs r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  return dpmi_realint(0x10, &r);
}

// ---------------------------------------------------------------- modes

// Every mode set puts the card's window back on bank 0, so the bank cache is
// forgotten: the next gl_setbank reaches the BIOS whatever it asks for.
int gl_setmode_raw(int mode) {
  glvideo.bank = 255;
  return gl_int10(static_cast<uint32_t>(mode) & 0xFFFF);
}

int gl_setmode(int mode) {
  glvideo.mode = mode;
  return gl_setmode_raw(mode);
}

void gl_setvesamode(int mode) {
  glvideo.mode = mode;
  glvideo.bank = 255;
  gl_int10(0x4F02, static_cast<uint32_t>(mode) & 0xFFFF);
}

void gl_changevesamode(int mode) {
  if (mode == glvideo.mode) return;
  glvideo.bank = 255;
  gl_int10(0x4F02, static_cast<uint32_t>(mode) & 0xFFFF);
  glvideo.mode = mode;
}

void gl_restoremode() {
  int m = glvideo.mode;
  if (m > 255) {
    gl_changevesamode(m);
  } else if (m == kModeGrey) {
    gl_setmode_raw(19);
    gl_setpal_grey();
  } else {
    gl_setmode(m);
  }
}

int gl_getmode() { return glvideo.mode; }

void gl_setpage(int page) { glvideo.page = page; }

// ---------------------------------------------------------------- hardware controls

void gl_setbank(int bank) {
  if (static_cast<uint8_t>(bank) == glvideo.bank) return;
  gl_int10(0x4F05, 0, 0, static_cast<uint32_t>(bank) & 0xFFFF);
  glvideo.bank = static_cast<uint8_t>(bank);
}

void gl_setdisplaystart(int x, int y) {
  gl_int10(0x4F07, 0x0080, static_cast<uint32_t>(x) & 0xFFFF, static_cast<uint32_t>(y) & 0xFFFF);
}

void gl_setcrtcstart(unsigned a) {
  pc_outw(0x3D4, static_cast<uint16_t>((a & 0xFF00) | 0x0C));
  pc_outw(0x3D4, static_cast<uint16_t>(((a & 0xFF) << 8) | 0x0D));
}

int gl_waitretrace() {
  while (!(pc_inb(0x3DA) & 8)) {
  }
  return 8;
}

// ---------------------------------------------------------------- picture copies

void gl_putscreen(const uint8_t* src, uint32_t n) {
  if (!src) return;
  dpmi_copyto(kPcVideoWindow, src, n < kPutscreenBytes ? n : kPutscreenBytes);
}

// Text memory takes what fits between 0xB8000 and the end of its window; the rest of the source is left.
static void gl_put_b8000(const uint8_t* src, uint32_t n) {
  uint32_t room = kTextWindowEnd - kPcTextMem;
  dpmi_copyto(kPcTextMem, src, n < room ? n : room);
}

void gl_putscreen_page(const uint8_t* src, uint32_t n) {
  if (!src || glvideo.mode != 19 || (glvideo.page != 0 && glvideo.page != 6)) return;
  if (glvideo.vsyncwait == 1) gl_waitretrace();
  if (glvideo.page == 0)
    gl_putscreen(src, n);
  else
    gl_put_b8000(src, n);
}

void gl_putscreen_b800(const uint8_t* src, int n) {
  if (!src) return;
  if (glvideo.vsyncwait == 1) gl_waitretrace();
  gl_put_b8000(src + static_cast<ptrdiff_t>(n) * kScreenRow, kPcTextMemSize);
}

int gl_putbanks(const uint8_t* img, int n) {
  for (int bank = 0; bank <= n; bank++) {
    gl_setbank(bank);
    gl_putscreen(img + static_cast<size_t>(bank) * kPutscreenBytes, kPutscreenBytes);
  }
  return 0;
}

void gl_showimage(const uint8_t* img) {
  if (!glsystem.guiactive) {
    gl_putscreen(img, kPutscreenBytes);
    return;
  }
  glsystem.refreshreq = 255;
  gl_showpic_console(img);
}

void gl_showtruecolor(const uint8_t* img) {
  if (glvideo.mode == 0x10F) {
    gl_putbanks(img, kTrueColourBanks);
  } else if (glvideo.mode == kModeGrey) {
    std::vector<uint8_t> grey(kPutscreenBytes, 0);
    for (uint32_t i = 0; i < kGreyPixels; i++) {
      const uint8_t* p = img + 4 * i;
      grey[i] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    }
    gl_putscreen(grey.data(), kPutscreenBytes);
  }
}

int gl_showrawfile(const char* name) {
  if (!qexist(name)) return 1;
  if (qfilesize(name) > static_cast<long>(kRawFileBytes)) return 2;
  std::vector<uint8_t> buf(kRawFileBytes, 0);
  if (qloadfile(name, buf.data(), buf.size()) != 0) return 1;
  gl_showtruecolor(buf.data());
  return 0;
}
