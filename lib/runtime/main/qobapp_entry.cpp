// The program's main: every program supplies only qob_appinfo and qob_appmain.
#include "platform.h"
#include "qobos.h"

extern const appinfo qob_appinfo;
int qob_appmain(int argc, char** argv);

int main(int argc, char** argv) {
  // The terminal (or piped standard input) is attached before anything can wait for a key.
  pc_host_start();
  int status = qobapp_main(argc, argv, &qob_appinfo, qob_appmain);
  // The shutdown runs among the exit handlers, after those the graphics driver
  // registered while it ran: its window goes first.
  pc_host_windowstop();
  return status;
}
