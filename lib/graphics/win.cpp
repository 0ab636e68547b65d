// Window redraw list: the windows are counted, not drawn.
#include "qobos/win.h"

winlistrec winlist;

void win_reset() { winlist = {}; }

void win_resetcount() { winlist.count = 0; }

int win_opendefault(const char*) { return 0; }

void win_box3d(int, int, int, int, int) {}
void win_startbar_draw() {}
void win_startbar_restore() {}
