// One-call file utilities: existence, size, whole-file load and save, copy, sums, listings.
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/dlg.h"  // up: asks before overwriting a file
#include "qobos/drv.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

// The converter build opens every utility's file through the tracked table.
FILE* qtfopen_build(const char* path, const char* mode) {
  if (!path) return nullptr;
  return qob_converter() ? qtfopen(path, mode) : dos_fopen(path, mode);
}

int qtfclose_build(FILE* f) {
  if (qob_converter()) return qtfclose(f);
  return fclose(f);
}

// A whole load reads straight into the caller's buffer: no stream buffer (and
// no look at the file to size one), no read of an end the buffer cannot take.
static FILE* qload_open(const char* path) {
  FILE* f = qtfopen_build(path, "rb");
  if (f) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// The open that the test is, without a stream; in the converter build it
// takes a slot of the tracked table as that open and its close would.
int qexist(const char* path) {
  if (!path) return 0;
  if (!qob_converter()) return dos_canread(path);
  if (!qtfroom() || !dos_canread(path)) return 0;
  return qtfcharge() ? 1 : 0;
}

long qfilesize(const char* path) {
  // Unbuffered: the seek to the end then reads nothing of the file.
  FILE* f = qload_open(path);
  if (!f) return 0;
  long n = 0;
  if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
  qtfclose_build(f);
  return n < 0 ? 0 : n;
}

int qremove(const char* path) {
  if (!path) return -1;
  if (qob_converter()) return dos_remove(path);
  char mapped[kDrvPathSize];
  drv_mappath(path, mapped);
  return dos_remove(mapped);
}

int qunlink(const char* path) { return qremove(path); }

int qdelfile(const char* path) { return path ? dos_remove(path) : -1; }
int qrmdir(const char* path) { return path ? dos_rmdir(path) : -1; }
int qmkdir(const char* path) { return path ? dos_mkdir(path) : -1; }
int qchdir(const char* path) { return path ? dos_chdir(path) : -1; }

int qchmod(const char* path, unsigned attributes) {
  return path ? dos_setattr(path, attributes) : 2;
}

int qfindany(const char* path, dos_find* find) {
  if (!path || !find) return 2;
  return dos_findfirst(path, 255, find);
}

int qfindnext_any(dos_find* find) { return find ? dos_findnext(find) : 18; }

int qmakefile(const char* path, long offset) {
  FILE* f = path ? dos_fopen(path, "wb") : nullptr;
  if (!f) return -1;
  fseek(f, offset, SEEK_SET);
  return fclose(f);
}

void qcat(const char* path) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return;
  int c;
  while ((c = fgetc(f)) != EOF) cio_cprintf("%c", c);
  qtfclose_build(f);
}

void qputch(int ch) { printf("%c", ch); }

// Reads at most cap bytes of an open stream into buf, each byte divided by div.
static size_t read_into(FILE* f, uint8_t* buf, size_t cap, int div) {
  size_t n = fread(buf, 1, cap, f);
  if (div != 1)
    for (size_t i = 0; i < n; i++) buf[i] = static_cast<uint8_t>(buf[i] / div);
  return n;
}

int qloadfile(const char* path, void* buf, size_t bufsize) {
  FILE* f = qload_open(path);
  if (!f) return -1;
  if (buf) read_into(f, static_cast<uint8_t*>(buf), bufsize, 1);
  qtfclose_build(f);
  return 0;
}

int qloadfile_unchecked(const char* path, void* buf, size_t bufsize) {
  qloadfile(path, buf, bufsize);
  return 0;
}

int qloadfilen(const char* path, void* buf, size_t n) { return qloadfile(path, buf, n); }

int qloadpalfile(const char* path, void* buf, size_t bufsize) {
  FILE* f = qload_open(path);
  if (!f) return 1;
  if (buf) read_into(f, static_cast<uint8_t*>(buf), bufsize, 4);
  qtfclose_build(f);
  return 0;
}

