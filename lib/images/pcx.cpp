// PCX decoder: run-length pixel codes after a 128-byte header, the 768-byte palette at the end.
#include "qobos/pcx.h"

#include <bit>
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

static inline uint64_t pcx_ld64(const uint8_t* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}
static inline void pcx_st64(uint8_t* p, uint64_t w) { memcpy(p, &w, 8); }

// k bytes at d from the repeated word val (k bytes of a literal word when k <= 8),
// in 8-byte stores; *tail holds the 8 bytes at d as they were and then those at
// d + k: each store loads the word past it first, which no store has reached.
static inline void pcx_putwide(uint8_t* d, size_t k, uint64_t val, uint64_t* tail) {
  if (k > 8) {
    uint64_t after = pcx_ld64(d + k);
    for (size_t i = 0; i + 8 <= k; i += 8) pcx_st64(d + i, val);
    pcx_st64(d + k - 8, val);
    *tail = after;
  } else {
    uint64_t next = pcx_ld64(d + 8);
    pcx_st64(d, val);
    unsigned __int128 both = (static_cast<unsigned __int128>(next) << 64) | *tail;
    *tail = static_cast<uint64_t>(both >> (8 * k));
  }
}

// The bulk of a decode, where at least 16 code bytes and 72 bytes of room remain:
// every code is one 8-byte store (a literal span of up to 8 bytes, or a run),
// with no branch on its kind. A store may write past the decoded bytes; the 8
// bytes there are carried in `tail` as they were before (each step loads the
// next untouched word) and put back when the loop ends, so a file that stops
// early leaves the rest of the buffer exactly as it was.
static void pcx_runwide(const uint8_t** pp, const uint8_t* e, uint8_t* dst, int64_t* pn,
                        int64_t cap) {
  if constexpr (std::endian::native != std::endian::little) return;
  const uint8_t* p = *pp;
  if (e - p < 16 || cap - *pn < 72) return;
  const uint8_t* plast = e - 16;
  uint8_t* d = dst + *pn;
  uint8_t* dlast = dst + cap - 72;
  uint64_t tail = pcx_ld64(d);
  while (p <= plast && d <= dlast) {
    uint8_t c = p[0];
    uint64_t w = pcx_ld64(p);
    bool run = pcx_isrun(c);
    uint64_t m = w & (w << 1) & 0x8080808080808080ull;  // run bytes of the word
    size_t lits = m ? size_t(__builtin_ctzll(m) >> 3) : 8;   // at least 1: c is a literal
    size_t k = run ? size_t(c & 0x3F) : lits;
    uint64_t val = run ? p[1] * 0x0101010101010101ull : w;
    p += run ? 2 : lits;
    pcx_putwide(d, k, val, &tail);
    d += k;
  }
  pcx_st64(d, tail);
  *pp = p;
  *pn = d - dst;
}

// Bit i set where byte i of the 64 at p has both top bits set (a run code or a value).
static inline uint64_t pcx_highmask(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
  uint64_t m = 0;
  for (int i = 0; i < 4; i++) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i t = _mm_cmpeq_epi8(_mm_and_si128(v, top), top);
    m |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(t))) << (16 * i);
  }
  return m;
#else
  uint64_t m = 0;
  for (int i = 0; i < 64; i++) m |= static_cast<uint64_t>(pcx_isrun(p[i])) << i;
  return m;
#endif
}

static inline void pcx_mv16(uint8_t* d, const uint8_t* s) { memcpy(d, s, 16); }

// Bits set in x, in a few inline steps: x86-64's baseline has no popcount
// instruction, and the compiler's builtin is then a library call.
static inline int64_t pcx_popcount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int64_t>((x * 0x0101010101010101ull) >> 56);
}

// The bulk of a large decode, 64 code bytes at a time. Which bytes are run codes
// follows from the byte masks alone: in a row of bytes with both top bits set the
// first is a code, the next its value, and so on; a block that ends on a run code
// carries "value first" into the next. The literal spans between runs and the runs
// are then written in 16-byte stores that may pass the end of the decoded bytes by
// up to kPcxSpill - 1. The block's output length is counted first, so the bytes
// that follow it are kept (as they were) before the block and put back when the
// loop ends: a file that stops early leaves the rest of the buffer unchanged.
constexpr int64_t kPcxSpill = 32;

