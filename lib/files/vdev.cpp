// Virtual disk devices: the virtual-drive settings, device records with their image memory, QOBFS100 disk images.
#include "qobos/vdev.h"

#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/le.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tok.h"

vdevcfg_rec vdevcfg;

void vdev_reset() { vdevcfg = {}; }
void vdev_startvalues() { vdevcfg.virtualdrive = 0; }

// "%u" and "%x" as the description file is read: digits up to the first other byte, modulo 2^32.
static int32_t vdev_number(const char* w, int base) {
  uint32_t v = 0;
  for (; *w; w++) {
    int d;
    if (*w >= '0' && *w <= '9')
      d = *w - '0';
    else if (base == 16 && *w >= 'a' && *w <= 'f')
      d = *w - 'a' + 10;
    else if (base == 16 && *w >= 'A' && *w <= 'F')
      d = *w - 'A' + 10;
    else
      break;
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

static void vdev_text(char* field, size_t size, const char* w) {
  size_t n = strnlen(w, size - 1);
  memcpy(field, w, n);
  field[n] = 0;
}

int vdev_load(const char* name, vdev* d) {
  if (!d) return 2;
  char path[kQPathSize];
  if (snprintf(path, sizeof path, "c:\\qob%s", name ? name : "") >= static_cast<int>(sizeof path)) return 2;
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 2;
  d->type = d->sizeinbytes = d->sizeofsector = d->amountofsectors = d->filesystem = 0;
  d->extdevptr = 0;
  d->label[0] = d->description[0] = d->extdevfname[0] = 0;
  char w[kTokSize], v[kTokSize];
  int result = 0;
  while (tok_readword(f, w, sizeof w) == 0) {
    if (strcmp(w, "[device]") == 0) continue;
    if (strcmp(w, "/*") == 0) {
      while (tok_readword(f, w, sizeof w) == 0 && strcmp(w, "*/") != 0) {
      }
      continue;
    }
    static const char* const kValued[] = {"image:", "type:", "sizeinbytes:", "sizeofsector:",
                                          "amountofsectors:", "filesystem:", "label:", "description:",
                                          "extdevfname:", "extdevptr:"};
    int k = -1;
    for (int i = 0; i < 10; i++)
      if (strcmp(w, kValued[i]) == 0) k = i;
    if (k < 0) {
      result = 1;
      break;
    }
    tok_readword(f, v, sizeof v);
    switch (k) {
      case 0: vdev_text(d->image, sizeof d->image, v); break;
      case 1: d->type = vdev_number(v, 10); break;
      case 2: d->sizeinbytes = vdev_number(v, 10); break;
      case 3: d->sizeofsector = vdev_number(v, 10); break;
      case 4: d->amountofsectors = vdev_number(v, 10); break;
      case 5: d->filesystem = vdev_number(v, 10); break;
      case 6: vdev_text(d->label, sizeof d->label, v); break;
      case 7: vdev_text(d->description, sizeof d->description, v); break;
      case 8: vdev_text(d->extdevfname, sizeof d->extdevfname, v); break;
      default: d->extdevptr = vdev_number(v, 16); break;
    }
  }
  fclose(f);
  return result;
}

void vdev_initdone() {}

void vdev_free(vdev* d) {
  if (!d) return;
  free(d->memory);
  d->memory = nullptr;
  d->memorysize = 0;
}

// Offset of a sector that lies wholly inside the image memory; -1 for any other.
static int64_t vdev_sectorpos(const vdev* d, uint32_t sector) {
  if (!d || d->type != 2 || !d->memory || d->sizeofsector <= 0) return -1;
  int64_t pos = static_cast<int64_t>(sector) * d->sizeofsector;
  if (pos + d->sizeofsector > d->memorysize) return -1;
  return pos;
}

void vdev_init(vdev* d) {
  if (!d) return;
  uint8_t* zero = d->sizeofsector > 0 ? static_cast<uint8_t*>(calloc(static_cast<size_t>(d->sizeofsector), 1)) : nullptr;
  if (d->type == 2) {
    vdev_free(d);
    if (d->sizeinbytes > 0) {
      d->memory = static_cast<uint8_t*>(calloc(static_cast<size_t>(d->sizeinbytes), 1));
      if (d->memory) d->memorysize = d->sizeinbytes;
    }
    // A description whose sectors do not fit its memory stops at the first one
    // outside, so a wild sector count cannot keep the loop going.
    for (int32_t s = 0; s < d->amountofsectors && vdev_sectorpos(d, static_cast<uint32_t>(s)) >= 0; s++)
      vdev_writesector(d, static_cast<uint32_t>(s), zero);
    vdev_initdone();
  }
  free(zero);
}

void vdev_writesector(vdev* d, uint32_t sector, const void* src) {
  if (!d) return;
  qobsys_printf("Amount of sectors = %u.\n", static_cast<unsigned>(d->amountofsectors));
  int64_t pos = vdev_sectorpos(d, sector);
  if (pos < 0 || !src) return;
  memcpy(d->memory + pos, src, static_cast<size_t>(d->sizeofsector));
}

void vdev_readsector(const vdev* d, uint32_t sector, void* dst) {
  int64_t pos = vdev_sectorpos(d, sector);
  if (pos < 0 || !dst) return;
  memcpy(dst, d->memory + pos, static_cast<size_t>(d->sizeofsector));
}

int vdev_readcfg() {
  if (vdevcfg.virtualdrive != 0) return 1;
  if (!qexist(cfg_filepath())) return 2;
  char buf[kCfgValueSize];
  const char* v = cfg_get("preferences", "virtualdrive=");
  snprintf(buf, sizeof buf, "%s", v ? v : "");
  if (!buf[0]) return 3;
  vdevcfg.virtualdrive = vdev_number(buf, 10);
  if (vdevcfg.virtualdrive == 0) return 4;
  v = cfg_get("preferences", "vdpath=");
  snprintf(buf, sizeof buf, "%s", v ? v : "");
  if (!buf[0]) return 5;
  snprintf(vdevcfg.vdpath, sizeof vdevcfg.vdpath, "%s", buf);
  return 0;
}

// "<vdpath>/<name>"; with no folder set, the root of the current drive, as DOS reads "/name".
static bool vdev_imagepath(const char* name, char* out, size_t size) {
  const char* dir = vdevcfg.vdpath[0] ? vdevcfg.vdpath : "c:";
  int n = snprintf(out, size, "%s/%s", dir, name ? name : "");
  return n > 0 && static_cast<size_t>(n) < size;
}

int vdev_mkimage(const char* name, int32_t size) {
  char path[kQPathSize];
  if (!vdev_imagepath(name, path, sizeof path)) return 2;
  if (dos_exists(path)) return 0;
  long n = size < 0 ? kVdevImageDefault : size;
  // Created exclusively: an image that appeared meanwhile is still never overwritten.
  FILE* f = dos_fopen(path, "wbx");
  if (!f) return dos_exists(path) ? 0 : 2;
  static const uint8_t zero[4096] = {};
  bool ok = true;
  for (long left = n; left > 0 && ok;) {
    size_t k = left < static_cast<long>(sizeof zero) ? static_cast<size_t>(left) : sizeof zero;
    ok = fwrite(zero, 1, k, f) == k;
    left -= static_cast<long>(k);
  }
  if (fclose(f) != 0) ok = false;
  if (!ok) {
    dos_remove(path);
    return 2;
  }
  return 0;
}

int vdev_format(const char* name, const char* label) {
  char path[kQPathSize];
  if (!vdev_imagepath(name, path, sizeof path) || !qexist(path)) return 1;
  char field[kVdevLabelSize];
  memset(field, ' ', sizeof field);
  size_t len = label ? strlen(label) : 0;
  memcpy(field, label ? label : "", len < sizeof field ? len : sizeof field);
  long size = qfilesize(path);
  // Written in place: the image keeps its bytes until each is overwritten.
  FILE* f = dos_fopen(path, "r+b");
  if (!f) return 1;
  le_putw(0x3EEB, f);
  fwrite("QOBFS100", 1, 8, f);
  fwrite(field, 1, sizeof field, f);
  le_putw(1, f);
  le_putl(static_cast<int32_t>(size), f);
  qobsys_print(" ");
  long blocks = size / kVdevBlockSize;
  for (long i = 0; i < blocks; i++) {
    qobsys_print(i % 2 == 0 ? "\b\xB0" : "\b\xB1");
    if (i == 0) le_putl(static_cast<int32_t>(0xFFFFFFFFu), f);
    le_putl(static_cast<int32_t>(0xFFFFFFFEu), f);
  }
  long pos = ftell(f);
  qobsys_print("\b");
  qobsys_printf("Data area begins from 0x%1.8x.\n", static_cast<unsigned>(pos));
  for (long p = pos; p < size; p++) fputc(0, f);
  bool ok = !ferror(f);
  if (fclose(f) != 0) ok = false;
  return ok ? 0 : 1;
}
