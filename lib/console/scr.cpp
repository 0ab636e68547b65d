// Text screen save and restore, the text screen in the graphics console, virtual consoles.
#include "qobos/scr.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/qfile.h"
#include "qobos/twin.h"

vcontab_rec vcontab;

void scr_reset() {
  for (uint8_t* b : vcontab.buf) delete[] b;
  vcontab = {};
}

void scr_get(uint8_t* buf) { dpmi_copyfrom(buf, kScrText, kScrBytes); }

void scr_put(const uint8_t* buf) { dpmi_copyto(kScrText, buf, kScrBytes); }

static void scr_name(int n, char* out, size_t size) { snprintf(out, size, "screen%x.swp", unsigned(n)); }

int scr_save(int n) {
  char name[32];
  scr_name(n, name, sizeof name);
  uint8_t text[kScrBytes];
  scr_get(text);
  // A whole file beside its name, so a link there is replaced, never written through.
  qwhole w;
  FILE* f = qwhole_open(&w, name, kQWholeTracked);
  if (!f) return 1;
  fprintf(f, "%d ", cio_wherex());
  fprintf(f, "%d ", cio_wherey());
  fwrite(text, 1, kScrBytes, f);
  return qwhole_close(&w) == 0 ? 0 : 1;
}

int scr_load(int n) {
  char name[32];
  scr_name(n, name, sizeof name);
  FILE* f = qtfopen_own(name, "rb");  // the library's own file: never read through a link
  if (!f) return 1;
  int x = 0, y = 0;
  uint8_t text[kScrBytes];
  // The whole file is read before anything changes, so a short one changes nothing.
  bool ok = fscanf(f, "%d", &x) == 1 && fscanf(f, "%d", &y) == 1 && getc(f) == ' ' &&
            fread(text, 1, kScrBytes, f) == size_t(kScrBytes);
  qtfclose(f);
  if (!ok) return 1;
  twin_select(n);
  cio_gotoxy(x, y);
  scr_put(text);
  return 0;
}

// The standard 16 text colours, 8 bits a component.
static const uint8_t kTextRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xA8}, {0x00, 0xA8, 0x00}, {0x00, 0xA8, 0xA8},
    {0xA8, 0x00, 0x00}, {0xA8, 0x00, 0xA8}, {0xA8, 0x54, 0x00}, {0xA8, 0xA8, 0xA8},
    {0x54, 0x54, 0x54}, {0x54, 0x54, 0xFC}, {0x54, 0xFC, 0x54}, {0x54, 0xFC, 0xFC},
    {0xFC, 0x54, 0x54}, {0xFC, 0x54, 0xFC}, {0xFC, 0xFC, 0x54}, {0xFC, 0xFC, 0xFC},
};

// A text colour as the graphics console draws it: a grey of the ramp at 8 bits, else RGB.
static int scr_colour(int index) {
  const uint8_t* c = kTextRgb[index & 15];
  if (glsystem.bpp == 8) return 64 + (c[0] + c[1] + c[2]) / 12;
  return c[0] * 65536 + c[1] * 256 + c[2];
}

void con_showtextscreen() {
  uint8_t cells[4000];
  dpmi_copyfrom(cells, kScrText, sizeof cells);
  for (int r = 0; r < 25; r++) {
    con_gotoxy_px(gltextwin.tx1, gltextwin.ty1 + 8 * r);
    for (int c = 0; c < 80; c++) {
      uint8_t ch = cells[(r * 80 + c) * 2], attr = cells[(r * 80 + c) * 2 + 1];
      gl_settextcolor(scr_colour(attr & 15));
      gl_settextback(scr_colour(attr >> 4));
      char text[2] = {char(ch), 0};
      con_print(text);
    }
  }
}

void vcon_init() {
  // Slots set up again give back their old buffers first.
  for (int i = 0; i < kVconSlots; i++) {
    delete[] vcontab.buf[i];
    vcontab.buf[i] = new uint8_t[80 * 25 * 2]();
    vcontab.cols[i] = 80;
    vcontab.rows[i] = 25;
    vcontab.cellw[i] = 8;
    vcontab.cellh[i] = 16;
    vcontab.used[i] = 1;
    vcontab.f1[i] = vcontab.f2[i] = vcontab.f3[i] = vcontab.f4[i] = 0;
    vcontab.mode[i] = 3;
  }
  vcontab.current = 0;
}

int vcon_free(int slot) {
  if (slot < 0 || slot >= kVconSlots) return -1;
  vcontab.used[slot] = 0;
  return 0;
}
