// Windows, frames and 3D widgets: drawn once into the frame, kept in the window table.
#include "qobos/win.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/ms.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/startcfg.h"
#include "qobos/vidra.h"

// Paints windows and widgets straight into the frame and records each window's geometry and
// colours in wintab, indexed by window number. win_register adds a second record in winlist with
// the corners as requested and the title, which is what win_redraw draws from. win_select draws
// nothing: it loads a window's stored colours and text area into gltextwin, the state the console
// prints with. The table can be written to a file and read back, and the remaining functions build
// bevels and gradients from filled rectangles and lines.
wintabrec wintab;
winlistrec winlist;

// The titles are owned by winlist and must be freed before the assignment drops their pointers.
void win_reset() {
  for (char* t : winlist.title) delete[] t;
  winlist = {};
  wintab = {};
}

// Title buffers stay allocated, and win_register reuses them as the numbers are handed out again.
void win_resetcount() { winlist.count = 0; }

void win_defcolors() {
  gltextwin.winface2 = 7;
  gltextwin.winface = 7;
  gltextwin.titlecol = 19;
}

namespace {

// First index of wintab.a; the second is the window number, so a[kX1][n] is the left edge of
// window n.
enum { kX1, kY1, kX2, kY2, kCx1, kCy1, kCx2, kCy2, kFg = 10, kFace = 11, kTitleFg = 12, kTitleBar = 13,
       kTx = 18, kTy = 19, kTx2 = 20, kTy2 = 21 };

// Raises the drawing depth for the span of one widget.
struct depth_guard {
  depth_guard() { glsystem.depth++; }
  ~depth_guard() { glsystem.depth--; }
};

// Every row a widget drew, its bottom row included.
void mark(int y1, int y2) { gl_markdirty(y1, y2 + 1); }

void fill(int x1, int y1, int x2, int y2, int c) { gl_fillrect(x1, y1, x2, y2, c, 0); }

// Keeps the bottom 20 rows free: at height 480, any y2 from 460 up becomes 459. The top and left
// are held at 0 or more.
void clamp_draw(int* x1, int* y1, int* x2, int* y2) {
  if (*x1 < 0) *x1 = 0;
  if (*y1 < 0) *y1 = 0;
  if (*x2 >= glsystem.width) *x2 = glsystem.width - 1;
  if (*y2 >= glsystem.height - 20) *y2 = glsystem.height - 21;
}

// The title-bar icons: rectangles of the system image and where they go.
struct icon {
  int sx1, sy1, sx2, sy2;
};
// Inclusive source corners, in the order of the places in win_draw: the first goes to the left end
// of the title bar, the others leftwards from the right end.
constexpr icon kIcons[4] = {{318, 79, 330, 86}, {108, 59, 115, 66}, {99, 59, 106, 66}, {117, 59, 125, 67}};

// The text area lies 8 pixels inside the left, right and bottom edges and 32 below the top, with
// the cursor at its top-left corner.
void set_textwindow(int x1, int y1, int x2, int y2) {
  gltextwin.curx = x1 + 8;
  gltextwin.cury = y1 + 32;
  gltextwin.tx1 = x1 + 8;
  gltextwin.ty1 = y1 + 32;
  gltextwin.tx2 = x2 - 8;
  gltextwin.ty2 = y2 - 8;
}

}  // namespace

