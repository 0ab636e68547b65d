// PCX decoder: run-length pixel codes after a 128-byte header, the 768-byte palette at the end.
#include "qobos/pcx.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>

#include "qobos/img.h"
#include "qobos/imgrd.h"
#include "qobos/le.h"
#include "qobos/qfile.h"

imgsizerec imgsize;
pcxrec pcxstate;

void pcx_reset() {
  imgsize = {};
  pcxstate = {};
}

// What the header says about the pixel stream.
struct pcxgeom {
  int64_t w = 0, h = 0;
  int64_t stride = 0;  // decoded bytes a line: the width, or the padded line length
};

// Header fields: xmax at 8, ymax at 10, planes at 65, bytes per line at 66.
static pcxgeom pcx_geom(const uint8_t* hdr) {
  pcxgeom g;
  g.w = int64_t(le_peekw(hdr + 8)) + 1;
  g.h = int64_t(le_peekw(hdr + 10)) + 1;
  int64_t bpl = le_peekw(hdr + 66);
  // One-plane files of odd width pad each line to an even length; the pad byte is
  // not a pixel. Any other line length is taken as the width.
  g.stride = (hdr[65] == 1 && bpl > g.w) ? bpl : g.w;
  return g;
}

static void pcx_newsize(const pcxgeom& g) {
  imgsize.pw = imgsize.w;
  imgsize.ph = imgsize.h;
  imgsize.w = static_cast<int32_t>(g.w);
  imgsize.h = static_cast<int32_t>(g.h);
}

// Where decoded bytes go: a buffer (bounded by the picture in mode 0, by the
// buffer only in mode 1) or a raw file.
struct pcxsink {
  uint8_t* dst = nullptr;
  FILE* out = nullptr;
  int64_t cap = 0;   // bytes that may be stored
  int64_t n = 0;     // bytes stored
};

// A literal is any byte whose two top bits are not both set.
static bool pcx_isrun(uint8_t c) { return (c & 0xC0) == 0xC0; }

// Length of the literal span at p, at most lim bytes.
static size_t pcx_literals(const uint8_t* p, size_t lim) {
  size_t i = 0;
  while (i < lim && !pcx_isrun(p[i])) i++;
  return i;
}

// 16 code bytes at a time: a literal span is one 16-byte copy of the codes, a run
// one 16-byte store of its value (four for a long run).
#if defined(__SSE2__)
using pcxvec = __m128i;
static inline pcxvec pcx_ld16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
static inline void pcx_st16(uint8_t* d, pcxvec v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
}
// Byte i of x (a run's value, i < 4) in every byte.
template <int i>
static inline pcxvec pcx_value(pcxvec x) {
  pcxvec t = _mm_unpacklo_epi8(x, x);
  return _mm_shuffle_epi32(_mm_shufflelo_epi16(t, 0x55 * i), 0);
}
// Bit i set where byte i of x is a run code.
static inline unsigned pcx_runbits(pcxvec x) {
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, top), top)));
}
#else
struct pcxvec {
  uint8_t b[16];
};
static inline pcxvec pcx_ld16(const uint8_t* p) {
  pcxvec v;
  memcpy(v.b, p, 16);
  return v;
}
static inline void pcx_st16(uint8_t* d, pcxvec v) { memcpy(d, v.b, 16); }
template <int i>
static inline pcxvec pcx_value(pcxvec x) {
  pcxvec v;
  memset(v.b, x.b[i], 16);
  return v;
}
static inline unsigned pcx_runbits(pcxvec x) {
  unsigned m = 0;
  for (unsigned i = 0; i < 16; i++) m |= unsigned(pcx_isrun(x.b[i])) << i;
  return m;
}
#endif

// A run of k bytes of v at d, in stores that end at most 64 bytes past d.
static inline void pcx_putrun(uint8_t* d, size_t k, pcxvec v) {
  pcx_st16(d, v);
  if (k > 16) {
    pcx_st16(d + 16, v);
    pcx_st16(d + 32, v);
    pcx_st16(d + 48, v);
  }
}

