// Runtime utilities: byte operations, the addresses of three driver globals, the fatal end.
#include <cstdio>
#include <cstdlib>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qobapp.h"
#include "qobos/qobsnd.h"

int qobapp_mkword(int a, int b) { return (a & 0xFF) | ((b & 0xFF) << 8); }
int qobapp_lobyte(int a) { return a & 0xFF; }
int qobapp_hibyte(int a) { return (a >> 8) & 0xFF; }

int qobapp_bitlength(int a) {
  int n = 0;
  for (uint32_t v = static_cast<uint32_t>(a); v; v >>= 1) n++;
  return n;
}

int32_t* qobapp_kbflag_ptr() { return &qobkeyb.irqseen; }
dosbuf_rec* qobapp_sndbuf_ptr() { return &dosbuf; }
int32_t* qobapp_titlecolour_ptr() { return &gltextwin.titlecol; }

// Ends the program only from the 640 x 480 x 16 mode; in text mode 3 it only shows
// the text, and in any other mode the text goes to standard error alone.
void qobapp_fatal(const char* text) {
  if (!text) text = "";
  const int mode = glvideo.mode;
  if (mode != 3 && mode != 0x12) {
    fprintf(stderr, "%s\n", text);
    return;
  }
  if (mode == 0x12) {
    glvideo.mode = 3;
    cio_textmode(3);
  }
  cio_cprintf("%s\n\r", text);
  // Without a screen to show it, the reason goes where a pipeline sees it.
  if (pc_host_headless()) fprintf(stderr, "%s\n", text);
  if (mode == 0x12) pc_exit(-1);
}

const char* qobapp_fmtnull(const char* text) {
  static char out[256];
  snprintf(out, sizeof out, "%s", text ? text : "");
  return out;
}