// Draws window n and makes it current for printing. wintab receives the clamped corners, and the
// return value is the clamped bottom row, or -1 for a bad number.
int win_draw(int x1, int y1, int x2, int y2, const char* title, int n) {
  if (n < 0 || n >= kWinNumbers) return -1;
  depth_guard depth;
  gltextwin.textbg = 31;
  clamp_draw(&x1, &y1, &x2, &y2);
  win_panel3d(x1, y1, x2, y2);
  fill(x1 + 2, y1 + 2, x2 - 2, y1 + 18, gltextwin.titlecol);
  auto& a = wintab.a;
  a[kX1][n] = x1, a[kY1][n] = y1, a[kX2][n] = x2, a[kY2][n] = y2;
  a[kCx2][n] = x2 - 8, a[kCy2][n] = y2 - 8;
  a[kTitleFg][n] = 255, a[kTitleBar][n] = gltextwin.titlecol;
  a[kTx][n] = x1 + 8, a[kTy][n] = y1 + 6, a[kTx2][n] = x2 - 8, a[kTy2][n] = y2 - 8;
  gltextwin.tx2 = x2 - 8;
  gltextwin.ty2 = y2 - 8;
  gltextwin.textfg = 255;
  gltextwin.textbg = gltextwin.titlecol;
  con_gotoxy_px(x1 + 28, y1 + 6);
  // Set for the title alone and cleared before anything else is printed.
  conflags.decor = 1;
  con_print(title ? title : "");
  conflags.decor = 0;
  const int at[4][2] = {{x1 + 8, y1 + 6}, {x2 - 12, y1 + 6}, {x2 - 24, y1 + 6}, {x2 - 36, y1 + 6}};
  char image[kQPathSize];
  const char* path = qfinddata(startcfg.sysimage, kSysImage, image, sizeof image) == 0 ? image : startcfg.sysimage;
  for (int i = 0; i < 4; i++)
    copyarea_wbm(path, kIcons[i].sx1, kIcons[i].sy1, kIcons[i].sx2, kIcons[i].sy2, at[i][0], at[i][1], 0);
  // The window takes the default colours on every draw, replacing any stored for it before;
  // win_select restores these.
  a[kFg][n] = gltextwin.deffg, a[kFace][n] = gltextwin.defbg;
  a[kCx1][n] = x1 + 8, a[kCy1][n] = y1 + 32;
  gltextwin.textfg = gltextwin.deffg;
  gltextwin.winface = gltextwin.defbg;
  gltextwin.textbg = 31;
  // Needed after the title, because printing it moved the cursor into the title bar.
  set_textwindow(x1, y1, x2, y2);
  fill(x1 + 8, y1 + 32, x2 - 8, y2 - 8, 31);
  mark(y1, y2);
  return y2;
}

int win_select(int n) {
  if (n < 0 || n >= kWinNumbers) return -1;
  const auto& a = wintab.a;
  gltextwin.titlecol = a[kTitleBar][n];
  gltextwin.textfg = a[kFg][n];
  gltextwin.winface = gltextwin.winface2 = a[kFace][n];
  gltextwin.textbg = 31;
  set_textwindow(a[kX1][n], a[kY1][n], a[kX2][n], a[kY2][n]);
  return 0;
}

// The number is the same in winlist and wintab. A full list returns -1 and changes nothing.
int win_register(int x1, int y1, int x2, int y2, const char* title) {
  const int n = winlist.count;
  if (n < 0 || n >= kMaxWinList) return -1;
  win_draw(x1, y1, x2, y2, title, n);
  // The corners are kept as requested, not as clamped, so win_redraw clamps them against the
  // screen size of that moment.
  winlist.x1[n] = x1, winlist.y1[n] = y1, winlist.x2[n] = x2, winlist.y2[n] = y2;
  if (!winlist.title[n]) winlist.title[n] = new char[kWinTitleSize];
  snprintf(winlist.title[n], kWinTitleSize, "%s", title ? title : "");
  return winlist.count++;
}

int win_opendefault(const char* title) {
  // At 640 by 480 this asks for 32, 32 to 608, 448.
  return win_register(32, 32, glsystem.width - 32, glsystem.height - 32, title);
}

int win_redraw(int n) {
  if (n < 0 || n >= winlist.count || n >= kMaxWinList) return -1;
  // Restores the window's title colour first, since win_draw paints the bar with the current
  // titlecol, which may be another window's.
  win_select(n);
  return win_draw(winlist.x1[n], winlist.y1[n], winlist.x2[n], winlist.y2[n], winlist.title[n], n);
}

// The file holds the reserved word, then arrays 0 to 24, each 1024 little-endian words.
int win_savetable(const char* path) {
  qwhole w;
  FILE* f = qwhole_open(&w, path, kQWholeTracked);
  if (!f) return -1;
  static uint8_t buf[kWinTableBytes];
  memset(buf, 0, sizeof buf);
  auto put = [](uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(uint32_t(v) >> (8 * i));
  };
  put(buf, wintab.reserved);
  // The last array is left out. Array 1, window 2 lands at byte 4 + (1024 + 2) * 4 = 4108.
  for (int k = 0; k < kWinArrays - 1; k++)
    for (int n = 0; n < kWinNumbers; n++) put(buf + 4 + (k * kWinNumbers + n) * 4, wintab.a[k][n]);
  fwrite(buf, 1, sizeof buf, f);
  return qwhole_close(&w) == 0 ? 0 : -1;
}

