// The library's door to the host: starts and pumps the terminal and the window, which stay private to the platform.
#include <signal.h>

#include <cstdlib>

#include "host_term.h"
#include "host_window.h"
#include "platform.h"

// The window's events first, then the terminal's input, told whether the window's keys answer.
static void pc_host_pump(int why) {
  host_window_pump(why);
  host_term_pump(why, host_window_open() != 0);
}

void pc_host_start() {
  // A write past the file-size limit fails as on a full disk, with the
  // program's own message, instead of killing it half way through a file.
  signal(SIGXFSZ, SIG_IGN);
  host_term_start();
  // Standard output goes into the pipe by now: the window asks what it was.
  host_window_start(host_term_outtty());
  pc_set_input_pump(pc_host_pump);
}
int pc_host_headless() { return host_term_echo(); }
void pc_host_keywait() { host_term_keywait(); }
void pc_host_restore() { host_term_restore(); }
void pc_host_windowstop() { host_window_stop(); }

void pc_exit(int status) {
  host_window_stop();
  std::exit(status);
}
