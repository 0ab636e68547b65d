// Graphics records (context, console text state, dirty lines, palette shadow, video state),
// mode setting, the DAC and its shadow, the dirty-line table and the console colour setters.
#include "qobos/gl.h"

#include "platform.h"

glsystemrec glsystem;
gltextwinrec gltextwin;
gldirtyrec gldirty;
glpalshadowrec glpalshadow;
glvideorec glvideo;

void gl_reset() {
  glsystem = {};
  gltextwin = {};
  gldirty = {};
  glpalshadow = {};
  glvideo = {};
}

// ---------------------------------------------------------------- video modes

int gl_setmode_raw(int mode) {
  pc_regs r;
  r.eax = static_cast<uint32_t>(mode) & 0xFFFF;
  return dpmi_realint(0x10, &r);
}

void gl_putscreen(const uint8_t* src) { dpmi_copyto(kPcVideoWindow, src, kPutscreenBytes); }

int gl_setmode(int mode) {
  glvideo.mode = mode;
  return gl_setmode_raw(mode);
}

void gl_setvesamode(int mode) {
  glvideo.mode = mode;
  pc_regs r;
  r.eax = 0x4F02;
  r.ebx = static_cast<uint32_t>(mode) & 0xFFFF;
  dpmi_realint(0x10, &r);
}

int gl_getmode() { return glvideo.mode; }

// ---------------------------------------------------------------- palette

void gl_setdac(unsigned index, unsigned r, unsigned g, unsigned b) {
  pc_outb(0x3C8, static_cast<uint8_t>(index & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(r & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(g & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(b & 0xFF));
}

void gl_setpal(unsigned index, unsigned r, unsigned g, unsigned b) {
  gl_setdac(index, r, g, b);
  auto& e = glpalshadow.ent[index & 0xFF];
  e[0] = static_cast<uint8_t>(r);
  e[1] = static_cast<uint8_t>(g);
  e[2] = static_cast<uint8_t>(b);
}

void gl_getdac(uint8_t* rgb768) {
  for (int i = 0; i < kPalEntries; i++) {
    pc_outb(0x3C7, static_cast<uint8_t>(i));
    for (int k = 0; k < 3; k++) rgb768[3 * i + k] = pc_inb(0x3C9) & 0x3F;
  }
}

void gl_setpal_ramps() {
  for (unsigned i = 0; i < kPalEntries; i++) {
    if (i < 64)
      gl_setpal(i, 0, 0, i);
    else if (i < 128)
      gl_setpal(i, 0, i - 64, 0);
    else if (i < 192)
      gl_setpal(i, i - 128, 0, 0);
    else
      gl_setpal(i, i - 192, i - 192, i - 192);
  }
}

void gl_setpal_grey() {
  for (unsigned i = 0; i < kPalEntries; i++) gl_setpal(i, i >> 2, i >> 2, i >> 2);
}

void gl_setpal_blue() {
  for (unsigned i = 0; i < kPalEntries; i++) gl_setpal(i, 0, 0, i >> 2);
}

void gl_setpal_green() {
  for (unsigned i = 0; i < kPalEntries; i++) gl_setpal(i, 0, i >> 2, 0);
}

void gl_setpal_red() {
  for (unsigned i = 0; i < kPalEntries; i++) gl_setpal(i, i >> 2, 0, 0);
}

// Component c of the colour's ramp: i >> 1 below 128, then 63; the others 0, then (i - 128) >> 1.
static void gl_whiteramp(int c) {
  for (unsigned i = 0; i < kPalEntries; i++) {
    unsigned v[3];
    for (int k = 0; k < 3; k++)
      v[k] = i < 128 ? (k == c ? i >> 1 : 0) : (k == c ? 63 : (i - 128) >> 1);
    gl_setpal(i, v[0], v[1], v[2]);
  }
}

void gl_setpal_redwhite() { gl_whiteramp(0); }
void gl_setpal_greenwhite() { gl_whiteramp(1); }
void gl_setpal_bluewhite() { gl_whiteramp(2); }

// ---------------------------------------------------------------- dirty lines

static int gl_lines() {
  int h = glsystem.height;
  if (h < 0) return 0;
  return h > kMaxFrameLines ? kMaxFrameLines : h;
}

int gl_markdirty(int from, int to) {
  // Lines outside the table are not marked: it has kMaxFrameLines entries.
  int a = from < 0 ? 0 : from;
  int b = to > kMaxFrameLines ? kMaxFrameLines : to;
  for (int k = a; k < b; k++) gldirty.line[k] = 255;
  return from > to ? from : to;
}

int gl_dirtyall() {
  int n = gl_lines();
  for (int k = 0; k < n; k++) gldirty.line[k] = 255;
  return glsystem.height;
}

int gl_agedirty() {
  int n = gl_lines();
  for (int k = 0; k < n; k++) gldirty.line[k] = (gldirty.line[k] >> 1) & 1;
  return glsystem.height;
}

int gl_agerows() { return gl_agedirty(); }

// ---------------------------------------------------------------- console colours

int gl_settextcolor(int c) {
  if (glvideo.mode == 3) {
    cio_textcolor(c);
    return c;
  }
  gltextwin.textfg = c;
  return c;
}

int gl_settextfg(int c) {
  gltextwin.textfg = c;
  return c;
}

int gl_settextback(int c) {
  gltextwin.textbg = c;
  return c;
}

// ---------------------------------------------------------------- not yet drawn on a screen

// The composite refresh puts the frame on the screen; until the flip exists the
// frame stays in memory (headless runs never show it).
void gl_refresh() {}
void gl_refresh_simple() {}
int gl_mode640x480() { return 0; }