// Returns -1 if the file cannot be read in full, 1 if a corner is out of range and 0 once loaded.
// wintab is written after every check has passed, so a refused file leaves it as it was.
int win_loadtable(const char* path) {
  FILE* f = qtfopen(path, "rb");
  if (!f) return -1;
  static uint8_t buf[kWinTableBytes];
  bool ok = fread(buf, 1, sizeof buf, f) == sizeof buf;
  qtfclose(f);
  if (!ok) return -1;  // a short file changes nothing
  auto get = [](const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  };
  // win_select moves every corner inwards by the client margins: refuse corners
  // that cannot move so without leaving the integer range.
  for (int n = 0; n < kWinNumbers; n++) {
    // Widened to 64 bits so the margin sums in the test cannot overflow themselves.
    auto corner = [&](int k) { return int64_t(get(buf + 4 + (k * kWinNumbers + n) * 4)); };
    if (corner(kX1) + 8 > INT32_MAX || corner(kY1) + 32 > INT32_MAX || corner(kX2) - 8 < INT32_MIN ||
        corner(kY2) - 8 < INT32_MIN)
      return 1;
  }
  wintab.reserved = get(buf);
  for (int k = 0; k < kWinArrays - 1; k++)
    for (int n = 0; n < kWinNumbers; n++) wintab.a[k][n] = get(buf + 4 + (k * kWinNumbers + n) * 4);
  return 0;
}

void win_errorbox(const char* message) {
  const int w = glsystem.width / 2, h = glsystem.height / 2;
  // Window 56 is shared with win_inputbox, and its entry is overwritten each time. The box stays
  // current afterwards, so a caller needs win_select to print in its own window again.
  win_draw(w - 150, h - 56, w + 150, h + 56, "error occured", 56);
  con_print(message ? message : "");
  ms_waitclick();
}

const char* win_inputbox(const char* prompt) {
  const int w = glsystem.width / 2, h = glsystem.height / 2;
  const bool conv = qob_converter();
  const int half = conv ? 150 : 200;
  if (!conv) textcursor.on = 1;
  win_draw(w - half, h - 32, w + half, h + 32, prompt ? prompt : "", 56);
  const char* line = conv ? dlg_gets_simple() : dlg_gets();
  if (conv) ms_waitclick();
  return line;
}

// ---------------------------------------------------------------- boxes and panels

void win_box3d_colors(int x1, int y1, int x2, int y2, int light, int face, int shadow) {
  // The face goes first and the edges over it. The light lines stop one pixel short, leaving the
  // top-right and bottom-left corners in shadow. No rows are marked dirty here.
  depth_guard depth;
  gl_fillrect_clip(x1, y1, x2, y2, face);
  gl_fillrect_clip(x2, y1, x2, y2, shadow);
  gl_fillrect_clip(x1, y2, x2, y2, shadow);
  gl_fillrect_clip(x1, y1, x2 - 1, y1, light);
  gl_fillrect_clip(x1, y1, x1, y2 - 1, light);
}

// The three shades sit at fixed steps above base: 64 gives light 127, face 111 and shadow 95.
void win_box3d(int x1, int y1, int x2, int y2, int base) {
  win_box3d_colors(x1, y1, x2, y2, base + 63, base + 47, base + 31);
}

void win_box3d_grey(int x1, int y1, int x2, int y2) { win_box3d(x1, y1, x2, y2, 0); }

// Clamps to the whole screen, without the 20 rows that clamp_draw keeps free.
int win_panel3d(int x1, int y1, int x2, int y2) {
  depth_guard depth;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > glsystem.width - 1) x2 = glsystem.width - 1;
  if (y2 > glsystem.height - 1) y2 = glsystem.height - 1;
  fill(x1, y1, x2, y2, 47);
  fill(x2, y1, x2, y2, 31);
  fill(x1, y2, x2, y2, 31);
  fill(x1, y1, x2 - 1, y1, 63);
  fill(x1, y1, x1, y2 - 1, 63);
  mark(y1, y2);
  return y2;
}

// The face comes from gltextwin and just the edges from base. The light lines end two pixels
// short, and the corners are not clamped here.
int win_panel3d_face(int x1, int y1, int x2, int y2, int base) {
  depth_guard depth;
  fill(x1, y1, x2, y2, gltextwin.winface);
  fill(x2, y1, x2, y2, base + 31);
  fill(x1, y2, x2, y2, base + 31);
  fill(x1, y1, x2 - 2, y1, base + 63);
  fill(x1, y1, x1, y2 - 2, base + 63);
  mark(y1, y2);
  return y2;
}

int win_frame3d(int x1, int y1, int x2, int y2, int base, int t) {
  depth_guard depth;
  // Each pass reaches one pixel further: with x2 = 16 and t = 3 the right edge ends at 14, 15,
  // then 16.
  const int X0 = x2 + 1 - t, Y0 = y2 + 1 - t;
  for (int i = 0; i < t; i++) {
    const int X = X0 + i, Y = Y0 + i;
    fill(x1, y1, X, Y, gltextwin.winface);
    fill(X0, y1, X, Y, base + 31);
    fill(x1, Y0, X, Y, base + 31);
    fill(x1, y1, X - 2, y1 + i, base + 63);
    fill(x1, y1, x1 + i, Y - 2, base + 63);
  }
  mark(y1, y2);
  return y2;
}

