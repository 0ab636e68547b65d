// Graphics context start-up profiles: frame size and depth, frame buffer, text window, colours.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/qobsys.h"

static constexpr int64_t kFrameSlack = 65536;  // gl_init's margin behind the frame

// Replaces the frame buffer with a new block of n bytes (the old one is freed).
// false when it cannot be had: the context then has no frame at all.
static bool gl_newframe(int64_t n) {
  std::free(glsystem.fb);
  glsystem.fb = nullptr;
  if (n > 0 && static_cast<uint64_t>(n) <= SIZE_MAX)
    glsystem.fb = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n), 1));
  if (glsystem.fb != nullptr) return true;
  glsystem.width = 0;
  glsystem.height = 0;
  return false;
}

// gl_clear of a frame gl_newframe has just made: it is zero already (a large
// calloc is fresh pages), and a clear would only touch every page of it.
static int gl_clearfresh() {
  if (!qob_converter()) con_home();
  return gl_agerows();
}

static void gl_setsize(int bpp, int w, int h) {
  glsystem.overlay = 0;
  glsystem.bpp = static_cast<uint8_t>(bpp);
  glsystem.width = w;
  glsystem.height = h;
}

static void gl_textwin(int tx1, int ty1, int tx2, int ty2) {
  gltextwin.tx1 = tx1;
  gltextwin.ty1 = ty1;
  gltextwin.tx2 = tx2;
  gltextwin.ty2 = ty2;
}

static void gl_profilecolours(int fg, int bg) {
  gltextwin.textfg = fg;
  gltextwin.deffg = fg;
  gltextwin.defbg = bg;
}

// Text window the whole frame, cursor home, the profiles' colours.
static void gl_wholescreen() {
  gl_textwin(0, 0, glsystem.width, glsystem.height);
  gltextwin.curx = 0;
  gltextwin.cury = 0;
  gl_profilecolours(63, 0);
}

static int gl_fontresult() { return qob_glsystemon() != 0 ? 1 : 0; }

int gl_initdefault() {
  gl_setsize(8, 320, 200);
  gl_profilecolours(63, 0);
  gl_textwin(0, 0, glsystem.width - 8, glsystem.height - 8);
  if (!gl_newframe(256000)) return 2;
  return gl_fontresult();
}

int gl_init(int bpp, int width, int height, int tx1, int ty1, int tx2, int ty2, int overlay,
            int fg, int bg) {
  if (width < 0 || height < 0 || height > kMaxFrameLines) return 2;
  // The flip sends a row through the 64 KB window in at most two pieces.
  const int64_t row = static_cast<int64_t>(width) * (bpp == 8 ? 1 : 4);
  if (row > 0x10000) return 2;
  int64_t n = row * height + kFrameSlack;
  if (n > INT32_MAX) return 2;
  gl_setsize(bpp, width, height);
  glsystem.overlay = static_cast<uint8_t>(overlay);
  gl_profilecolours(fg, bg);
  gl_textwin(tx1, ty1, tx2, ty2);
  if (!gl_newframe(n)) return 2;
  return gl_fontresult();
}

// 320 x 200 at 8 bpp (BIOS mode 19) or 32 bpp (VESA 0x10F): window and colours first.
static int gl_init320(int bpp, int64_t bytes) {
  gl_setsize(bpp, 320, 200);
  gl_wholescreen();
  if (!gl_newframe(bytes)) return 2;
  if (bpp == 8)
    gl_setmode(19);
  else
    gl_setvesamode(0x10F);
  gl_clearfresh();
  return gl_fontresult();
}

int gl_init320x200() { return gl_init320(8, 256000); }
int gl_init320x200x32() { return gl_init320(32, 1024000); }

int gl_init320x240() {
  gl_setsize(8, 320, 240);
  if (!gl_newframe(256000)) return 2;
  gl_wholescreen();
  gl_setvesamode(0x131);
  gl_clearfresh();
  return gl_fontresult();
}

// The larger VESA profiles clear before the window is set: the clear's cursor home
// uses the window that was in force.
static int gl_initvesa(int w, int h, int64_t bytes, int mode) {
  gl_setsize(8, w, h);
  if (!gl_newframe(bytes)) return 2;
  gl_setvesamode(mode);
  gl_clearfresh();
  gl_wholescreen();
  return gl_fontresult();
}

int gl_init512x384() { return gl_initvesa(512, 384, 480000, 0x151); }
int gl_init640x480() { return gl_initvesa(640, 480, 1920000, 0x101); }

int gl_mode320x200() { return gl_init320x200(); }
int gl_mode320x240() { return gl_init320x240(); }
int gl_mode512x384() { return gl_init512x384(); }
int gl_mode640x480() { return gl_init640x480(); }

void gl_restart320() {
  gl_initdefault();
  gl_setmode(19);
  if (!qob_converter()) con_presskey();
  gl_clear();
  gl_setpal_ramps();
}

static int64_t gl_pixels() {
  if (glsystem.fb == nullptr || glsystem.width <= 0 || glsystem.height <= 0) return 0;
  return static_cast<int64_t>(glsystem.width) * glsystem.height;
}

int gl_clear() {
  if (!qob_converter()) con_home();
  int64_t n = gl_pixels();
  if (glsystem.bpp == 8) {
    std::memset(glsystem.fb, 0, static_cast<size_t>(n));
  } else if (glsystem.bpp == 32) {
    for (int64_t p = 0; p < n; p++) std::memset(glsystem.fb + 4 * p, 0, 3);
  }
  return gl_agerows();
}

void gl_cls() {
  int64_t n = gl_pixels();
  if (glsystem.bpp == 8)
    std::memset(glsystem.fb, 0, static_cast<size_t>(n));
  else if (glsystem.bpp == 32)
    std::memset(glsystem.fb, 0, static_cast<size_t>(4 * n));
  gl_dirtyall();
  if (qob_converter())
    gl_refresh_simple();
  else
    gl_refresh();
}

void gl_nop() {}
