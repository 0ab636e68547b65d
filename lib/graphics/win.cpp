// Window redraw list (windows are not drawn yet; the list is only counted).
#include "qobos/win.h"

winlistrec winlist;

void win_reset() { winlist = {}; }

void win_resetcount() { winlist.count = 0; }

int win_opendefault(const char*) { return 0; }

void win_box3d(int, int, int, int, int) {}
void win_startbar_draw() {}
void win_startbar_restore() {}