int qloadprg(const char* path, void* buf, size_t bufsize) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 1;
  if (fgetc(f) != EOF && fgetc(f) != EOF && buf)
    read_into(f, static_cast<uint8_t*>(buf), bufsize, 1);
  qtfclose_build(f);
  return 0;
}

// A whole file: the bytes go into a new file of their own beside path, which
// takes path's place only once every byte is written, so a failed write never
// costs the file that was there. A device is written straight.
FILE* qwhole_open(qwhole* w, const char* path, qwhole_way way) {
  *w = {};
  w->tracked = way == kQWholeTracked || (way == kQWholeBuild && qob_converter());
  if (!path || snprintf(w->path, sizeof w->path, "%s", path) >= static_cast<int>(sizeof w->path)) return nullptr;
  int target = qwhole_target(path);
  if (target == 0) return nullptr;
  // The tracked open it stands for would fail with the table full.
  if (w->tracked && !qtfroom()) return nullptr;
  w->device = target == 2;
  // The temporary file's own stream: its writer's descriptor syncs it at the close.
  w->f = w->device ? dos_fopen(path, "wb") : dos_tmpfile(path, w->tmp, sizeof w->tmp);
  if (w->tracked) qtftrack(w->f);
  return w->f;
}

// Refused before a byte is written, so the caller says what it said when the
// open itself failed.
int qwhole_target(const char* path) {
  int kind = dos_filekind(path);
  if (kind == 3) return 2;
  unsigned attr = 0;
  if (kind == 0 || (kind == 1 && dos_getattr(path, &attr) == 0 && !(attr & kDosReadOnly))) return 1;
  return 0;
}

// Closes the stream; true when every byte written reached the file.
static bool qwhole_shut(qwhole* w) {
  bool ok = fflush(w->f) == 0 && !ferror(w->f);
  if (w->tracked) qtfrelease(w->f);
  if ((w->device ? fclose(w->f) : dos_tmpclose(w->f)) != 0) ok = false;
  w->f = nullptr;
  return ok;
}

int qwhole_close(qwhole* w) {
  if (!w->f) return 1;
  bool ok = qwhole_shut(w);
  if (w->device) return ok ? 0 : 2;
  if (ok && dos_replace(w->tmp, w->path) == 0) return 0;
  dos_remove(w->tmp);
  return ok ? 1 : 2;
}

void qwhole_drop(qwhole* w) {
  if (!w->f) return;
  qwhole_shut(w);
  if (!w->device) dos_remove(w->tmp);
}

static int qsave_whole(const char* path, const uint8_t* head, size_t headn, const void* buf, size_t n) {
  qwhole w;
  FILE* f = qwhole_open(&w, path);
  if (!f) return 1;
  if (headn) fwrite(head, 1, headn, f);
  if (n > 0 && buf) fwrite(buf, 1, n, f);
  return qwhole_close(&w);
}

int qsavefile(const char* path, const void* buf, size_t n) { return qsave_whole(path, nullptr, 0, buf, n); }

int qsaveprg(const char* path, const void* buf, size_t n, unsigned address) {
  const uint8_t head[2] = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>((address >> 8) & 0xFF)};
  return qsave_whole(path, head, 2, buf, n);
}

int qloadcfgfile(void* buf, size_t bufsize) { return qloadfile(cfg_filepath(), buf, bufsize); }

int qcfgfirstbyte() {
  FILE* f = qtfopen_build(cfg_filepath(), "rb");
  if (!f) return '%';
  int c = fgetc(f);
  qtfclose_build(f);
  return c == EOF ? '%' : c;
}