// The bulk of a decode into a buffer, where at least 16 code bytes and kPcxBulkRoom
// bytes of room remain. A step's stores may pass the bytes it decodes (they end
// at most 65 bytes from where it starts), so the bytes ahead are kept as they were
// in `keep`, a ring of four 64-byte blocks that holds the three blocks from s on
// (s <= d, s - d0 a multiple of 64): no store reaches past s + 192 before the ring
// has the block there. When the loop ends the
// kept bytes from d on are put back, so a file that stops early leaves the rest of
// the buffer exactly as it was.
constexpr int64_t kPcxBulkRoom = 256;

static void pcx_runbulk(const uint8_t** pp, const uint8_t* e, uint8_t* dst, int64_t* pn,
                        int64_t cap) {
  const uint8_t* p = *pp;
  if (e - p < 16 || cap - *pn < kPcxBulkRoom) return;
  const uint8_t* plast = e - 16;
  uint8_t* d = dst + *pn;
  uint8_t* const d0 = d;
  uint8_t* const end = dst + cap;
  uint8_t* s = d;
  alignas(16) uint8_t keep[256];
  memcpy(keep, s, 192);
  while (p <= plast) {
    // d has left the first kept block: keep the one after the third, before any
    // store can reach it.
    if (d - s >= 64) {
      if (end - s < kPcxBulkRoom) break;
      memcpy(keep + ((s - d0 + 192) & 255), s + 192, 64);
      s += 64;
    }
    pcxvec x = pcx_ld16(p);
    if (pcx_isrun(p[0])) {
      size_t k = p[0] & 0x3F;
      pcx_putrun(d, k, pcx_value<1>(x));
      d += k;
      p += 2;
    } else if (pcx_isrun(p[1])) {
      // Most literals stand alone before a run: one step for both, on a branch the
      // processor predicts, in place of counting the span.
      size_t k = p[1] & 0x3F;
      pcx_st16(d, x);
      pcx_putrun(d + 1, k, pcx_value<2>(x));
      d += 1 + k;
      p += 3;
    } else {
      size_t k = static_cast<size_t>(__builtin_ctz(pcx_runbits(x) | 0x10000u));
      pcx_st16(d, x);
      d += k;
      p += k;
    }
  }
  for (uint8_t* q = d; q < s + 192; q++) *q = keep[(q - d0) & 255];
  *pp = p;
  *pn = d - dst;
}

// Unpadded lines into a buffer: the picture is complete exactly when the sink
// (w x h in mode 0) is full, so the count alone decides. Literal spans and runs
// go in one copy each; a code that straddles the end of the bytes at hand goes
// through the byte reader, which refills.
static void pcx_runfast(imgrd* rd, int mode, pcxsink* s) {
  uint8_t* dst = s->dst;
  int64_t n = s->n, cap = s->cap;
  const uint8_t* p = rd->p;
  const uint8_t* e = rd->end;
  for (;;) {
    pcx_runbulk(&p, e, dst, &n, cap);
    if (e - p < 2) {
      rd->p = p;
      int c = imgrd_byte(rd);
      if (c < 0) break;
      if (pcx_isrun(static_cast<uint8_t>(c))) {
        int v = imgrd_byte(rd);
        if (v < 0) break;
        int64_t k = c & 0x3F;
        if (k > cap - n) k = cap - n;
        memset(dst + n, v, static_cast<size_t>(k));
        n += k;
      } else {
        if (n >= cap) break;
        dst[n++] = static_cast<uint8_t>(c);
      }
      if (mode == 1 && n >= cap) break;
      p = rd->p;
      e = rd->end;
      continue;
    }
    uint8_t c = *p;
    if (pcx_isrun(c)) {
      int64_t k = c & 0x3F;
      if (k > cap - n) k = cap - n;
      memset(dst + n, p[1], static_cast<size_t>(k));
      n += k;
      p += 2;
    } else {
      if (n >= cap) {
        p++;
        break;
      }
      size_t room = static_cast<size_t>(e - p);
      if (static_cast<int64_t>(room) > cap - n) room = static_cast<size_t>(cap - n);
      size_t k = pcx_literals(p, room);
      memcpy(dst + n, p, k);
      n += static_cast<int64_t>(k);
      p += k;
    }
    if (mode == 1 && n >= cap) break;
  }
  rd->p = p;
  s->n = n;
}

