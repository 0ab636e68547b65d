// termdemo: draws two frames and a prompt, waits for keys and reports each one.
#include <cstdio>

#include "qobos.h"

const appinfo qob_appinfo = {"termdemo", 1.0, "QOBOS", "Draws frames and answers keys.",
                             "termdemo [a] [b] [keys]", 2, "novidra,", kBuildStandard};

// Reads keys until Enter or ESC (at most the number given as the third argument).
int qob_appmain(int argc, char** argv) {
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
