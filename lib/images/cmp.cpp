// Frame-delta codec: the ".cmp" writer (skips against the previous frame) and its reader.
#include "qobos/cmp.h"

#include <algorithm>
#include <cstring>

#include "platform.h"
#include "qobos/le.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

// Codes one frame as its differences from another and plays such a file back onto a frame buffer.
// cmp_write loads both frames into this shared state, then runs cmp_escape before cmp_code,
// because a literal equal to the skip marker would be read as a skip. cmp_apply passes the file to
// cmp_apply_stream, which needs the previous frame already in the buffer, since skipped bytes are
// left untouched.
cmprec cmpstate;

void cmp_reset() { cmpstate = {}; }

void cmp_escape() {
  // Both frames are changed alike, so bytes that were equal still match.
  for (auto* frame : {&cmpstate.prev, &cmpstate.cur})
    for (uint8_t& b : *frame)
      if (b == kCmpSkip) b = kCmpSkip + 1;
}

void cmp_code(std::vector<uint8_t>* out) {
  const std::vector<uint8_t>& prev = cmpstate.prev;
  const std::vector<uint8_t>& cur = cmpstate.cur;
  const int32_t len = cmpstate.len;
  // Skips only where both frames have bytes; past the previous frame's end every byte differs.
  const int32_t both = std::min<int32_t>(len, int32_t(prev.size()));
  int32_t p = 0;
  while (p < len) {
    if (p < both && prev[p] == cur[p]) {
      int32_t run = 0, changes = 0;
      for (int32_t e = p; e < p + kCmpMaxSkip && e < both; e++, run++) {
        if (prev[e] != cur[e]) changes++;
        // With tolerance 1 the run ends at the first difference. With 3 it passes over two
        // differing bytes, which then keep their old values on playback; with 0 the run stays
        // empty and nothing is skipped.
        if (changes >= cmpstate.tolerance) break;
      }
      // A skip costs two bytes, so runs of up to three go out as literals. Four equal bytes and a
      // changed 9 become marker, 4, 9.
      if (run > 3) {
        out->push_back(kCmpSkip);
        out->push_back(uint8_t(run));
        p += run;
        continue;
      }
    }
    out->push_back(cur[p]);
    p++;
  }
}

// A C64 file's bytes after its load address; false when it cannot be opened or has none.
static bool cmp_loadframe(const char* path, std::vector<uint8_t>* frame) {
  long size = qexist(path) ? qfilesize(path) : 0;
  if (size < 2) {
    printf("cmp_write: Couldn't read %s.\n", path);
    return false;
  }
  // The size on disk includes the two bytes of load address, which the frame leaves out.
  frame->assign(size_t(size - 2), 0);
  if (qloadprg(path, frame->data(), frame->size()) != 0) {
    printf("cmp_write: Couldn't read %s.\n", path);
    return false;
  }
  return true;
}

int cmp_write(const char* prevpath, const char* curpath, const char* base, int tolerance) {
  cmp_reset();
  if (!cmp_loadframe(prevpath, &cmpstate.prev) || !cmp_loadframe(curpath, &cmpstate.cur)) {
    cmp_reset();
    return 1;
  }
  cmpstate.len = int32_t(cmpstate.cur.size());
  cmpstate.tolerance = tolerance;
  cmp_escape();
  char name[kQPathSize];
  // snprintf returns the length it needed, so a cut name is refused before any file is created.
  if (snprintf(name, sizeof name, "%s.cmp", base) >= int(sizeof name)) {
    printf("cmp_write: Output name too long.\n");
    cmp_reset();
    return 2;
  }
  printf("Writing %s ...\n", name);
  std::vector<uint8_t> items;
  cmp_code(&items);
  qwhole w;
  FILE* f = qwhole_open(&w, name);
  if (!f) {
    printf("cmp_write: Couldn't create %s.\n", name);
    cmp_reset();
    return 2;
  }
  le_putw(kCmpMagic, f);
  fwrite(items.data(), 1, items.size(), f);
  // A name that cannot take the file is the create failure it always was.
  if (int closed = qwhole_close(&w)) {
    printf("cmp_write: Couldn't %s %s.\n", closed == 1 ? "create" : "write", name);
    cmp_reset();
    return 2;
  }
  printf("Done, good.\n");
  printf("%s %u bytes\n", prevpath, unsigned(cmpstate.prev.size() + 2));
  printf("%s %u bytes\n", curpath, unsigned(cmpstate.cur.size() + 2));
  printf("%s %u bytes\n", name, unsigned(items.size() + 2));
  cmp_reset();
  return 0;
}

long cmp_apply_stream(FILE* f, uint8_t* frame, size_t framesize) {
  // Steps over the leading word without comparing it.
  le_getw(f);
  long pos = 0;
  for (int c; (c = getc(f)) != EOF;) {
    if (c == kCmpSkip) {
      int n = getc(f);
      if (n == EOF) break;
      pos += n;
    } else {
      // Bytes past the buffer are counted but not stored, so the result is the full coded length
      // and may exceed framesize.
      if (size_t(pos) < framesize) frame[pos] = uint8_t(c);
      pos++;
    }
  }
  return pos;
}

long cmp_apply(const char* path, uint8_t* frame, size_t framesize) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) {
    printf("cmp_apply: Couldn't open %s.\n", path);
    return -1;
  }
  long pos = cmp_apply_stream(f, frame, framesize);
  qtfclose_build(f);
  return pos;
}
