// The abnormal end of a program: a system message, the message file's words, a key, exit.
#include <cstdlib>
#include <strings.h>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/hk.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobos/tok.h"

constexpr int kTermWord = 256;   // words of the message file: at most 255 characters each

void qobapp_terminate() {
  hkstate.shutdownmode = 1;
  dlg_box_sysmsg_reset();
  cio_cputs("QOBOS: Current program terminated\n\r");
  FILE* f = dos_fopen("c:/qobos.msb", "rb");
  if (f) {
    char w[kTermWord];
    while (tok_readpiece(f, w, sizeof w) >= 0) {
      cio_cprintf("%s", w);
      if (strcasecmp(w, "message:") == 0) tok_skipquoted(f);
    }
    fclose(f);
  }
  con_presskey();
  glvideo.mode = 3;
  cio_textmode(3);
  cio_textcolor(7);
  cio_textbackground(0);
  cio_window(1, 1, 80, 25);
  cio_clrscr();
  // The program did not finish its work: its exit status must say so.
  pc_exit(1);
}
