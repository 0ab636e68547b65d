// Block-animation preview player: each frame a grid of grey blocks, shaded or flat.
#include "qobos/anim.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

animrec animstate;

void anim_reset() { animstate = {}; }

namespace {

// One step of a shade toward target, never out of 0..255.
int anim_toward(int v, int target, int step) {
  if (target > v && v + step <= 255) return v + step;
  if (target < v && v - step >= 0) return v - step;
  return v;
}

struct animfile {
  int w = 0, h = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  // A block's grey; blocks past the data (the last frame's neighbours) repeat their own.
  int at(size_t n, size_t self) const { return n < size ? data[n] : self < size ? data[self] : 0; }
};

void anim_shaded(const animfile& a, size_t n, uint8_t* fb) {
  for (int y = 0; y < kAnimH; y += a.h)
    for (int x = 0; x < kAnimW; x += a.w, n++) {
      int e = a.at(n, n), f = a.at(n + kAnimW / a.h, n);
      int vstep = std::abs(f - e) / a.h, v = e;
      for (int r = 0; r < a.h; r++) {
        int hv = a.at(n, n), m = a.at(n + 1, n);
        int hstep = std::abs(m - hv) / a.w;
        for (int c = 0; c < a.w; c++) {
          if (x + c < kAnimW && y + r < kAnimH) fb[(y + r) * kAnimW + x + c] = uint8_t((hv + v) >> 1);
          hv = anim_toward(hv, m, hstep);
        }
        v = anim_toward(v, f, vstep);
      }
    }
}

void anim_flat(const animfile& a, size_t n, uint8_t* fb) {
  for (int y = 0; y < kAnimH; y += a.h)
    for (int x = 0; x < kAnimW; x += a.w, n++)
      for (int r = 0; r < a.h && y + r < kAnimH; r++)
        for (int c = 0; c < a.w && x + c < kAnimW; c++) fb[(y + r) * kAnimW + x + c] = uint8_t(a.at(n, n));
  for (int y = 0; y <= kAnimH - a.h; y++)
    for (int x = 0; x < kAnimW; x++) {
      int sum = 0, k = 0;
      for (; k < a.w && x + k < kAnimW; k++) sum += fb[y * kAnimW + x + k];
      fb[y * kAnimW + x] = uint8_t(sum / k);
    }
}

// A key straight from the console; ESC too when the keys have ended or "(fas)" is on.
int anim_key() {
  if (sysflags.fas != 0) return 27;
  return cio_getch();
}

int anim_run(const char* path, bool flat) {
  long size = qexist(path) ? qfilesize(path) : 0;
  printf("Loading animation.\n\r");
  FILE* f = size > 0 ? qtfopen(path, "rb") : nullptr;
  if (!f) {
    printf("anim_play: Couldn't open %s.\n\r", path);
    return 1;
  }
  animfile a;
  std::vector<uint8_t> data;
  a.w = getc(f);
  a.h = getc(f);
  if (a.w == EOF || a.h == EOF) a.w = a.h = 0;
  printf("Pixel size = %u,%u\n\r", unsigned(a.w), unsigned(a.h));
  if (a.w <= 0 || a.h <= 0 || a.w > kAnimW || a.h > kAnimH) {
    qtfclose(f);
    printf("anim_play: Block size must be 1..320 x 1..200.\n\r");
    return 2;
  }
  data.resize(size_t(size > 2 ? size - 2 : 0));
  data.resize(fread(data.data(), 1, data.size(), f));
  qtfclose(f);
  a.data = data.data();
  a.size = data.size();
  fflush(stdout);
  printf("Press any key to play animation.\n\r");
  fflush(stdout);
  anim_key();
  gl_setmode(0x13);
  gl_setpal_grey();
  // The player draws into a 320 x 200 frame of its own and gives the old one back.
  glsystemrec saved = glsystem;
  std::vector<uint8_t> frame(size_t(kAnimW) * kAnimH, 0);
  glsystem.fb = frame.data();
  glsystem.width = kAnimW;
  glsystem.height = kAnimH;
  glsystem.bpp = 8;
  // A frame counts the whole blocks of the screen, but its drawing also visits
  // the cut ones at the right and the bottom; the block number runs on from there.
  const size_t blocks = size_t(kAnimW / a.w) * size_t(kAnimH / a.h);
  const size_t visited = size_t((kAnimW + a.w - 1) / a.w) * size_t((kAnimH + a.h - 1) / a.h);
  for (;;) {
    animstate.plays++;
    size_t n = 0;
    for (size_t shown = 0; shown + blocks <= a.size; n += visited) {
      anim_frame(a.data, a.size, a.w, a.h, n, frame.data(), flat);
      gl_waitretrace();
      gl_putscreen(frame.data(), uint32_t(frame.size()));
      animstate.frames++;
      shown += blocks;
      if (sysflags.fas != 0 || con_pollkey() == 27) break;
    }
    if (anim_key() == 27) break;
  }
  glsystem = saved;
  cio_textmode(3);
  return 0;
}

}  // namespace

void anim_frame(const uint8_t* data, size_t size, int w, int h, size_t first, uint8_t* fb, int flat) {
  if (!data || !fb || w <= 0 || h <= 0 || w > kAnimW || h > kAnimH) return;
  animfile a;
  a.w = w, a.h = h, a.data = data, a.size = size;
  if (flat) anim_flat(a, first, fb);
  else anim_shaded(a, first, fb);
}

int anim_play(const char* path) { return anim_run(path, false); }

int anim_play_flat(const char* path) { return anim_run(path, true); }
