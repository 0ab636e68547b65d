// Binary archive: the index writer and readers, the member copies.
#include "qobos/arc.h"

#include <cstring>
#include <strings.h>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tok.h"

constexpr size_t kArcCopyChunk = 65536;

// "Wed Dec 30 07:29:54 2026\n" of the BIOS clock, as asctime writes it.
static void arc_datetext(char* out, size_t size) {
  static const char* const kDay[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto unbcd = [](uint32_t b) { return static_cast<int>(((b >> 4) & 0xF) * 10 + (b & 0xF)); };
  pc_regs r;
  r.eax = 0x0400;
  dpmi_realint(0x1A, &r);
  int year = unbcd((r.ecx >> 8) & 0xFF) * 100 + unbcd(r.ecx & 0xFF);
  int mon = unbcd((r.edx >> 8) & 0xFF), day = unbcd(r.edx & 0xFF);
  r = {};
  r.eax = 0x0200;
  dpmi_realint(0x1A, &r);
  int hour = unbcd((r.ecx >> 8) & 0xFF), min = unbcd(r.ecx & 0xFF), sec = unbcd((r.edx >> 8) & 0xFF);
  if (mon < 1 || mon > 12) mon = 1;
  // Day of the week by Sakamoto's rule.
  static const int kT[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = mon < 3 ? year - 1 : year;
  int wday = (y + y / 4 - y / 100 + y / 400 + kT[mon - 1] + day) % 7;
  snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDay[wday], kMon[mon - 1], day, hour, min, sec, year);
}

static bool arc_paths(const char* name, char* idx, char* dat) {
  if (!name) return false;
  return snprintf(idx, kQPathSize, "%s.ctr", name) < kQPathSize && snprintf(dat, kQPathSize, "%s.bin", name) < kQPathSize;
}

int arc_plainname(const char* name) {
  if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
  return strpbrk(name, "/\\:") ? 0 : 1;
}

// A name the index can carry as one word, the reader takes back and
// extraction can create in the current folder.
static bool arc_storable(const char* name) {
  if (!arc_plainname(name) || strlen(name) >= static_cast<size_t>(kArcNameSize) ||
      strlen(name) > static_cast<size_t>(kDosMaxName))
    return false;
  for (const char* c = name; *c; c++)
    if (*c == ' ' || (*c >= 9 && *c <= 13)) return false;
  return true;
}

// Copies n bytes. 0 done; 1 the input ended or failed; 2 a write failed.
static int arc_copy(FILE* in, FILE* out, uint64_t n) {
  static char buf[kArcCopyChunk];
  while (n > 0) {
    size_t k = n < sizeof buf ? static_cast<size_t>(n) : sizeof buf;
    if (fread(buf, 1, k, in) != k) return 1;
    if (fwrite(buf, 1, k, out) != k) return 2;
    n -= k;
  }
  return 0;
}

static void arc_endlines(FILE* idx) { fputs("^liste\n;End of archive file.\n", idx); }

// The pair in the making: two temporary files beside the archive's names,
// which take those names only when both are complete, so an old archive
// stays whole until then and a link at either name is replaced, never written
// through.
struct arcout {
  FILE* idx = nullptr;
  FILE* dat = nullptr;
  char idxtmp[kQPathSize] = {};
  char dattmp[kQPathSize] = {};
};

static void arc_drop(arcout* o) {
  if (o->idx) fclose(o->idx);
  if (o->dat) fclose(o->dat);
  if (o->idxtmp[0]) dos_remove(o->idxtmp);
  if (o->dattmp[0]) dos_remove(o->dattmp);
  *o = {};
}

// Closes both and gives them their names. 0 done; 3 a write, the close or the rename failed (nothing placed).
static int arc_finish(arcout* o, const char* idxpath, const char* datpath) {
  bool failed = ferror(o->idx) || ferror(o->dat) || fflush(o->idx) != 0 || fflush(o->dat) != 0;
  if (dos_tmpclose(o->dat) != 0) failed = true;
  if (dos_tmpclose(o->idx) != 0) failed = true;
  o->idx = o->dat = nullptr;
  if (failed || dos_replace(o->dattmp, datpath) != 0) {
    arc_drop(o);
    return 3;
  }
  o->dattmp[0] = 0;
  if (dos_replace(o->idxtmp, idxpath) != 0) {
    arc_drop(o);
    return 3;
  }
  return 0;
}

int arc_write(const char* name, const char* pattern, uint8_t verbose) {
  char idxpath[kQPathSize], datpath[kQPathSize], date[64];
  arc_datetext(date, sizeof date);
  if (!pattern || !arc_paths(name, idxpath, datpath)) return 1;
  arcout o;
  // Neither name may be a folder or a device: an archive is two plain files.
  bool plain = dos_filekind(idxpath) <= 1 && dos_filekind(datpath) <= 1;
  if (plain) o.dat = dos_tmpfile(datpath, o.dattmp, sizeof o.dattmp);
  if (o.dat) o.idx = dos_tmpfile(idxpath, o.idxtmp, sizeof o.idxtmp);
  if (!o.dat || !o.idx) {
    arc_drop(&o);
    qobsys_printf("Cannot create the archive %s.\n", name);
    return 1;
  }
  FILE* idx = o.idx;
  dos_find find;
  int found = dos_findfirst(pattern, 0, &find);
  fprintf(idx, ";QOBOS binary archive %s\n", qob_converter() ? "v1.1" : "v1.2");
  fprintf(idx, "Source= \"%s\"\n", pattern);
  fprintf(idx, "Archiver= QOBOS %f\n", qob_libversion());
  fprintf(idx, "Date= %s\n", date);
  fprintf(idx, "Subtype= none\n^list\n");
  int result = 0;
  uint64_t offset = 0;
  bool ended = false;  // a member could not be read: the archive ends before it
  for (; found == 0; found = dos_findnext(&find)) {
    // The archive's own files match a pattern such as "*.*" in its folder.
    if (dos_samefile(find.name, idxpath) || dos_samefile(find.name, datpath)) continue;
    if (!arc_storable(find.name)) {
      qobsys_printf("Cannot store the name %s in an archive, file left out.\n", find.name);
      result = 2;
      continue;
    }
    FILE* m = dos_fopen(find.name, "rb");
    if (!m) {
      qobsys_printf("Cannot open %s, the archive ends before it.\n", find.name);
      ended = true;
      break;
    }
    if (verbose == 1) qobsys_printf("%s\n", find.name);
    long size = fseek(m, 0, SEEK_END) == 0 ? ftell(m) : -1;
    int r = size >= 0 && fseek(m, 0, SEEK_SET) == 0 ? arc_copy(m, o.dat, static_cast<uint64_t>(size)) : 1;
    fclose(m);
    if (r == 1) {
      qobsys_printf("Cannot read %s, the archive ends before it.\n", find.name);
      ended = true;
      break;
    }
    if (r == 2) {
      arc_drop(&o);
      qobsys_printf("Cannot write the archive %s.\n", name);
      return 3;
    }
    fprintf(idx, "%s %llx %lx\n", find.name, static_cast<unsigned long long>(offset), size);
    offset += static_cast<uint64_t>(size);
  }
  if (!ended) arc_endlines(idx);
  if (arc_finish(&o, idxpath, datpath) != 0) {
    qobsys_printf("Cannot write the archive %s.\n", name);
    return 3;
  }
  return ended ? 2 : result;
}

// A hexadecimal number word of at most 64 bits.
static bool arc_hex(const char* w, uint64_t* v) {
  if (!*w || strlen(w) > 16) return false;
  uint64_t n = 0;
  for (; *w; w++) {
    int d;
    if (*w >= '0' && *w <= '9')
      d = *w - '0';
    else if (*w >= 'a' && *w <= 'f')
      d = *w - 'a' + 10;
    else if (*w >= 'A' && *w <= 'F')
      d = *w - 'A' + 10;
    else
      return false;
    n = n << 4 | static_cast<uint64_t>(d);
  }
  *v = n;
  return true;
}

int arc_readentry(FILE* index, arcentry* e) {
  char w[kArcNameSize + 1];
  if (!index || !e || tok_readword(index, w, sizeof w) != 0) return 1;
  if (strcasecmp(w, "^liste") == 0) return 1;
  if (strlen(w) >= kArcNameSize) return 2;
  memcpy(e->name, w, strlen(w) + 1);
  if (tok_readword(index, w, sizeof w) != 0 || !arc_hex(w, &e->offset)) return 2;
  if (tok_readword(index, w, sizeof w) != 0 || !arc_hex(w, &e->size)) return 2;
  return 0;
}

// Opens the index and stands behind "^list"; nullptr when it cannot be opened.
static FILE* arc_openindex(const char* idxpath, bool* haslist) {
  FILE* idx = dos_fopen(idxpath, "rb");
  *haslist = idx && cfg_findtoken(idx, "^list") == 0;
  return idx;
}

// One member into the current folder: a file of its own first, then renamed
// over the name, so a link there is replaced and never written through.
static bool arc_member(FILE* dat, const arcentry& e) {
  char tmp[kQPathSize];
  FILE* out = dos_tmpfile(e.name, tmp, sizeof tmp);
  if (!out) return false;
  bool ok = fseeko(dat, static_cast<off_t>(e.offset), SEEK_SET) == 0 && arc_copy(dat, out, e.size) == 0;
  if (dos_tmpclose(out) != 0) ok = false;
  if (ok && dos_replace(tmp, e.name) == 0) return true;
  dos_remove(tmp);
  return false;
}

int arc_extract(const char* name, uint8_t verbose) {
  (void)verbose;
  char idxpath[kQPathSize], datpath[kQPathSize];
  if (!arc_paths(name, idxpath, datpath)) return 1;
  bool haslist = false;
  FILE* idx = arc_openindex(idxpath, &haslist);
  FILE* dat = dos_fopen(datpath, "rb");
  if (!idx || !dat) {
    if (idx) fclose(idx);
    if (dat) fclose(dat);
    return 1;
  }
  uint64_t datsize = 0;
  if (fseeko(dat, 0, SEEK_END) == 0 && ftello(dat) > 0) datsize = static_cast<uint64_t>(ftello(dat));
  int result = 0;
  arcentry e;
  int r;
  while (haslist && (r = arc_readentry(idx, &e)) != 1) {
    if (r == 2) {
      qobsys_print("The archive index is damaged; extraction stops.\n");
      result = 2;
      break;
    }
    if (!arc_plainname(e.name)) {
      qobsys_printf("Member name %s refused: it would leave the current folder.\n", e.name);
      result = 2;
      continue;
    }
    if (e.offset > datsize || e.size > datsize - e.offset) {
      qobsys_printf("Member %s refused: it lies outside the data file.\n", e.name);
      result = 2;
      continue;
    }
    qobsys_printf("%s\n", e.name);
    if (!arc_member(dat, e)) {
      qobsys_printf("Cannot write %s.\n", e.name);
      result = 2;
    }
  }
  fclose(dat);
  fclose(idx);
  return result;
}

int arc_list(const char* name, uint8_t verbose) {
  char idxpath[kQPathSize], datpath[kQPathSize];
  if (!arc_paths(name, idxpath, datpath)) return 1;
  bool haslist = false;
  FILE* idx = arc_openindex(idxpath, &haslist);
  if (!idx) return 1;
  int result = 0;
  arcentry e;
  int r;
  while (haslist && (r = arc_readentry(idx, &e)) != 1) {
    if (r == 2) {
      result = 2;
      break;
    }
    char line[kArcNameSize + 40];
    snprintf(line, sizeof line, "%s %llu bytes\n", e.name, static_cast<unsigned long long>(e.size));
    if (verbose == 1) qobsys_print(line);
  }
  fclose(idx);
  return result;
}
