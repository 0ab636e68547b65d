// The library's door to the host terminal: host_term stays private to the platform.
#include <signal.h>

#include <cstdlib>

#include "host_term.h"
#include "host_window.h"
#include "platform.h"

void pc_host_start() {
  // A write past the file-size limit fails as on a full disk, with the
  // program's own message, instead of killing it half way through a file.
  signal(SIGXFSZ, SIG_IGN);
  host_term_start();
}
int pc_host_headless() { return host_term_echo(); }
void pc_host_keywait() { host_term_keywait(); }
void pc_host_restore() { host_term_restore(); }
void pc_host_windowstop() { host_window_stop(); }

void pc_exit(int status) {
  host_window_stop();
  std::exit(status);
}