static void pcx_runblocks(const uint8_t** pp, const uint8_t* e, uint8_t* dst, int64_t* pn,
                          int64_t cap) {
  if constexpr (std::endian::native != std::endian::little) return;
  constexpr uint64_t kEven = 0x5555555555555555ull;
  const uint8_t* p = *pp;
  int64_t n = *pn;
  if (e - p < 80 || cap - n < kPcxSpill) return;
  uint8_t keep[kPcxSpill];  // the bytes at dst + n as they were
  memcpy(keep, dst + n, sizeof keep);
  uint64_t carry = 0;  // byte 0 of the block is the value of the last run code
  while (e - p >= 80) {
    uint64_t b = pcx_highmask(p) & ~carry;
    uint64_t starts = b & ~(b << 1);
    uint64_t evenrow = b & ~(b + (starts & kEven));  // rows that start at an even byte
    uint64_t runs = (evenrow & kEven) | (b & ~evenrow & ~kEven);
    uint64_t lits = ~(runs | (runs << 1) | carry);
    int64_t out = pcx_popcount(lits);
    for (uint64_t r = runs; r; r &= r - 1) out += p[__builtin_ctzll(r)] & 0x3F;
    if (cap - n - out < kPcxSpill || cap - n < 2 * kPcxSpill) break;
    uint8_t* d = dst + n;
    // Earlier stores end before d + kPcxSpill; what lies past that is untouched.
    if (out >= kPcxSpill) {
      memcpy(keep, d + out, sizeof keep);
    } else {
      uint8_t both[2 * kPcxSpill];
      memcpy(both, keep, sizeof keep);
      memcpy(both + kPcxSpill, d + kPcxSpill, sizeof keep);
      memcpy(keep, both + out, sizeof keep);
    }
    const uint8_t* lit = p + carry;
    for (uint64_t r = runs; r; r &= r - 1) {
      const uint8_t* code = p + __builtin_ctzll(r);
      size_t span = static_cast<size_t>(code - lit);
      pcx_mv16(d, lit);
      for (size_t i = 16; i < span; i += 16) pcx_mv16(d + i, lit + i);
      d += span;
      size_t k = code[0] & 0x3F;
      uint8_t v[16];
      memset(v, code[1], sizeof v);
      pcx_mv16(d, v);
      pcx_mv16(d + 16, v);
      for (size_t i = 32; i < k; i += 16) pcx_mv16(d + i, v);
      d += k;
      lit = code + 2;
    }
    for (const uint8_t* q = lit; q < p + 64; q += 16, d += 16) pcx_mv16(d, q);
    n += out;
    carry = runs >> 63;
    p += 64;
  }
  memcpy(dst + n, keep, sizeof keep);
  *pp = p + carry;  // a value byte left over belongs to the last run, already written
  *pn = n;
}

// The bulk of a decode dense in codes (short runs among literals), where at least
// 2 code bytes and 80 bytes of room remain: a literal is one byte store, a run one
// 8-byte store or a few. `tail` carries the 8 bytes at the output's end as they
// were (each step loads the next word that no store has reached) and puts them
// back when the loop ends, so a file that stops early leaves the rest of the
// buffer exactly as it was.
static void pcx_runbytes(const uint8_t** pp, const uint8_t* e, uint8_t* dst, int64_t* pn,
                         int64_t cap) {
  if constexpr (std::endian::native != std::endian::little) return;
  const uint8_t* p = *pp;
  if (e - p < 2 || cap - *pn < 80) return;
  const uint8_t* plim = e - 1;
  uint8_t* d = dst + *pn;
  uint8_t* dlim = dst + cap - 72;
  uint64_t tail = pcx_ld64(d);
  while (p < plim && d < dlim) {
    uint8_t c = p[0];
    if (pcx_isrun(c)) {
      size_t k = c & 0x3F;
      uint64_t val = p[1] * 0x0101010101010101ull;
      p += 2;
      pcx_putwide(d, k, val, &tail);
      d += k;
    } else {
      uint64_t next = pcx_ld64(d + 8);
      d[0] = c;
      tail = (tail >> 8) | (next << 56);
      d++;
      p++;
    }
  }
  pcx_st64(d, tail);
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
  // Codes dense in the pixels (more than one for every two) are short runs among
  // literals, where byte steps pay; sparser ones take the block and word steps.
  bool dense = (e - p) * 2 > cap - n;
  if (!dense) pcx_runblocks(&p, e, dst, &n, cap);
  for (;;) {
    if (dense)
      pcx_runbytes(&p, e, dst, &n, cap);
    else
      pcx_runwide(&p, e, dst, &n, cap);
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
  FILE* out = qtfopen_build(rawpath, "wb");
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
  qtfclose_build(out);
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