int XCOPY(const char* src, const char* dst) {
  char line[kQPathSize * 2 + 16];
  snprintf(line, sizeof line, "%s -> %s\n\r", src ? src : "", dst ? dst : "");
  qobsys_print(line);
  if (!src || !dst || !qexist(src)) return 1;
  // Copying a file onto itself would empty it before the first byte is read.
  char a[kQPathSize], b[kQPathSize];
  if (dos_mappath(src, a, sizeof a) == 0 && dos_mappath(dst, b, sizeof b) == 0 && strcmp(a, b) == 0)
    return 1;
  if (qexist(dst)) {
    qobsys_print("File exist, would you like to overwrite the file, ");
    if (dlg_yesno() != 'y') {
      qobsys_print(" Skipping ...\n");
      return 0;
    }
    qobsys_print(" Overwriting ...\n");
  }
  long n = qfilesize(src);
  FILE* in = qtfopen_build(src, "rb");
  if (!in) return 1;
  qwhole w;
  FILE* out = qwhole_open(&w, dst);
  if (!out) {
    qtfclose_build(in);
    qobsys_print("Cannot create output file.\n");
    return 1;
  }
  int failed = 0;
  for (long i = 0; i < n; i++) {
    int c = fgetc(in);
    if (c == EOF || fputc(c, out) == EOF) {
      failed = 1;
      break;
    }
  }
  qtfclose_build(in);
  // A copy that fell short never takes the target's place.
  if (failed) {
    qwhole_drop(&w);
    return 1;
  }
  if (qwhole_close(&w) != 0) return 1;
  return qexist(dst) ? 0 : 1;
}

// The sum of n bytes, 16 at a time where SSE2 is there (each step's total is at
// most 16 x 255, so the 64-bit lanes cannot wrap before the caller's result does).
static uint64_t qsum_bytes(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  for (; i + 16 <= n; i += 16)
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
  sum = static_cast<uint64_t>(_mm_cvtsi128_si64(acc)) +
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
  for (; i < n; i++) sum += p[i];
  return sum;
}

uint32_t fchksum32(const char* path) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 0xFFFFFFFFu;
  // The program file itself is summed ("system?"): megabytes, so blocks, not bytes.
  setvbuf(f, nullptr, _IONBF, 0);
  static uint8_t block[65536];
  uint64_t sum = 0;
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) sum += qsum_bytes(block, n);
  qtfclose_build(f);
  return static_cast<uint32_t>(sum);
}

int qdirtofile(const char* pattern, const char* listpath) {
  if (!pattern) return 0;
  dos_find find;
  int r = dos_findfirst(pattern, 0, &find);
  qwhole w;
  FILE* out = qwhole_open(&w, listpath);
  if (!out) return 0;
  int count = 0;
  while (r == 0) {
    fprintf(out, "%s\n", find.name);
    count++;
    r = dos_findnext(&find);
  }
  fprintf(out, "**\n");
  // A list that could not be written whole holds no names.
  if (qwhole_close(&w) != 0) return 0;
  return qob_converter() ? 0 : count;
}

int qdirtolist(const char* pattern, char** list, int max) {
  if (!pattern || !list) return 0;
  dos_find find;
  int count = 0;
  for (int r = dos_findfirst(pattern, 0x21, &find); r == 0 && count < max; r = dos_findnext(&find)) {
    size_t len = strlen(find.name);
    char* s = static_cast<char*>(malloc(len + 2));
    if (!s) break;
    memcpy(s, find.name, len + 1);
    list[count++] = s;
  }
  return count;
}

int qfreelist(char** list, int n) {
  for (int i = 0; list && i < n; i++) {
    free(list[i]);
    list[i] = nullptr;
  }
  return n;
}

int qfinddata(const char* configured, const char* name, char* out, size_t outsize) {
  if (!out || outsize == 0) return 1;
  auto take = [&](const char* path) {
    int n = snprintf(out, outsize, "%s", path);
    return n > 0 && size_t(n) < outsize && qexist(out);
  };
  if (configured && configured[0] && take(configured)) return 0;
  if (!name || !name[0]) return 1;
  if (take(name)) return 0;
  char dir[kQPathSize], path[2 * kQPathSize];
  if (dos_progdir(dir, sizeof dir) == 0 && snprintf(path, sizeof path, "%s/%s", dir, name) < int(sizeof path) &&
      take(path))
    return 0;
  out[0] = 0;
  return 1;
}