// Runs the decoding loop over the pixel codes. Stream bytes past the width of a
// padded line are dropped; after the picture (mode 1 only) every byte is stored.
// Mode 0 ends at the first literal after the picture is complete; both end at the
// end of the bytes, and when the sink is full. general: take the line-tracking
// loop even where the fast one would do (the tests compare the two).
static void pcx_run(imgrd* rd, const pcxgeom& g, int mode, pcxsink* s, bool general = false) {
  if (s->dst && g.stride == g.w && !general) {
    pcx_runfast(rd, mode, s);
    return;
  }
  int64_t lines = 0, col = 0;  // place in the picture stream
  auto put = [&](uint8_t v) -> bool {  // false: the sink is full
    if (lines < g.h) {
      bool pixel = col < g.w;
      if (++col == g.stride) {
        col = 0;
        lines++;
      }
      if (!pixel) return true;
    }
    if (s->n >= s->cap) return false;
    if (s->dst)
      s->dst[s->n] = v;
    else
      fputc(v, s->out);
    s->n++;
    return true;
  };
  auto done = [&]() { return mode == 0 ? lines >= g.h : s->n >= s->cap; };
  for (;;) {
    int c = imgrd_byte(rd);
    if (c < 0) return;
    if ((c & 0xC0) == 0xC0) {
      int v = imgrd_byte(rd);
      if (v < 0) return;
      for (int k = c & 0x3F; k > 0 && !done(); k--)
        if (!put(static_cast<uint8_t>(v))) return;
      if (mode == 1 && done()) return;
    } else {
      if (done()) return;
      if (!put(static_cast<uint8_t>(c))) return;
      if (mode == 1 && done()) return;
    }
  }
}

// Checks a header against the caller's buffer, records the size and decodes.
static int pcx_body(const uint8_t* hdr, imgrd* rd, uint8_t* dst, size_t dstsize, int mode,
                    bool general = false) {
  pcxgeom g = pcx_geom(hdr);
  pcxsink s;
  s.dst = dst;
  if (mode == 0) {
    if (g.w * g.h > static_cast<int64_t>(dstsize)) return 2;
    s.cap = g.w * g.h;
  } else {
    s.cap = static_cast<int64_t>(dstsize < kPcx64k ? dstsize : kPcx64k);
    memset(dst, 0, static_cast<size_t>(s.cap));
  }
  pcx_newsize(g);
  pcx_run(rd, g, mode, &s, general);
  pcxstate.stored = s.n;
  return 0;
}

static int pcx_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize, int mode,
                   bool general) {
  pcxstate.stored = 0;
  if (size == 0) return 1;
  if (size < static_cast<size_t>(kPcxHeader)) return 3;
  imgrd rd;
  imgrd_mem(&rd, data + kPcxHeader, size - kPcxHeader);
  return pcx_body(data, &rd, dst, dstsize, mode, general);
}

int pcx_decode_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize, int mode) {
  return pcx_mem(data, size, dst, dstsize, mode, false);
}

int pcx_decode_mem_general(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize,
                           int mode) {
  return pcx_mem(data, size, dst, dstsize, mode, true);
}

// Size of an open file, its place left at the start; -1 when it cannot be found.
static long pcx_filesize(FILE* f) {
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long n = ftell(f);
  if (fseek(f, 0, SEEK_SET) != 0) return -1;
  return n;
}

// Opens a PCX and reads its header. 0 ready (f open, at the pixel codes);
// 1 cannot be opened or empty; 3 shorter than the header (f closed in both).
static int pcx_open(const char* path, FILE** f, uint8_t* hdr, long* size) {
  *f = qtfopen_build(path, "rb");
  if (!*f) return 1;
  *size = pcx_filesize(*f);
  if (*size <= 0) {
    qtfclose_build(*f);
    return 1;
  }
  if (*size < kPcxHeader || fread(hdr, 1, kPcxHeader, *f) != static_cast<size_t>(kPcxHeader)) {
    qtfclose_build(*f);
    return 3;
  }
  return 0;
}

