// Full windowing start and the copies out of the system image.
#include "qobos/vidra.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/clip.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/startcfg.h"
#include "qobos/tm.h"
#include "qobos/win.h"

// Brings up the windowing screen in one pass: frame buffer, video mode and palette, background,
// drive icons, first window, then the timer tasks for keypad, start bar and pointer. The steps
// share glsystem and gltextwin, so their order matters: the size must be known before anything is
// placed by it. copyarea_wbm supplies the artwork by copying rectangles from a 640-byte-wide image
// file into the frame at 8 or 32 bits.
vidrastaterec vidrastate;

// barsave is allocated with new[] by win_startbar_draw, which allocates it again when it finds
// null.
void vidra_reset() {
  delete[] vidrastate.barsave;
  vidrastate = {};
}

namespace {

// Screen size by the configured mode; other modes keep the size the frame had.
struct vmode {
  int mode, w, h;
};
constexpr vmode kVmodeTab[] = {
    {0x13, 320, 200},  {0x10F, 320, 200},  {0x100, 640, 400},  {0x101, 640, 480},  {0x112, 640, 480},
    {0x103, 800, 600}, {0x115, 800, 600},  {0x105, 1024, 768}, {0x117, 1024, 768}, {0x107, 1280, 1024},
    {0x120, 1600, 1200}, {0x131, 320, 240}, {0x141, 400, 300}, {0x144, 400, 300}, {0x151, 512, 384},
    {0x154, 512, 384},
};

// The hard-drive icon of the system image.
constexpr int kDriveIcon[4] = {560, 55, 593, 79};

void vidra_driveicons() {
  char image[kQPathSize];
  const char* path = qfinddata(startcfg.sysimage, kSysImage, image, sizeof image) == 0 ? image : startcfg.sysimage;
  int x = 0;
  char letter = 'c';
  vidrastate.drives = 0;
  // Drive 3 is c and 26 is z; the letter advances with the number even when a drive is skipped.
  for (int drive = 3; drive <= 26; drive++, letter++) {
    dos_diskfree df;
    // The product of the figures in 64 bits: a large disk would wrap in 32.
    uint64_t bytes = 0;
    if (dos_getdfree(drive, &df) == 0)
      bytes = uint64_t(df.avail_clusters) * df.bytes_per_sector * df.sectors_per_cluster;
    // A failed query or no free space gives no icon and no gap: with just c and e present, the
    // icons stand at x 0 and 48.
    if (bytes == 0) continue;
    copyarea_wbm(path, kDriveIcon[0], kDriveIcon[1], kDriveIcon[2], kDriveIcon[3], x, glsystem.height - 80, 1);
    con_gotoxy_px(x + 12, glsystem.height - 48);
    con_printf("%c:", letter);
    x += 48;
    vidrastate.drives++;
  }
}

}  // namespace

