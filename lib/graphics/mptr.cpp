// Software mouse pointer: its state record (the pointer is not drawn yet).
#include "qobos/mptr.h"

mptrstaterec mptrstate;

void mptr_reset() { mptrstate = {}; }
void mptr_install() {}
void mptr_keyon() {}
void mptr_hide() {}
void mptr_show() {}
