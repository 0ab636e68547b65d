// Console setters: window, cursor, colours, clear, refresh and the console starts.
#include "platform.h"
#include "qobos/clip.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/qobapp.h"  // up: the 320 x 200 start reads the configuration again
#include "qobos/vidra.h"

// Tested afresh by each setter that asks, so one call lands in the cio library or in gltextwin
// depending on the mode at that moment; nothing is copied between the two.
static bool textmode() { return glvideo.mode == 3; }

void con_window(int x1, int y1, int x2, int y2) {
  if (textmode()) {
    // Callers count cells from 0 and cio from 1, with the far corner inside the window: 0, 0, 79,
    // 24 becomes 1, 1, 80, 25.
    cio_window(x1 + 1, y1 + 1, x2 + 1, y2 + 1);
  } else {
    // Here the far corner lies outside the text area, because glyphs wrap at tx2 - 8: x2 = 40
    // gives tx2 = 320, and the last column is 39.
    con_window_px(8 * x1, 8 * y1, 8 * x2, 8 * y2);
  }
}

// The cursor stays at its old pixel position, so a caller that prints next has to place it, as
// dlg_glistmenu does with con_gotoxy.
void con_window_px(int left, int top, int right, int bottom) {
  gltextwin.tx1 = left;
  gltextwin.ty1 = top;
  gltextwin.tx2 = right;
  gltextwin.ty2 = bottom;
}

void con_gotoxy(int column, int row) {
  if (textmode()) {
    cio_gotoxy(column + 1, row + 1);
  } else if (qob_converter()) {
    // The converter counts from the frame's corner, not the window's: with tx1 = 8, column 2 is
    // pixel 16 here and 24 in the branch below.
    gltextwin.curx = 8 * column;
    gltextwin.cury = 8 * row;
  } else {
    gltextwin.curx = gltextwin.tx1 + 8 * column;
    gltextwin.cury = gltextwin.ty1 + 8 * row;
  }
}

int con_wherex() {
  if (textmode()) return cio_wherex() - 1;
  // A cursor between cells reports the cell it started in: 23 pixels past tx1 gives column 2.
  return (gltextwin.curx - gltextwin.tx1) / 8;
}

int con_wherey() {
  if (textmode()) return cio_wherey() - 1;
  return (gltextwin.cury - gltextwin.ty1) / 8;
}

void con_home() {
  gltextwin.curx = gltextwin.tx1;
  gltextwin.cury = gltextwin.ty1;
}

void con_homecursor() { con_home(); }

void con_clrscr() {
  if (textmode()) {
    cio_clrscr();
  } else if (glsystem.guiactive != 0) {
    con_clearwin();
    con_gotoxy(0, 0);
  }
}

void con_cls() {
  if (!qob_converter()) {
    con_clrscr();
  } else if (textmode()) {
    // Setting mode 3 again takes the place of a clear; in a graphics mode the converter does
    // nothing.
    gl_setmode(3);
  }
}

// Both corners included, so the column tx2 and the row ty2 are filled too.
void con_clearwin() {
  // Filled with clearcol, whereas con_scroll blanks the new line with textbg.
  gl_fillrect(gltextwin.tx1, gltextwin.ty1, gltextwin.tx2, gltextwin.ty2, gltextwin.clearcol, 0);
}

void con_textcolor(int colour) {
  if (qob_converter()) {
    if (textmode()) {
      cio_textcolor(colour);
    } else {
      gl_settextfg(colour);
    }
    return;
  }
  gl_settextcolor(colour);
}

void con_textbackground(int colour) {
  if (textmode()) {
    cio_textbackground(colour);
  } else {
    gltextwin.textbg = colour;
  }
}

void con_cursor(int kind) {
  if (textmode()) {
    cio_setcursortype(kind);
  } else if (!qob_converter()) {
    // The graphics cursor keeps only on or off; its look comes from textcursor.shape, not from
    // kind.
    textcursor.on = kind != 0 ? 1 : 0;
  }
}

void con_refresh() {
  if (qob_converter()) {
    gl_refresh_simple();
  } else {
    gl_refresh();
  }
  gl_agerows();
}

// Under "(fas)" every poll answers a blank, so the wait would never see ESC: it ends.
void con_waitesc() {
  for (;;) {
    if (sysflags.fas != 0) return;
    if (qob_converter()) {
      gl_refresh_simple();
    } else {
      gl_refresh();
    }
    if (con_pollkey() == 27) return;
    pc_host_keywait();
  }
}

void con_defaults() {
  // Depends on the pixel depth, so glsystem must be set up first; con_gfx_on therefore calls this
  // after the mode start.
  gltextwin.deffg = glsystem.bpp == 8 ? 255 : 0xFFA010;
  gltextwin.winface2 = 7;
  gltextwin.winface = 7;
  gltextwin.titlecol = 0;
  gltextwin.textbg = 19;
  gltextwin.defbg = 19;
  gltextwin.textfg = 255;
}

void con_nop() {}

// The converters' graphics console: 640 x 480 x 8 with the ramp palette and the pointer.
void con_gfxconsole_on() {
  if (qob_converter()) {
    gl_mode640x480();
    gl_setpal_ramps();
    mptr_install();
    mptr_keyon();
    return;
  }
  gl_setpal_config();
  glsystem.guiactive = 1;
  mptr_install();
  mptr_keyon();
  textcursor.on = 1;
}

// The window, colours and clear still act on the graphics console: text mode comes last.
void con_textconsole() {
  gl_offhook();
  mptr_off();
  con_bioscursorhome(1);
  con_biospage(0);
  con_window(0, 0, 79, 24);
  con_textcolor(7);
  con_textbackground(0);
  con_clrscr();
  gl_setmode(3);
}

void con_cursors_off() {
  mptr_off();
  if (qob_converter()) {
    gl_setvesamode(3);
    return;
  }
  con_cursor(0);
}

void con_pointer_on() {
  mptr_install();
  mptr_show();
  mptr_keyon();
  qobmouse.x = 0;
  qobmouse.y = 0;
}

void con_gfxstart() {
  qobapp_readcfg();
  con_gfx_on();
  mptr_keyon();
}

void con_gfx_on() {
  gl_restart320();
  qob_glsystemon();
  con_defaults();
  clip_on();
}

void con_pointer_centre() {
  qobmouse.x = glsystem.width >> 1;
  qobmouse.y = glsystem.height >> 1;
}

void con_biospage(int page) {
  pc_regs r = {};
  r.eax = 0x0500u | (static_cast<uint32_t>(page) & 0xFF);
  dpmi_realint(0x10, &r);
}

void con_bioscursorhome(int page) {
  pc_regs r = {};
  r.eax = 0x0200;
  // The BIOS takes the page in BH, so page 1 gives 0x0100. This moves that page's own cursor and
  // does not change the page on display.
  r.ebx = (static_cast<uint32_t>(page) & 0xFF) << 8;
  r.edx = 0;
  dpmi_realint(0x10, &r);
}

void con_bios1129() {
  pc_regs r = {};
  r.eax = 0x1129;
  r.ebx = 0;
  dpmi_realint(0x10, &r);
}
