// Drive map: the table of named drives and the mapping of name:rest paths.
#include "qobos/drv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

drvtab_rec drvtab;

void drv_reset() {
  drv_free(&drvtab);
  drvtab = {};
}

// Marks the map loaded and leaves it empty: every path maps to itself.
drvtab_rec* drv_load(drvtab_rec* t) {
  if (!t) return t;
  t->loaded = 1;
  t->count = -1;
  return t;
}

int drv_free(drvtab_rec* t) {
  if (!t || !t->loaded) return -1;
  for (int i = 0; i < kMaxDrives; i++) {
    free(t->name[i]);
    free(t->value[i]);
    t->name[i] = nullptr;
    t->value[i] = nullptr;
  }
  t->loaded = 0;
  return 0;
}

// A path that does not fit is never cut (a cut path may name another file):
// out is then empty, so the call that uses it fails.
static int copy_unchanged(const char* in, char* out) {
  if (strlen(in) >= static_cast<size_t>(kDrvPathSize))
    out[0] = 0;
  else
    snprintf(out, kDrvPathSize, "%s", in);
  return 0;
}

int drv_mappath(const char* in, char* out) {
  if (!out) return 0;
  if (!in) {
    out[0] = 0;
    return 0;
  }
  const char* colon = strchr(in, ':');
  // One-letter DOS drives (c:) are never mapped.
  if (!colon || colon - in < 2) return copy_unchanged(in, out);
  size_t namelen = static_cast<size_t>(colon - in);
  int n = drvtab.count < kMaxDrives ? drvtab.count : kMaxDrives;
  for (int i = 0; i < n; i++) {
    const char* name = drvtab.name[i];
    const char* value = drvtab.value[i];
    if (!name || !value || strlen(name) != namelen || strncmp(name, in, namelen) != 0) continue;
    if (value[0] == '"') {
      snprintf(out, kDrvPathSize, "%s", value);
      return 2;
    }
    int len = snprintf(out, kDrvPathSize, "%s%s", value, colon + 1);
    if (len < 0 || len >= kDrvPathSize) {
      out[0] = 0;
      return 0;
    }
    return 1;
  }
  return copy_unchanged(in, out);
}

int drv_chdir(const char* path) {
  if (!path) return -1;
  char mapped[kDrvPathSize];
  drv_mappath(path, mapped);
  return dos_chdir(mapped);
}
