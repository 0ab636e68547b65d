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

// Reads one blank-separated word; a longer word comes in several pieces. 0 at end of file.
static int term_word(FILE* f, char* w) {
  int c;
  do c = fgetc(f);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
  if (c == EOF) return 0;
  int n = 0;
  while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
    w[n++] = static_cast<char>(c);
    if (n == kTermWord - 1) break;
    c = fgetc(f);
  }
  w[n] = 0;
  return 1;
}

void qobapp_terminate() {
  hkstate.shutdownmode = 1;
  dlg_box_sysmsg_reset();
  cio_cputs("QOBOS: Current program terminated\n\r");
  FILE* f = dos_fopen("c:/qobos.msb", "rb");
  if (f) {
    char w[kTermWord];
    while (term_word(f, w)) {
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
  exit(1);
}
