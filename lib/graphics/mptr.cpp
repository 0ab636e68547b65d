// Software mouse pointer: its state record; the pointer calls draw nothing.
#include "qobos/mptr.h"

mptrstaterec mptrstate;

void mptr_reset() { mptrstate = {}; }

void mptr_startvalues() {
  mptrstate.keypad = 255;
  mptrstate.lock = 0;
}

void mptr_install() {}
void mptr_keyon() {}
void mptr_hide() {}
void mptr_show() {}
void mptr_off() {}
void mptr_arrow() { mptrstate.shape = 0; }
void mptr_busy() { mptrstate.shape = 1; }
void mptr_draw(int, int) {}