int qob_vidraon() {
  cio_textmode(3);
  cio_cprintf("Now initializing QOBOS v%1.4f Vidra, please stand by...\n\r", qob_converter() ? 0.6204 : 0.6205);
  glsystem.depth = 0;
  mptr_busy();
  gltextwin.textfg = 255;
  con_gotoxy_px(8, 96);
  con_window_px(8, 96, 328, 296);
  // The buffer has a fixed number of pixels whatever the mode, with four bytes for each at 32
  // bits.
  glsystem.fbsize = kVidraFrame;
  const size_t bytes = size_t(kVidraFrame) * (glsystem.bpp == 32 ? 4 : 1);
  std::free(glsystem.fb);
  glsystem.fb = static_cast<uint8_t*>(std::malloc(bytes));
  if (glsystem.bpp == 32) {
    mptr_hide();
    // mptr_show does nothing while lock is nonzero, so later shows cannot bring the pointer up at
    // 32 bits.
    mptrstate.lock = 255;
  }
  clipstate.counter = 0;
  // Without a buffer the start still runs to its end, with a 0 by 0 frame and a return value of 0.
  if (!glsystem.fb) {
    gl_setmode(3);
    printf("Not enough memory to allocate video buffer.\n");
    printf("16M-32M RAM required.\n");
    con_presskey();
    glsystem.width = glsystem.height = 0;
  } else {
    std::memset(glsystem.fb, 0, bytes);
    glvideo.mode = glvideo.cfgmode;
    gl_setvesamode(glvideo.cfgmode);
    gl_setpal_ramps();
    for (const vmode& m : kVmodeTab)
      if (m.mode == glvideo.cfgmode) glsystem.width = m.w, glsystem.height = m.h;
    // A frame the buffer cannot hold is never drawn into.
    if (int64_t(glsystem.width) * glsystem.height > kVidraFrame) glsystem.width = glsystem.height = 0;
    // The background that comes with the programs, when the drive holds none.
    char bg[kQPathSize];
    const char* named = "d:\\qob\\pic\\rgb.raw";
    gl_loadrgbraw(qfinddata(named, "rgb.raw", bg, sizeof bg) == 0 ? bg : named, 640, 480);
    gl_markdirty(0, glsystem.height);
  }
  win_defcolors();
  qob_glsystemon();
  vidra_driveicons();
  con_defaults();
  win_blink_init();
  tm_addtask(gl_nulltask);
  mptr_keyon();
  char title[kWinTitleSize];
  snprintf(title, sizeof title, "Quick work board - %s", qobsys.info && qobsys.info->name ? qobsys.info->name : "(undefined)");
  win_draw(0, 0, 720, 256, title, 0);
  glsystem.guiactive = qob_converter() ? 255 : 1;
  clip_on();
  // win_startbar_task returns at once while baron is 0, so adding it shows no bar yet.
  vidrastate.baron = 0;
  tm_addtask(win_startbar_task);
  mptr_install();
  // Ends the busy shape chosen at the start.
  mptr_arrow();
  gl_request();
  qobmouse.x = glsystem.width / 2;
  qobmouse.y = glsystem.height / 2;
  // Set after win_draw, which leaves winface at defbg.
  gltextwin.winface2 = 47;
  gltextwin.winface = 47;
  gltextwin.titlecol = 19;
  return glsystem.height / 2;
}

// Both corners are inclusive: the drive icon, 560 to 593 by 55 to 79, copies 34 by 25 pixels.
// Outside converter mode nothing is copied.
void copyarea_wbm(const char* path, int x1, int y1, int x2, int y2, int dx, int dy, int transparent) {
  if (!qob_converter()) return;
  if (!glsystem.fb || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  FILE* f = path ? qtfopen(path, "rb") : nullptr;
  if (!f) {
    msb_erradd("copyarea_wbm: error occured while accessing image.\n");
    return;
  }
  for (int r = y1; r <= y2; r++) {
    // Each row from the start of the image: the rows are 640 bytes apart.
    if (r < 0 || fseek(f, 640L * r + x1, SEEK_SET) != 0) continue;
    const int Y = dy + (r - y1);
    for (int k = 0; k <= x2 - x1; k++) {
      int v = getc(f);
      // A short file ends the row here and leaves the remaining pixels as they were.
      if (v == EOF) break;
      const int X = dx + k;
      // The byte is read before this test, so a skipped pixel still moves the file on and the next
      // one stays in its column.
      if ((transparent == 1 && v == 0) || X < 0 || Y < 0 || X >= glsystem.width || Y >= glsystem.height) continue;
      size_t at = size_t(Y) * size_t(glsystem.width) + size_t(X);
      if (glsystem.bpp == 8) {
        glsystem.fb[at] = uint8_t(v);
      } else {
        const auto& e = glpalshadow.ent[size_t(v)];
        // Palette entries are stored in the reverse order of the frame's bytes; a level of 63
        // becomes 252. The fourth byte is left untouched.
        glsystem.fb[at * 4] = uint8_t(e[2] << 2);
        glsystem.fb[at * 4 + 1] = uint8_t(e[1] << 2);
        glsystem.fb[at * 4 + 2] = uint8_t(e[0] << 2);
      }
    }
    if (Y >= 0) gl_markdirty(Y, Y + 1);
  }
  qtfclose(f);
}
