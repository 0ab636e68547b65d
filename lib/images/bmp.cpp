// BMP pictures: the reader of uncompressed 8- and 24-bit files, the header templates and writers.
#include "qobos/bmp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/img.h"
#include "qobos/imgrd.h"
#include "qobos/le.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"

// Little-endian fields of the templates.
static constexpr std::array<uint8_t, kBmpHeader> kHdr8 = {
    'B', 'M', 0x38, 0xFE, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0,
    0x40, 0x01, 0, 0, 0xC8, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Bytes 2 and 3 (0x38 and 0xEE here, 0x38 and 0xFE in the 8-bit template) are what bmp_view tells
// the two kinds by. bmp_setsize leaves them alone, so they stay the same for every picture size.
static constexpr std::array<uint8_t, kBmpHeader> kHdr24 = {
    'B', 'M', 0x38, 0xEE, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0, 0, 0,
    0x40, 0x01, 0, 0, 0xC8, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Working copies: the writers patch width and height into them, and the values stay until the next
// writer or bmp_reset.
std::array<uint8_t, kBmpHeader> bmphdr8 = kHdr8;
std::array<uint8_t, kBmpHeader> bmphdr24 = kHdr24;
bmprec bmpstate;

void bmp_reset() {
  bmphdr8 = kHdr8;
  bmphdr24 = kHdr24;
  bmpstate = {};
}

// ---------------------------------------------------------------- reader

// Reads a BMP from its first byte; size is the file's length.
static int bmp_read(imgrd* rd, uint64_t size, uint8_t* dst, size_t dstsize) {
  // Results: 0 for a decoded 8-bit picture, 3 without the "BM" signature, 4 for a short header or
  // a layout or size not handled. 1 is returned both for a decoded 24-bit picture and for an
  // unsupported depth; bmpstate.depth tells them apart.
  uint8_t h[kBmpHeader] = {};
  size_t hgot = imgrd_read(rd, h, kBmpHeader);
  if (hgot < 2 || h[0] != 'B' || h[1] != 'M') return 3;
  if (hgot < static_cast<size_t>(kBmpHeader)) return 4;
  int depth = h[28];
  int32_t w32 = static_cast<int32_t>(le_peekl(h + 18));
  int32_t h32 = static_cast<int32_t>(le_peekl(h + 22));
  // Recorded before the checks, so a refused picture still reports its depth and size.
  bmpstate.depth = depth;
  bmpstate.w = w32;
  bmpstate.h = h32;
  if (depth != 8 && depth != 24) return 1;
  uint32_t infosize = le_peekl(h + 14);
  if (infosize < 40 || le_peekw(h + 26) != 1 || le_peekl(h + 30) != 0) return 4;
  // A negative height, which marks rows stored top down, is refused here. Two sides of up to 65535
  // can multiply past 32 bits, hence the 64-bit product below.
  if (w32 < 0 || h32 < 0 || w32 > 0xFFFF || h32 > 0xFFFF) return 4;
  int64_t w = w32, ht = h32;
  if (w * ht > static_cast<int64_t>(dstsize)) return 4;

  // The pixels start where the header says; a field pointing into the header
  // is taken as the library's own layout (full palette, or none).
  uint64_t offset = le_peekl(h + 10);
  if (offset < 14 + uint64_t(infosize)) offset = depth == 8 ? kBmpPalette8 : kBmpHeader;
  // The offset is at least 54 by now, so the subtraction cannot wrap. If the file ends before its
  // pixels, stored becomes -1 and the row loop leaves it so; otherwise it counts the pixel bytes
  // really read, without padding.
  int64_t stored = imgrd_skip(rd, static_cast<size_t>(offset - kBmpHeader)) == offset - kBmpHeader ? 0 : -1;

  // Standard files pad each row to four bytes; the library's own files of other
  // widths do not, and are told apart by their length.
  int64_t row = w * (depth / 8);
  int64_t padded = (row + 3) & ~int64_t(3);
  int64_t pad = 0;
  // A 24-bit picture 3 wide and 2 high has rows of 9 bytes, padded to 12. With pixels at 54, a
  // file of 78 bytes or more is read with 3 bytes of padding per row, one of 72 bytes with none.
  if (padded != row && size >= offset + uint64_t(padded * ht)) pad = padded - row;

  // Past the end of the file every byte reads as -1 (255 as a pixel).
  constexpr int64_t kChunk = 512;  // pixels of a 24-bit row read at a time
  uint8_t tmp[3 * kChunk];
  for (int64_t r = 0; r < ht; r++) {
    // The file holds the bottom row first, so file row 0 lands in the last row of dst.
    uint8_t* out = dst + (ht - 1 - r) * w;
    if (depth == 8) {
      size_t got = imgrd_read(rd, out, static_cast<size_t>(w));
      if (stored >= 0) stored += static_cast<int64_t>(got);
      memset(out + got, 0xFF, static_cast<size_t>(w) - got);
    } else {
      for (int64_t c = 0; c < w; c += kChunk) {
        int64_t k = w - c < kChunk ? w - c : kChunk;
        int64_t got = static_cast<int64_t>(imgrd_read(rd, tmp, static_cast<size_t>(3 * k)));
        if (stored >= 0) stored += got;
        for (int64_t j = 0; j < k; j++) {
          int v[3];
          // A pixel wholly past the end gives -3 / 3 = -1, stored as 255. One cut after its first
          // byte, say 30, gives (30 - 1 - 1) / 3 = 9.
          for (int q = 0; q < 3; q++) v[q] = 3 * j + q < got ? tmp[3 * j + q] : -1;
          out[c + j] = static_cast<uint8_t>((v[0] + v[1] + v[2]) / 3);
        }
      }
    }
    imgrd_skip(rd, static_cast<size_t>(pad));
  }
  // Set only for a decoded picture; a refused one leaves the earlier imgsize in place.
  imgsize.w = w32;
  imgsize.h = h32;
  bmpstate.stored = stored;
  return depth == 24 ? 1 : 0;
}

int bmp_decode_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize) {
  bmpstate = {};
  imgrd rd;
  imgrd_mem(&rd, data, size);
  return bmp_read(&rd, size, dst, dstsize);
}

int bmp_load(const char* path, uint8_t* dst, size_t dstsize) {
  bmpstate = {};
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 2;
  // The length serves only the padding test in bmp_read. If it cannot be found it stays 0, and the
  // rows are read as unpadded.
  uint64_t size = 0;
  if (fseek(f, 0, SEEK_END) == 0) {
    long n = ftell(f);
    if (n > 0) size = static_cast<uint64_t>(n);
  }
  fseek(f, 0, SEEK_SET);
  imgrd rd;
  imgrd_file(&rd, f);
  int rc = bmp_read(&rd, size, dst, dstsize);
  qtfclose_build(f);
  return rc;
}

// Puts into words what a header holds: the depth, then only the fields that differ from what
// bmp_read accepts, such as "16 bits per pixel, compression 3". The text stays empty when the file
// cannot be opened.
void bmp_describe(const char* path, char* what, size_t size) {
  if (size == 0) return;
  what[0] = 0;
  FILE* f = dos_fopen(path, "rb");
  if (!f) return;
  uint8_t h[kBmpHeader] = {};
  size_t got = fread(h, 1, sizeof h, f);
  fclose(f);
  if (got < 2 || h[0] != 'B' || h[1] != 'M') {
    snprintf(what, size, "no BMP header");
    return;
  }
  if (got < static_cast<size_t>(kBmpHeader)) {
    snprintf(what, size, "a header cut short");
    return;
  }
  char part[48];
  std::string says = std::to_string(le_peekw(h + 28)) + " bits per pixel";
  if (le_peekl(h + 14) < 40) {
    snprintf(part, sizeof part, ", a %u-byte info header", static_cast<unsigned>(le_peekl(h + 14)));
    says += part;
  }
  if (le_peekw(h + 26) != 1) {
    snprintf(part, sizeof part, ", %u planes", static_cast<unsigned>(le_peekw(h + 26)));
    says += part;
  }
  if (le_peekl(h + 30) != 0) {
    snprintf(part, sizeof part, ", compression %u", static_cast<unsigned>(le_peekl(h + 30)));
    says += part;
  }
  if (static_cast<int32_t>(le_peekl(h + 22)) < 0) says += ", rows top down";
  snprintf(what, size, "%s", says.c_str());
}

// A result of 0 can mean a stored zero as well as a file that could not be opened or positioned;
// the signature is not looked at.
static uint32_t bmp_word(const char* path, long at) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return 0;
  uint32_t v = fseek(f, at, SEEK_SET) == 0 ? le_getw(f) : 0;
  qtfclose_build(f);
  return v;
}

