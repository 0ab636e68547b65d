// PCX pictures whose indexes are not grey levels: what a file holds, told before it is decoded.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/pcx.h"

constexpr int kPcxBitsAt = 3;      // bits per pixel and plane
constexpr int kPcxPlanesAt = 65;   // colour planes
constexpr uint8_t kPcxPalMark = 0x0C;

// hdr: the header (got bytes of it); pal: the 769 bytes before the end, or null.
static int pcx_greyclass(const uint8_t* hdr, size_t got, const uint8_t* pal, char* what, size_t size) {
  if (size) what[0] = 0;
  if (got < static_cast<size_t>(kPcxHeader)) return -1;  // the decoders report a short file themselves
  if (hdr[kPcxPlanesAt] != 1) {
    snprintf(what, size, "%u planes", (unsigned)hdr[kPcxPlanesAt]);
    return 1;
  }
  if (hdr[kPcxBitsAt] != 8) {
    snprintf(what, size, "%u bits per pixel", (unsigned)hdr[kPcxBitsAt]);
    return 1;
  }
  if (!pal || pal[0] != kPcxPalMark) {
    snprintf(what, size, "no 256-colour palette");
    return 1;
  }
  for (int i = 0; i < 256; i++)
    if (pal[1 + 3 * i] != i || pal[2 + 3 * i] != i || pal[3 + 3 * i] != i) {
      snprintf(what, size, "palette is not the grey ramp");
      return 1;
    }
  return 0;
}

int pcx_greycheck(const char* path, char* what, size_t size) {
  if (size) what[0] = 0;
  FILE* f = dos_fopen(path, "rb");
  if (!f) return -1;
  uint8_t hdr[kPcxHeader];
  uint8_t pal[kPcxPalette + 1];
  size_t got = fread(hdr, 1, sizeof hdr, f);
  long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  bool haspal = end >= kPcxHeader + (long)sizeof pal && fseek(f, end - (long)sizeof pal, SEEK_SET) == 0 &&
                fread(pal, 1, sizeof pal, f) == sizeof pal;
  fclose(f);
  return pcx_greyclass(hdr, got, haspal ? pal : nullptr, what, size);
}

int pcx_greycheck_mem(const uint8_t* data, size_t n, char* what, size_t size) {
  const size_t palbytes = kPcxPalette + 1;
  const uint8_t* pal = n >= kPcxHeader + palbytes ? data + n - palbytes : nullptr;
  return pcx_greyclass(data, n < static_cast<size_t>(kPcxHeader) ? n : kPcxHeader, pal, what, size);
}

void pcx_greysay(const char* prog, const char* path, const char* what) {
  fprintf(stderr,
          "%s: %s: %s; its palette indexes are read as grey levels "
          "(see \"Making input pictures\" in the README).\n",
          prog, path, what);
}

void pcx_greywarn(const char* prog, const char* path) {
  char what[64];
  if (pcx_greycheck(path, what, sizeof what) == 1) pcx_greysay(prog, path, what);
}
