// System record and flags: the one state every layer above the platform reads; the doors up.
#include "qobos/qobsys.h"

#include <cstdarg>

qobsys_rec qobsys;
sysflags_rec sysflags;
qobdoor_rec qobdoor;

int qobsys_print(const char* text) { return qobdoor.print ? qobdoor.print(text) : 0; }

int qobsys_vprintf(int (*print)(const char* text), const char* fmt, va_list ap) {
  char line[kPrintLine];
  vsnprintf(line, sizeof line, fmt, ap);
  return print(line);
}

int qobsys_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = qobsys_vprintf(qobsys_print, fmt, ap);
  va_end(ap);
  return r;
}