uint32_t bmp_width(const char* path) { return bmp_word(path, 18); }
uint32_t bmp_height(const char* path) { return bmp_word(path, 22); }

// ---------------------------------------------------------------- writers

// Width into bytes 18-19, height into 22-23 of a template, in place.
static void bmp_setsize(std::array<uint8_t, kBmpHeader>& hdr, int32_t w, int32_t h) {
  // A width of 320 becomes 0x40, 0x01. The upper two bytes of each field keep the template's
  // zeros.
  hdr[18] = static_cast<uint8_t>(w & 0xFF);
  hdr[19] = static_cast<uint8_t>((w / 256) & 0xFF);
  hdr[22] = static_cast<uint8_t>(h & 0xFF);
  hdr[23] = static_cast<uint8_t>((h / 256) & 0xFF);
}

// A BMP is a whole file: written beside its name and put in place when
// complete (one at a time; the captures are written in the foreground).
static qwhole bmpout;

// Starts the one output file in bmpout and writes the header; the handle must go back through
// bmp_finish, which completes the file.
static FILE* bmp_create(const char* path, const std::array<uint8_t, kBmpHeader>& hdr) {
  FILE* f = qwhole_open(&bmpout, path);
  if (!f) return nullptr;
  for (uint8_t b : hdr) fputc(b, f);
  return f;
}

