// Graphics records: the graphics context, console text state, dirty lines, palette shadow, video state.
#pragma once
#include <array>
#include <cstdint>

constexpr int kMaxFrameLines = 2048;  // size of the dirty-line table, so the frame's line limit
constexpr int kPalEntries = 256;      // entries of the DAC and of its shadow

// The graphics context: one frame buffer in ordinary memory, read out by the refresh.
struct glsystemrec {
  uint8_t* fb = nullptr;   // height rows of width pixels; 8 bpp one index a pixel, 32 bpp b,g,r,spare
  int32_t width = 0;
  int32_t height = 0;      // at most kMaxFrameLines
  uint8_t bpp = 0;         // 8 or 32; other values draw nothing
  int32_t fbsize = 0;      // frame buffer bytes as the full windowing start records them
  int32_t depth = 0;       // drawing-depth counter
  uint8_t pixlock = 0;     // 0 free, 2 held, 1 reset request
  uint8_t overlay = 0;     // debug overlay switch
  uint8_t guiactive = 0;   // nonzero while the graphics console is the console
  uint8_t refreshreq = 0;  // 255 pending, 0 acknowledged
  uint8_t* font = nullptr; // the 128000-byte font sheet
};
extern glsystemrec glsystem;

// Text and window colour state of the graphics console (pixels of the frame).
struct gltextwinrec {
  int32_t textfg = 0;
  int32_t textbg = 0;
  int32_t deffg = 0;
  int32_t defbg = 0;
  int32_t winface = 0;
  int32_t winface2 = 0;
  int32_t titlecol = 0;
  int32_t curx = 0;
  int32_t cury = 0;
  int32_t tx1 = 0;
  int32_t ty1 = 0;
  int32_t tx2 = 0;   // first column past the text area
  int32_t ty2 = 0;   // first row past the text area
  int32_t opaque = 0;
  int32_t clearcol = 0;
};
extern gltextwinrec gltextwin;

// Dirty lines: 255 changed by drawing, 1 changed by an area copy, 0 as on the screen.
struct gldirtyrec {
  std::array<uint8_t, kMaxFrameLines> line{};
  int32_t refreshdepth = 0;       // nesting of the composite refresh
  int32_t throttleon = 0;         // 1 while the refresh throttle runs
  int32_t throttlecount = 0;      // ticks since the last acknowledged request, up to 200
  uint32_t refreshrate = 9;       // "screenrefreshrate=" of the start-up reader
  uint8_t* overlaysave = nullptr; // debug overlay save area, kept once allocated
  int32_t overlaysize = 0;        // bytes of overlaysave
};
extern gldirtyrec gldirty;

// What was last written to the DAC through gl_setpal: red, green, blue (6-bit), spare.
struct glpalshadowrec {
  std::array<std::array<uint8_t, 4>, kPalEntries> ent{};
  int32_t level0 = 0;      // colour-0 toggle level
  int32_t palnumber = 0;   // configured palette number
};
extern glpalshadowrec glpalshadow;

// Video state as the mode setters recorded it.
struct glvideorec {
  int32_t mode = 3;          // 3 text, 7 mono text, 19 BIOS 320x200, 64 grey pseudo-mode, >= 256 VESA
  int32_t cfgmode = 0x101;   // "defaultgfxmode=" of the start-up reader
  int32_t page = 0;          // 0 video memory at 0xA0000, 6 text memory at 0xB8000
  uint8_t bank = 255;        // last VESA window position (255 none yet)
  uint8_t vsyncwait = 1;     // 1: page copies wait for the retrace
};
extern glvideorec glvideo;

// Resets all five graphics records to their start values.
void gl_reset();

// Sets a BIOS video mode (INT 10h, AX = mode) and records it.
// Result: the status of the real-mode call, 0 on success (callers ignore it).
int gl_setmode(int mode);
// The same BIOS call without recording the mode.
int gl_setmode_raw(int mode);
// Sets a VESA mode (INT 10h, AX = 0x4F02, BX = mode) and records it.
void gl_setvesamode(int mode);
// The mode recorded by the mode setters.
int gl_getmode();

constexpr uint32_t kPutscreenBytes = 65536;  // one video window of 64 KB
// Copies 65536 bytes from src to video memory at 0xA0000; src holds that many.
void gl_putscreen(const uint8_t* src);

// Palette (DAC through ports 0x3C8/0x3C9; gl_setpal keeps the shadow).
void gl_setpal(unsigned index, unsigned r, unsigned g, unsigned b);
void gl_setdac(unsigned index, unsigned r, unsigned g, unsigned b);
void gl_setpal_ramps();
void gl_setpal_grey();
void gl_setpal_blue();
void gl_setpal_green();
void gl_setpal_red();
// Ramps to white: the colour's ramp up to entry 127, then toward white.
void gl_setpal_bluewhite();
void gl_setpal_greenwhite();
void gl_setpal_redwhite();
void gl_getdac(uint8_t* rgb768);

// Dirty lines. gl_markdirty: lines from..to-1 := 255; result: the larger of from and to.
int gl_markdirty(int from, int to);
// Lines 0..height-1 := 255; result: height.
int gl_dirtyall();
// Age every line once ((entry >> 1) & 1); result: height. The two names are one operation.
int gl_agedirty();
int gl_agerows();

// Text colours of the graphics console. gl_settextcolor: in text mode 3 the DOS
// console colour, else textfg; result c. gl_settextfg (converter build): textfg in
// every mode; result c. gl_settextback: textbg; result c.
int gl_settextcolor(int c);
int gl_settextfg(int c);
int gl_settextback(int c);

// Filled rectangle, both corners included. Marks the lines (255) at 8 bpp only when
// markdirty is nonzero, at 32 bpp always. Pixels outside the frame are not drawn.
void gl_fillrect(int x1, int y1, int x2, int y2, int c, int markdirty);

// Screen output and profiles that later work fills in (least bodies for now).
void gl_refresh();
void gl_refresh_simple();
int gl_mode640x480();
