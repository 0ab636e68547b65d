// Small runtime messages: the call log record and the "QOBOS: " line on standard output.
#include <cstdint>
#include <cstdio>

#include "qobos/msb.h"
#include "qobos/qobapp.h"

int qobapp_logcall(int (*fn)()) {
  char line[64];
  snprintf(line, sizeof line, "CALLING 0x%1.8lx\n",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(fn)));
  msb_write(line);
  return fn ? fn() : 0;
}

void qobapp_say(const char* text) {
  char line[256];
  snprintf(line, sizeof line, "QOBOS: %s", text ? text : "");
  printf("%s", line);
}

void qobapp_noop() {}