// Gives 0 or EOF, so a writer's result tells a failed finish from 1 (not created) and 2 (arguments
// refused).
static int bmp_finish(FILE* f) { return f == bmpout.f && qwhole_close(&bmpout) == 0 ? 0 : EOF; }

// The picture has 320 bytes to a row whatever w is, and its row 199 is written first: h = 100
// saves rows 199 down to 100, the lower half. Rows get no padding, which bmp_read recognises by
// the file length.
int bmp_savegrey(const char* path, const uint8_t* picture, int32_t w, int32_t h) {
  if (w < 0 || w > 320 || h < 0 || h > 200) return 2;
  bmp_setsize(bmphdr8, w, h);
  FILE* f = bmp_create(path, bmphdr8);
  if (!f) return 1;
  for (int i = 0; i < 256; i++) {
    fputc(i, f);
    fputc(i, f);
    fputc(i, f);
    fputc(0, f);
  }
  for (int32_t i = 0; i < h; i++)
    for (int32_t c = 0; c < w; c++) fputc(picture[(199 - i) * 320 + c], f);
  return bmp_finish(f);
}

// The shadow palette holds red, green, blue in 6 bits, while the file wants blue, green, red, 0 in
// 8 bits: 63 becomes 252, which bmp_view shifts back to 63.
static void bmp_putshadow(FILE* f) {
  for (const auto& e : glpalshadow.ent) {
    fputc(static_cast<uint8_t>(e[2] << 2), f);
    fputc(static_cast<uint8_t>(e[1] << 2), f);
    fputc(static_cast<uint8_t>(e[0] << 2), f);
    fputc(0, f);
  }
}

static bool bmp_framesize(const uint8_t* frame, int32_t* w, int32_t* h) {
  *w = glsystem.width > 0 ? glsystem.width : 0;
  *h = glsystem.height > 0 ? glsystem.height : 0;
  // A null frame passes only when there are no pixels to read from it.
  return frame || *w == 0 || *h == 0;
}

int bmp_saveframe8(const char* path, const uint8_t* frame) {
  int32_t w, h;
  if (!bmp_framesize(frame, &w, &h)) return 2;
  bmp_setsize(bmphdr8, w, h);
  FILE* f = bmp_create(path, bmphdr8);
  if (!f) return 1;
  bmp_putshadow(f);
  for (int64_t y = h - 1; y >= 0; y--) fwrite(frame + y * w, 1, static_cast<size_t>(w), f);
  return bmp_finish(f);
}

int bmp_saveframe8x2(const char* path, const uint8_t* frame) {
  int32_t w, h;
  if (!bmp_framesize(frame, &w, &h)) return 2;
  bmp_setsize(bmphdr8, w * 2, h * 2);
  FILE* f = bmp_create(path, bmphdr8);
  if (!f) return 1;
  bmp_putshadow(f);
  for (int64_t i = 0; i < int64_t(h) * 2; i++) {
    const uint8_t* row = frame + (h - 1 - i / 2) * int64_t(w);
    for (int32_t x = 0; x < w; x++) {
      fputc(row[x], f);
      fputc(row[x], f);
    }
  }
  return bmp_finish(f);
}

