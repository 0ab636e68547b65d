// Software mouse pointer (not drawn yet: the frame has no pointer).
#include "qobos/mptr.h"

void mptr_install() {}
void mptr_keyon() {}
void mptr_hide() {}
void mptr_show() {}
