// Tracked file handles: the qobstdio table behind qtfopen and qtfclose, and its report.
#include "qobos/qfile.h"

#include <cinttypes>

#include "platform.h"
#include "qobos/con.h"  // up: the handle report waits for keys
#include "qobos/qobsys.h"

qobstdio_rec qobstdio;

void qobstdio_reset() {
  // Streams still open stay the caller's; the table only forgets them.
  qobstdio = {};
}

void qobstdio_startvalues() {
  qobstdio.files = 0;
  qobstdio.handles = 0;
}

FILE* qtftrack(FILE* f) {
  if (!f) return nullptr;
  qobstdio.slot[qobstdio.handles] = f;
  qobstdio.handles++;
  qobstdio.files++;
  return f;
}

FILE* qtfopen_own(const char* path, const char* mode) {
  return qobstdio.handles >= kMaxTracked ? nullptr : qtftrack(dos_fopen_own(path, mode));
}

FILE* qtfopen(const char* path, const char* mode) {
  return qobstdio.handles >= kMaxTracked ? nullptr : qtftrack(dos_fopen(path, mode));
}

bool qtfroom() { return qobstdio.handles < kMaxTracked; }

bool qtfcharge() {
  if (qobstdio.handles >= kMaxTracked) return false;
  qobstdio.slot[qobstdio.handles++] = nullptr;
  return true;
}

void qtfrelease(FILE* f) {
  for (int i = 0; i < qobstdio.handles; i++) {
    if (qobstdio.slot[i] == f) {
      qobstdio.slot[i] = nullptr;
      break;
    }
  }
  qobstdio.files--;
}

int qtfclose(FILE* f) {
  qtfrelease(f);
  if (f) fclose(f);
  return 0;
}

// A stream reference as a number that tells streams apart; 0 for a closed slot.
static unsigned slot_number(const FILE* f) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(f) & 0xFFFFFFFFu);
}

static void report_standard() {
  char line[160];
  qobsys_print("QOBSTDIO debug report\n");
  qobsys_print("---------------------\n");
  snprintf(line, sizeof line, "%u files open.\n", static_cast<unsigned>(qobstdio.files));
  qobsys_print(line);
  snprintf(line, sizeof line, "%u handles reserved.\n", static_cast<unsigned>(qobstdio.handles));
  qobsys_print(line);
  qobsys_print("Press 's' to show handles or anykey ...\n");
  if (con_getkey() != 's') {
    qobsys_print("Okay.\n");
    return;
  }
  qobsys_print("Displaying list of all handles(This may take few seconds)\n");
  for (int i = 0; i < qobstdio.handles; i++) {
    snprintf(line, sizeof line, "#%u: offset 0x%1.8x \"%s\"\n", static_cast<unsigned>(i),
             slot_number(qobstdio.slot[i]), "Untitled");
    qobsys_print(line);
  }
}

static void report_paged() {
  cio_cprintf("QOBSTDIO debug report\n\r");
  cio_cprintf("---------------------\n\r");
  cio_cprintf("%u files open.\n\r", static_cast<unsigned>(qobstdio.files));
  cio_cprintf("%u handles reserved.\n\r", static_cast<unsigned>(qobstdio.handles));
  cio_cprintf("Press 's' to show handles or anykey ...\n\r");
  if (con_getkey() != 's') {
    cio_cprintf("Okay.\n\r");
    return;
  }
  cio_cprintf("Displaying list of all handles(This may take few seconds)\n\r");
  for (int i = 0; i < qobstdio.handles; i++) {
    cio_cprintf("#%u: offset 0x%1.8x\n\r", static_cast<unsigned>(i), slot_number(qobstdio.slot[i]));
    if ((i + 1) % 24 == 0 && con_presskey() == 27) break;
  }
}

void qobstdio_report() {
  if (qob_converter())
    report_paged();
  else
    report_standard();
}
