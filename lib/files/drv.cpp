// Drive map: the table of named drives and the mapping of name:rest paths.
#include "qobos/drv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/msb.h"

drvtab_rec drvtab;

void drv_reset() {
  drv_free(&drvtab);
  drvtab = {};
  dlllist.count = 0;
}

// Each variable of group "drives" is one drive; a group longer than the
// table keeps its first kMaxDrives drives, and the message file says so.
drvtab_rec* drv_load(drvtab_rec* t) {
  if (!t) return t;
  if (t->loaded) drv_free(t);
  *t = {};
  t->loaded = 1;
  int n = cfg_readsection("drives", t->name, kMaxDrives);
  t->count = n;
  if (n > kMaxDrives) {
    char line[kDrvPathSize];
    snprintf(line, sizeof line, "drv_load: %d drives in group drives, only the first %d are used.", n,
             kMaxDrives);
    msb_write(line);
    t->count = kMaxDrives;
  }
  for (int i = 0; i < t->count; i++) {
    if (!t->name[i]) continue;
    char key[kDrvPathSize + 1];
    snprintf(key, sizeof key, "%s=", t->name[i]);
    const char* v = cfg_get("drives", key);
    if (!v) v = "";
    t->kind[i] = v[0] == '"' ? 2 : 1;
    t->value[i] = static_cast<char*>(calloc(kDrvPathSize, 1));
    if (t->value[i]) snprintf(t->value[i], kDrvPathSize, "%s", v);
  }
  return t;
}

int drv_findvalue(const drvtab_rec* t, const char* text) {
  if (!t || !text) return -1;
  int n = t->count < kMaxDrives ? t->count : kMaxDrives;
  for (int i = 0; i < n; i++)
    if (t->value[i] && strcmp(t->value[i], text) == 0) return i;
  return -1;
}

void drv_empty() {}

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

// The rest of a folder-drive path stays inside the drive's folder: a ".."
// may climb back only as far as the rest went down.
static bool drv_restinside(const char* rest) {
  int depth = 0;
  for (const char* p = rest; *p;) {
    size_t n = strcspn(p, "/\\");
    if (n == 2 && p[0] == '.' && p[1] == '.') {
      if (--depth < 0) return false;
    } else if (n > 0 && !(n == 1 && p[0] == '.')) {
      depth++;
    }
    p += n;
    if (*p) p++;
  }
  return true;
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
    if (!drv_restinside(colon + 1)) {
      out[0] = 0;
      return 0;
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
