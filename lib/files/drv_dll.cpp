// DLL-served drives: the list of DLL names asked for; no library is ever loaded.
#include <cstdio>
#include <cstring>

#include "qobos/drv.h"
#include "qobos/qobsys.h"

dlllist_rec dlllist;

int32_t QDLL_LOAD(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < dlllist.count; i++)
    if (strcmp(dlllist.name[i], name) == 0) return dlllist.handle[i];
  if (dlllist.count >= kMaxDlls) return 0;
  char* entry = dlllist.name[dlllist.count];
  snprintf(entry, kDrvPathSize, "%s", name);
  char mapped[kDrvPathSize];
  drv_mappath(entry, mapped);
  dlllist.handle[dlllist.count] = 0;
  dlllist.count++;
  qobsys_printf("QDLL_LOAD: Amount = %u\n", static_cast<unsigned>(dlllist.count));
  return dlllist.handle[dlllist.count - 1];
}

int drv_dllcount() { return dlllist.count; }

const char* drv_dllname_at(int index) {
  if (index < 0 || index >= dlllist.count) return nullptr;
  return dlllist.name[index];
}

void drv_dllname(const char* value, char* out, size_t outsize) {
  if (!out || outsize == 0) return;
  out[0] = 0;
  size_t n = value ? strlen(value) : 0;
  if (n <= 3) return;
  snprintf(out, outsize, "%.*s", static_cast<int>(n - 3), value + 1);
}
