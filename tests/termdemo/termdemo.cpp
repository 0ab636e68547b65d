// termdemo: draws two frames and a prompt, waits for keys and reports each one; other
// first arguments show standard output, held keys, the mouse, a graphics mode or
// what stays on the terminal at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"
#include "qobos.h"

const appinfo qob_appinfo = {"termdemo", 1.0, "QOBOS", "Draws frames and answers keys.",
                             "termdemo [a] [b] [keys]", 2, "novidra,", kBuildStandard};

// Printed lines around a key wait, a started program and the exit.
static int demo_print() {
  std::printf("printed before the key wait\n");
  std::fflush(stdout);
  con_getkey();
  std::printf("printed before the program\n");
  std::fflush(stdout);
  dos_system("true");
  std::printf("printed before the exit\n");
  return 0;
}

// What the timer ticks saw of each key: ticks with it down, and the modifiers
// down with it then (1 left Shift, 2 right Shift, 4 Ctrl, 8 Alt).
static int demo_ticks[128];
static int demo_mods[128];

static void demo_task() {
  int mods = (keystate[0x2A] ? 1 : 0) | (keystate[0x36] ? 2 : 0) | (keystate[0x1D] ? 4 : 0) |
             (keystate[0x38] ? 8 : 0);
  for (int k = 1; k < 128; k++) {
    if (keystate[k] == 0) continue;
    demo_ticks[k]++;
    demo_mods[k] |= mods;
  }
}

// Each key as the hot-key task sees it, once it is up again; ESC ends.
static int demo_hold() {
  tm_addtask(demo_task);
  con_print("hold: press keys, ESC ends\n");
  for (;;) {
    int c = kb_popscan();
    if (c < 0) {
      pc_idle();
      continue;
    }
    if (c == 0x01) break;
    while (keystate[c] != 0) pc_idle();
    con_printf("key %02x %s with %x\n", c, demo_ticks[c] > 0 ? "ticked" : "missed", demo_mods[c]);
    demo_ticks[c] = demo_mods[c] = 0;
  }
  return 0;
}

// The mouse driver's position and buttons after every packet; ESC ends.
static int demo_mouse() {
  con_print("mouse: move it, ESC ends\n");
  for (;;) {
    int c = kb_popscan();
    if (c == 0x01) break;
    if (qobmouse.event != 0 && qobmouse.index == 0) {
      qobmouse.event = 0;
      con_printf("mouse %d %d %d %d\n", static_cast<int>(qobmouse.x), static_cast<int>(qobmouse.y),
                 qobmouse.left, qobmouse.right);
    }
    pc_idle();
  }
  return 0;
}

// Text printed in a graphics mode, then a key wait.
static int demo_gfx() {
  gl_setmode(0x13);
  con_print("printed in mode 13h\n");
  con_print("and a second line\n");
  con_getkey();
  return 0;
}

// A report in a frame, a key wait, then the text mode set again (which
// clears the screen) and one way out: return, exit, the abnormal end of a
// program, or a crash while the report shows.
static int demo_keep(const char* how) {
  twin_frame(4, 2, 60, 7, 0, "", 1);
  con_window(5, 3, 58, 5);
  con_print("the report of the run\n");
  con_print("its last line");
  con_window(0, 0, 79, 24);
  con_gotoxy(0, 10);
  if (std::strcmp(how, "abort") == 0) {
    con_getkey();
    std::abort();
  }
  con_presskey();
  if (std::strcmp(how, "terminate") == 0) qobapp_terminate();
  gl_setmode(3);
  if (std::strcmp(how, "exit") == 0) std::exit(3);
  return 0;
}

// Lines longer than the terminal printed in a graphics mode, then a key wait.
static int demo_long() {
  gl_setmode(0x13);
  std::printf("a printed line %s its end\n", std::string(100, '=').c_str());
  std::fflush(stdout);
  con_print("a second line\n");
  con_getkey();
  return 0;
}

// After a key, computes for ever without calling the platform: only a signal ends it.
// A temporary file is open meanwhile, which the end must remove.
static int demo_busy() {
  char tmp[256];
  if (!dos_tmpfile("busy.out", tmp, sizeof tmp)) return 1;
  con_print("busy after a key\n");
  con_getkey();
  volatile unsigned long spins = 0;
  for (;;) spins = spins + 1;
}

// Reads keys until Enter or ESC (at most the number given as the third argument).
int qob_appmain(int argc, char** argv) {
  if (std::strcmp(argv[1], "print") == 0) return demo_print();
  if (std::strcmp(argv[1], "hold") == 0) return demo_hold();
  if (std::strcmp(argv[1], "mouse") == 0) return demo_mouse();
  if (std::strcmp(argv[1], "gfx") == 0) return demo_gfx();
  if (std::strcmp(argv[1], "busy") == 0) return demo_busy();
  if (std::strcmp(argv[1], "keep") == 0) return demo_keep(argc > 3 ? argv[3] : "");
  if (std::strcmp(argv[1], "long") == 0) return demo_long();
  int most = 8;
  if (argc > 3 && std::sscanf(argv[3], "%d", &most) != 1) most = 8;
  twin_frame(4, 1, 76, 4, 0, "", 1);
  con_window(4, 1, 74, 2);
  con_print("QOBOS terminal demo ** press keys, Enter or ESC ends **");
  twin_frame(4, 6, 76, 20, 3, "Keys", 1);
  con_window(4, 8, 74, 18);
  for (int i = 0; i < most; i++) {
    int k = con_getkey();
    char line[64];
    std::snprintf(line, sizeof line, "key %d\n", k);
    con_print(line);
    if (k == 13 || k == 27) break;
  }
  con_window(0, 0, 79, 24);
  con_gotoxy(0, 21);
  int last = con_presskey();
  char line[32];
  std::snprintf(line, sizeof line, "last %d\n", last);
  con_print(line);
  return 0;
}