// The corners are inclusive, so the button covers 17 by 17 pixels.
int win_button16(int x, int y, int base) { return win_frame3d(x, y, x + 16, y + 16, base, 3); }

static int win_gradframe(int x1, int y1, int x2, int y2, bool up) {
  depth_guard depth;
  clamp_draw(&x1, &y1, &x2, &y2);
  // Sixteen nested outlines, 4 shades apart: up runs from 192 outside to 252 inside, down the
  // other way. The fill below uses the innermost shade, so no seam shows.
  for (int i = 0; i < 16; i++) gl_rect(x1 + i, y1 + i, x2 - i, y2 - i, 192 + 4 * (up ? i : 15 - i));
  fill(x1 + 15, y1 + 15, x2 - 15, y2 - 15, up ? 252 : 192);
  mark(y1, y2);
  return y2;
}

int win_gradframe_up(int x1, int y1, int x2, int y2) { return win_gradframe(x1, y1, x2, y2, true); }

int win_gradframe_down(int x1, int y1, int x2, int y2) { return win_gradframe(x1, y1, x2, y2, false); }

int win_gradbox(int x1, int y1, int x2, int y2) {
  depth_guard depth;
  // Clamped here as well, so that the blended band lines up with the frame, which clamps its own
  // copies.
  clamp_draw(&x1, &y1, &x2, &y2);
  win_gradframe_up(x1, y1, x2, y2);
  gl_blendrect(x1 + 16, y1 + 16, x2 - 16, y1 + 32, 240, 0);
  mark(y1, y2);
  return y2;
}

// The 640-pixel lines go straight into the frame taken as 640 wide, which stays
// inside any 8-bit frame at least that wide.
static void outline640(int x1, int y1, int x2, int y2, int c) {
  if (!glsystem.fb || glsystem.bpp != 8 || glsystem.width < 640) return;
  // A row beyond the frame is drawn on the nearest edge row. Columns are passed on unchanged.
  auto row = [](int y) { return y < 0 ? 0 : y >= glsystem.height ? glsystem.height - 1 : y; };
  y1 = row(y1), y2 = row(y2);
  gl_line640(glsystem.fb, x1, y1, x2, y1, c);
  gl_line640(glsystem.fb, x1, y2, x2, y2, c);
  gl_line640(glsystem.fb, x1, y1, x1, y2, c);
  gl_line640(glsystem.fb, x2, y1, x2, y2, c);
}

void win_bevel640(int x1, int y1, int x2, int y2) {
  depth_guard depth;
  const int colours[5] = {15, 14, 7, 8, 0};
  for (int i = 0; i < 5; i++) outline640(x1 + i, y1 + i, x2 - i, y2 - i, colours[i]);
}

uint32_t win_shr4(int, int, uint32_t v) { return v >> 4; }

// Type 1 is a plain outline, type 2 a gradient with two bevels; other types draw nothing. The
// gradient leaves out row y2 and column x2.
void win_panel640(int x1, int y1, int x2, int y2, int type) {
  depth_guard depth;
  if (type == 1) {
    outline640(x1, y1, x2, y2, 7);
  } else if (type == 2) {
    if (!glsystem.fb || glsystem.bpp != 8) return;
    float s = 0.0f;
    // For a panel 64 rows high s falls by 4 a row. Row 0 gives shade 32; row 1 gives -4, whose
    // shifted low byte 255 plus 32 wraps to 31; row 63 ends at 16. The division cannot meet zero,
    // as the loop runs only when y1 is below y2.
    for (int i = y1; i < y2; i++) {
      for (int k = x1; k < x2; k++) {
        if (i < 0 || k < 0 || i >= glsystem.height || k >= glsystem.width) continue;
        // The falling value goes negative: through a signed integer, as the shades wrap.
        uint32_t v = uint32_t(int32_t(s));
        glsystem.fb[size_t(i) * size_t(glsystem.width) + size_t(k)] = uint8_t(win_shr4(0, 0, v) + 32);
      }
      s += 256.0f / float(y1 - y2);
    }
    win_bevel640(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    // A second bevel over the top 31 rows sets off a heading band.
    win_bevel640(x1 + 1, y1 + 1, x2 - 1, y1 + 31);
  }
}

int win_panel640_grad(int x1, int y1, int x2, int y2) {
  win_panel640(x1, y1, x2, y2, 2);
  return 0;
}