int bmp_saveframe32(const char* path, const uint8_t* frame) {
  int32_t w, h;
  if (!bmp_framesize(frame, &w, &h)) return 2;
  bmp_setsize(bmphdr24, w, h);
  FILE* f = bmp_create(path, bmphdr24);
  if (!f) return 1;
  for (int64_t y = h - 1; y >= 0; y--) {
    const uint8_t* row = frame + y * w * 4;
    // The frame has four bytes to a pixel; the first three are written in their stored order and
    // the fourth is dropped.
    for (int32_t x = 0; x < w; x++) fwrite(row + 4 * x, 1, 3, f);
  }
  return bmp_finish(f);
}

int bmp_saveframe(const char* path) {
  if (glsystem.bpp == 8) return bmp_saveframe8(path, glsystem.fb);
  if (glsystem.bpp == 32) return bmp_saveframe32(path, glsystem.fb);
  // Any other depth writes nothing and is itself the result, 16 for a 16-bit mode.
  return glsystem.bpp;
}

int bmp_save24raw(const char* path, const uint8_t* data, int32_t w, int32_t h) {
  if (w < 0 || w > 320 || h < 0 || h > 200) return 2;
  bmp_setsize(bmphdr24, w, h);
  FILE* f = bmp_create(path, bmphdr24);
  if (!f) return 1;
  // Source rows are 1280 bytes, 320 pixels of four bytes, and are taken upward from row 199 as in
  // bmp_savegrey.
  for (int32_t i = 0; i < h; i++)
    for (int32_t c = 0; c < w; c++) fwrite(data + (199 - i) * 1280 + 4 * c, 1, 3, f);
  return bmp_finish(f);
}

// ---------------------------------------------------------------- viewer

int bmp_view(const char* path) {
  // The mode changes before the file is opened, so results 1 and 2 also leave the screen in mode
  // 0x13.
  gl_setmode(0x13);
  FILE* f = qtfopen(path, "rb");
  if (!f) return 1;
  imgrd rd;
  imgrd_file(&rd, f);
  uint8_t h[kBmpHeader] = {};
  imgrd_read(&rd, h, kBmpHeader);
  // Only the marks of the two templates are accepted; a BMP with other size bytes returns 2. The
  // zeroed buffer makes a file cut short here fail the test too.
  bool own = h[0] == 'B' && h[1] == 'M' && h[2] == 0x38;
  int kind = own && h[3] == 0xEE ? 24 : own && h[3] == 0xFE ? 8 : 0;
  if (kind == 0) {
    qtfclose(f);
    return 2;
  }
  // The screen copy moves a whole 64 KB window; the picture fills its first 64000 bytes.
  std::vector<uint8_t> pic(kPutscreenBytes, 0);
  if (kind == 24) {
    // The 24-bit pixels are averaged to one brightness below, which needs a grey palette to show
    // as such.
    gl_setpal_grey();
  } else {
    for (unsigned i = 0; i < 256; i++) {
      int b = imgrd_byte(&rd), g = imgrd_byte(&rd), r = imgrd_byte(&rd);
      imgrd_byte(&rd);
      // Past the end of the file a component reads as 255.
      gl_setpal(i, uint8_t(r) >> 2, uint8_t(g) >> 2, uint8_t(b) >> 2);
    }
    imgrd_skip(&rd, kBmpPalette8 - kBmpHeader - 1024);
  }
  // Always reads 320 x 200 without looking at the header's size. Rows of 320 or 960 bytes are
  // multiples of four, so there is no padding to skip.
  for (int r = 0; r < 200; r++) {
    uint8_t* out = pic.data() + (199 - r) * 320;
    for (int c = 0; c < 320; c++) {
      if (kind == 8) {
        out[c] = static_cast<uint8_t>(imgrd_byte(&rd));
      } else {
        int b = imgrd_byte(&rd), g = imgrd_byte(&rd), rr = imgrd_byte(&rd);
        out[c] = static_cast<uint8_t>((b + g + rr) / 3);
      }
    }
  }
  qtfclose(f);
  gl_putscreen(pic.data(), static_cast<uint32_t>(pic.size()));
  return 0;
}
