// Input shared by the terminal and the window: serial-mouse packets and the end question.
#include "host_input.h"

#include <signal.h>
#include <unistd.h>

#include "pc_internal.h"
#include "platform.h"

// And the program this long to end after an end signal: then it ends anyway.
constexpr unsigned kEndBoundS = 5;

// The signal that asked the program to end (SIGINT, SIGTERM, SIGHUP), or 0.
static volatile sig_atomic_t hi_endsig = 0;
static void (*hi_quickrestore)() = nullptr;

void host_input_mousepackets(int com, int dx, int dy, bool left, bool right) {
  do {
    int px = dx > 127 ? 127 : dx < -128 ? -128 : dx;
    int py = dy > 127 ? 127 : dy < -128 ? -128 : dy;
    dx -= px;
    dy -= py;
    uint8_t ux = static_cast<uint8_t>(px), uy = static_cast<uint8_t>(py);
    pc_serial_push(com, static_cast<uint8_t>(0x40 | (left ? 0x20 : 0) | (right ? 0x10 : 0) |
                                             ((uy >> 6) << 2) | (ux >> 6)));
    pc_serial_push(com, static_cast<uint8_t>(ux & 0x3F));
    pc_serial_push(com, static_cast<uint8_t>(uy & 0x3F));
  } while (dx != 0 || dy != 0);
}

void host_input_endask(int sig) {
  if (hi_endsig != 0) {
    if (hi_quickrestore) hi_quickrestore();
    dos_tmpfiles_remove();
    _exit(128 + sig);
  }
  hi_endsig = sig;
  alarm(kEndBoundS);
}

int host_input_endsig() { return hi_endsig; }
void host_input_onend(void (*quickrestore)()) { hi_quickrestore = quickrestore; }
