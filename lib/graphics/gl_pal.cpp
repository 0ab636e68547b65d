// The palette: the DAC and its shadow, the fixed palettes and presets, colour choice and flashing.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform.h"
#include "qobos/gl.h"

// ---------------------------------------------------------------- DAC access

void gl_setdac(unsigned index, unsigned r, unsigned g, unsigned b) {
  // The index must go out first. The VGA DAC then takes the three data writes as red, green and
  // blue of that entry, so their order is fixed. The hardware uses six bits a component, 0..63.
  pc_outb(0x3C8, static_cast<uint8_t>(index & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(r & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(g & 0xFF));
  pc_outb(0x3C9, static_cast<uint8_t>(b & 0xFF));
}

// Keeps the DAC and glpalshadow in step. Colour choice, gl_setpal_bright and the 32-bit drawing
// read the shadow, so a colour set through gl_setdac alone stays unknown to them. An index above
// 255 wraps in both.
void gl_setpal(unsigned index, unsigned r, unsigned g, unsigned b) {
  gl_setdac(index, r, g, b);
  auto& e = glpalshadow.ent[index & 0xFF];
  e[0] = static_cast<uint8_t>(r);
  e[1] = static_cast<uint8_t>(g);
  e[2] = static_cast<uint8_t>(b);
}

// Reads the hardware, not the shadow, so it also sees what gl_setpal_bright wrote. The caller
// supplies three bytes for each entry.
void gl_getdac(uint8_t* rgb768) {
  for (int i = 0; i < kPalEntries; i++) {
    pc_outb(0x3C7, static_cast<uint8_t>(i));
    for (int k = 0; k < 3; k++) rgb768[3 * i + k] = pc_inb(0x3C9) & 0x3F;
  }
}

// ---------------------------------------------------------------- fixed palettes

void gl_setpal_ramps() {
  for (unsigned i = 0; i < kPalEntries; i++) {
    // Each quarter runs 0..63: entry 100 is green 36, entry 255 is grey 63.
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
  // Four neighbouring entries share one level, as the DAC has 64: entries 100..103 all get 25.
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
    // With c = 0, entry 100 is (50, 0, 0) and entry 200 is (63, 36, 36).
    for (int k = 0; k < 3; k++) v[k] = i < 128 ? (k == c ? i >> 1 : 0) : (k == c ? 63 : (i - 128) >> 1);
    gl_setpal(i, v[0], v[1], v[2]);
  }
}

void gl_setpal_redwhite() { gl_whiteramp(0); }
void gl_setpal_greenwhite() { gl_whiteramp(1); }
void gl_setpal_bluewhite() { gl_whiteramp(2); }

// A float truncated toward zero; beyond the int range it stays at the range's end, and not a number is 0.
static int32_t gl_trunc(float v) {
  if (std::isnan(v)) return 0;
  // As a float this constant rounds up to 2^31, so the test catches the first value that an
  // int32_t cannot hold; converting that one would be undefined.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int gl_setpal_tint(float x) {
  if (x == 0 || std::isnan(x)) return 1;  // no step to take
  float s = 0, step = 1 / x;
  for (unsigned i = 0; i < kPalEntries; i++) {
    // s is the entry number divided by x. With x = 1, entry 200 gives red 200 >> 2 = 50 and green
    // and blue 200 >> 4 = 12.
    int32_t v = gl_trunc(s);
    gl_setpal(i, static_cast<unsigned>(v >> 2) & 0xFF, static_cast<unsigned>(v >> 4) & 0xFF,
              static_cast<unsigned>(v >> 4) & 0xFF);
    s += step;
  }
  return 0;
}

// Each slope is the rise over four entries, starting from black: fr = 1 gives entry 100 red 25, as
// in the grey palette. Levels past 255 wrap through the mask.
void gl_setpal_rgbslope(float fr, float fg, float fb) {
  float r = 0, g = 0, b = 0;
  for (unsigned i = 0; i < kPalEntries; i++) {
    gl_setpal(i, static_cast<unsigned>(gl_trunc(r)) & 0xFF, static_cast<unsigned>(gl_trunc(g)) & 0xFF,
              static_cast<unsigned>(gl_trunc(b)) & 0xFF);
    r += fr / 4;
    g += fg / 4;
    b += fb / 4;
  }
}

// Reads the shadow but writes only the DAC, so repeated calls start from the stored palette and do
// not add up.
void gl_setpal_bright(float x) {
  if (glsystem.bpp != 8) return;
  // A smaller x is brighter. At x = 12, d is 0.251 and level 40 becomes 159, then 39 after the
  // shift; the small term keeps d from being zero at x = 0.
  float d = x / 48 + 0.001f;
  for (unsigned i = 0; i < kPalEntries; i++) {
    const auto& e = glpalshadow.ent[i];
    int32_t v[3];
    for (int k = 0; k < 3; k++) {
      v[k] = gl_trunc(e[k] / d);
      if (v[k] > 255) v[k] = 255;
    }
    gl_setdac(i, static_cast<unsigned>(v[0] >> 2), static_cast<unsigned>(v[1] >> 2), static_cast<unsigned>(v[2] >> 2));
  }
}

void gl_setpal_preset(int n) {
  static void (*const kPresets[8])() = {gl_setpal_grey,     gl_setpal_red,       gl_setpal_green,
                                        gl_setpal_blue,     gl_setpal_grey,      gl_setpal_redwhite,
                                        gl_setpal_greenwhite, gl_setpal_bluewhite};
  if (n >= 0 && n < 8) kPresets[n]();
}

// The numbering differs from gl_setpal_preset: 1 is grey here and red there. The mode call comes
// first and happens even when palnumber is outside 0..7.
void gl_setpal_config() {
  gl_mode640x480();
  static void (*const kConfigured[8])() = {gl_setpal_ramps, gl_setpal_grey,       gl_setpal_red,  gl_setpal_redwhite,
                                           gl_setpal_green, gl_setpal_greenwhite, gl_setpal_grey, gl_setpal_grey};
  int n = glpalshadow.palnumber;
  if (n >= 0 && n < 8) kConfigured[n]();
}

// ---------------------------------------------------------------- colour choice and flashing

int gl_brightestcolor() {
  if (glsystem.bpp != 8) return -1;
  int best = 0, most = -1;
  for (int i = 0; i < kPalEntries; i++) {
    const auto& e = glpalshadow.ent[i];
    int sum = e[0] + e[1] + e[2];
    // The strict test keeps the lowest index among equals, and starting from -1 lets an all-black
    // palette give entry 0.
    if (sum > most) most = sum, best = i;
  }
  return best;
}

int gl_darkestcolor() {
  if (glsystem.bpp != 8) return -1;
  int best = 0, least = 0xFFFFFF;
  for (int i = 0; i < kPalEntries; i++) {
    const auto& e = glpalshadow.ent[i];
    int sum = e[0] + e[1] + e[2];
    if (sum < least) least = sum, best = i;
  }
  return best;
}

void gl_flashcolor0() {
  unsigned b = static_cast<unsigned>(rand() & 63);
  unsigned g = static_cast<unsigned>(rand() & 63);
  unsigned r = static_cast<unsigned>(rand() & 63);
  gl_setpal(0, r, g, b);
}

void gl_togglecolor0() {
  // Two calls bring back the first level: 0 becomes 63, then 0 again.
  glpalshadow.level0 = 63 - glpalshadow.level0;
  unsigned l = static_cast<unsigned>(glpalshadow.level0);
  gl_setpal(0, l, l, l);
}