int pcx_load(const char* path, uint8_t* dst, size_t dstsize, uint8_t) {
  // A frame-sized file is read whole in one read and decoded from memory; a
  // larger one streams through the reader.
  pcxstate.stored = 0;
  pcxstate.notgrey[0] = 0;
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 1;
  setvbuf(f, nullptr, _IONBF, 0);  // the size, then one read straight into the block
  long size = pcx_filesize(f);
  if (size <= 0) {
    qtfclose_build(f);
    return 1;
  }
  if (size > kPcxWholeFile) {
    pcx_greycheck(path, pcxstate.notgrey, sizeof pcxstate.notgrey);
    uint8_t hdr[kPcxHeader];
    int rc = 3;
    if (fread(hdr, 1, kPcxHeader, f) == static_cast<size_t>(kPcxHeader)) {
      imgrd rd;
      imgrd_file(&rd, f);
      rc = pcx_body(hdr, &rd, dst, dstsize, 0);
    }
    qtfclose_build(f);
    return rc;
  }
  uint8_t* data = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  size_t got = data ? fread(data, 1, static_cast<size_t>(size), f) : 0;
  qtfclose_build(f);
  int rc = data ? pcx_load_mem(data, got, dst, dstsize) : 1;  // no memory: as a file not read
  free(data);
  return rc;
}

int pcx_load_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize) {
  pcxstate.stored = 0;
  pcxstate.notgrey[0] = 0;
  int rc = size < static_cast<size_t>(kPcxHeader) ? 3 : pcx_decode_mem(data, size, dst, dstsize, 0);
  pcx_greycheck_mem(data, size, pcxstate.notgrey, sizeof pcxstate.notgrey);
  return rc;
}

int pcx_load64k(const char* path, uint8_t* dst, size_t dstsize) {
  pcxstate.stored = 0;
  FILE* f;
  uint8_t hdr[kPcxHeader];
  long size;
  int rc = pcx_open(path, &f, hdr, &size);
  if (rc) return rc;
  imgrd rd;
  imgrd_file(&rd, f);
  rc = pcx_body(hdr, &rd, dst, dstsize, 1);
  qtfclose_build(f);
  return rc;
}

int pcx_toraw(const char* pcxpath, const char* rawpath, uint8_t palflag) {
  pcxstate.stored = 0;
  FILE* f = qtfopen_build(pcxpath, "rb");
  if (!f) return 1;
  qwhole w;
  FILE* out = qwhole_open(&w, rawpath);
  if (!out) {
    qtfclose_build(f);
    return 1;
  }
  long size = pcx_filesize(f);
  uint8_t hdr[kPcxHeader];
  int rc = 0;
  if (size <= 0)
    rc = 1;
  else if (size < kPcxHeader || fread(hdr, 1, kPcxHeader, f) != static_cast<size_t>(kPcxHeader))
    rc = 3;
  if (rc == 0) {
    pcxgeom g = pcx_geom(hdr);
    pcx_newsize(g);
    pcxsink s;
    s.out = out;
    s.cap = g.w * g.h;
    imgrd rd;
    imgrd_file(&rd, f);
    pcx_run(&rd, g, 0, &s);
    pcxstate.stored = s.n;
    if (palflag == 1) {
      // The palette takes the place of the last pixel bytes, so the length stays;
      // a shorter picture (or PCX) gets as much of it as fits, from entry 0.
      uint8_t pal[kPcxPalette];
      long take = size < kPcxPalette ? size : kPcxPalette;
      if (take > s.n) take = static_cast<long>(s.n);
      size_t got = 0;
      if (fseek(f, size - (size < kPcxPalette ? size : kPcxPalette), SEEK_SET) == 0)
        got = fread(pal, 1, static_cast<size_t>(take), f);
      fflush(out);
      if (fseek(out, -take, SEEK_CUR) == 0) fwrite(pal, 1, got, out);
    }
  }
  // An empty or headless PCX still leaves its empty raw file. A name that cannot
  // take the raw file is the failed create it was, before any look at the PCX;
  // a raw file not written whole is 1 too, and the old one stays.
  int closed = qwhole_close(&w);
  if (closed == 1) pcxstate.stored = 0;
  if (closed == 1 || (closed == 2 && rc == 0)) rc = 1;
  qtfclose_build(f);
  return rc;
}

int pcx_palette(const char* path, uint8_t* pal) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 1;
  uint8_t raw[kPcxPalette];
  if (fseek(f, -kPcxPalette, SEEK_END) == 0 && fread(raw, 1, kPcxPalette, f) == kPcxPalette)
    for (int i = 0; i < kPcxPalette; i++) pal[i] = raw[i] / 4;
  qtfclose_build(f);
  return 0;
}
