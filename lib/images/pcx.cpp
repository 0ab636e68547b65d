// PCX decoder: run-length pixel codes after a 128-byte header, the 768-byte palette at the end.
#include "qobos/pcx.h"

#include <cstring>

#include "qobos/img.h"
#include "qobos/imgrd.h"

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
  g.w = int64_t(hdr[8] | hdr[9] << 8) + 1;
  g.h = int64_t(hdr[10] | hdr[11] << 8) + 1;
  int64_t bpl = hdr[66] | hdr[67] << 8;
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

// Runs the decoding loop over the pixel codes. Stream bytes past the width of a
// padded line are dropped; after the picture (mode 1 only) every byte is stored.
// Mode 0 ends at the first literal after the picture is complete; both end at the
// end of the bytes, and when the sink is full.
static void pcx_run(imgrd* rd, const pcxgeom& g, int mode, pcxsink* s) {
  if (s->dst && g.stride == g.w) {
    // Unpadded lines into a buffer: the picture is complete exactly when the sink
    // (w x h in mode 0) is full, so the count alone decides.
    uint8_t* dst = s->dst;
    int64_t n = s->n, cap = s->cap;
    for (;;) {
      int c = imgrd_byte(rd);
      if (c < 0) break;
      if ((c & 0xC0) == 0xC0) {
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
    }
    s->n = n;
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
static int pcx_body(const uint8_t* hdr, imgrd* rd, uint8_t* dst, size_t dstsize, int mode) {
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
  pcx_run(rd, g, mode, &s);
  pcxstate.stored = s.n;
  return 0;
}

int pcx_decode_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize, int mode) {
  pcxstate.stored = 0;
  if (size == 0) return 1;
  if (size < static_cast<size_t>(kPcxHeader)) return 3;
  imgrd rd;
  imgrd_mem(&rd, data + kPcxHeader, size - kPcxHeader);
  return pcx_body(data, &rd, dst, dstsize, mode);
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
  *f = img_fopen(path, "rb");
  if (!*f) return 1;
  *size = pcx_filesize(*f);
  if (*size <= 0) {
    img_fclose(*f);
    return 1;
  }
  if (*size < kPcxHeader || fread(hdr, 1, kPcxHeader, *f) != static_cast<size_t>(kPcxHeader)) {
    img_fclose(*f);
    return 3;
  }
  return 0;
}

static int pcx_loadfile(const char* path, uint8_t* dst, size_t dstsize, int mode) {
  pcxstate.stored = 0;
  FILE* f;
  uint8_t hdr[kPcxHeader];
  long size;
  int rc = pcx_open(path, &f, hdr, &size);
  if (rc) return rc;
  imgrd rd;
  imgrd_file(&rd, f);
  rc = pcx_body(hdr, &rd, dst, dstsize, mode);
  img_fclose(f);
  return rc;
}

int pcx_load(const char* path, uint8_t* dst, size_t dstsize, uint8_t) {
  return pcx_loadfile(path, dst, dstsize, 0);
}

int pcx_load64k(const char* path, uint8_t* dst, size_t dstsize) {
  return pcx_loadfile(path, dst, dstsize, 1);
}

int pcx_toraw(const char* pcxpath, const char* rawpath, uint8_t palflag) {
  pcxstate.stored = 0;
  FILE* f = img_fopen(pcxpath, "rb");
  if (!f) return 1;
  FILE* out = img_fopen(rawpath, "wb");
  if (!out) {
    img_fclose(f);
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
  img_fclose(out);
  img_fclose(f);
  return rc;
}

int pcx_palette(const char* path, uint8_t* pal) {
  FILE* f = img_fopen(path, "rb");
  if (!f) return 1;
  uint8_t raw[kPcxPalette];
  if (fseek(f, -kPcxPalette, SEEK_END) == 0 && fread(raw, 1, kPcxPalette, f) == kPcxPalette)
    for (int i = 0; i < kPcxPalette; i++) pal[i] = raw[i] / 4;
  img_fclose(f);
  return 0;
}
