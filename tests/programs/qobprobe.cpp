// A program on the library whose entry function shows what it received.
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos.h"

#ifdef QOBPROBE_CONVERTER
const appinfo qob_appinfo = {"qobprobe converter", 1.0, "The Probe Team", "(undefined)",
                             "(undefined)", 0, "novidra,", kBuildConverter};
#else
const appinfo qob_appinfo = {"qobprobe", 1.0, "The Probe Team", "Shows its arguments.",
                             "qobprobe [a] [b]", 2, "novidra,probe,", kBuildStandard};
#endif

static int qobprobe_main(int argc, char** argv) {
  printf("entry argc=%d\n", argc);
  for (int i = 0; i < argc; i++) printf("argv[%d]=%s\n", i, argv[i]);
  // "shutdown-first": the program ends the runtime itself; the later calls must do nothing.
  if (argc > 1 && strcmp(argv[1], "shutdown-first") == 0) qobapp_shutdown();
  if (argc > 1 && strcmp(argv[1], "status7") == 0) return 7;
  // "heartbeat PROGRAM ARGS...": found by probes while it starts another program.
  if (argc > 2 && strcmp(argv[1], "heartbeat") == 0) {
    inst_start();
    fflush(stdout);
    printf("started=%d\n", dos_spawn(argc - 2, argv + 2));
  }
  if (argc > 2 && strcmp(argv[1], "script") == 0) printf("script=%d\n", static_cast<int>(qsh_run(argv[2])));
  // "gets": one line from the keys, as the line input returns it.
  if (argc > 1 && strcmp(argv[1], "gets") == 0) printf("line=[%s]\n", dlg_gets());
  return 0;
}

int qob_appmain(int argc, char** argv) { return qobprobe_main(argc, argv); }
