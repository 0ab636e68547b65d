// mcpix: a raw or PCX 320 x 200 picture to a C64 multicolour bitmap, four levels by value / 65.
#include <cstring>

#include "conv.h"
#include "platform.h"
#include "qobos.h"
#include "qobos/qfile.h"

int mcpix_main(int argc, char** argv);
int qob_appmain(int argc, char** argv);

extern const appinfo qob_appinfo;
const appinfo qob_appinfo = {
    "raw to multi color converter", 1.0, "QOBOS on Linux", "(undefined)", "(undefined)", 0,
    "novidra,", kBuildConverter};

int qob_appmain(int argc, char** argv) { return mcpix_main(argc, argv); }

// The run's buffers, cleared at each run.
struct mcpixrec {
  uint8_t bitmap[kConvBufSize] = {};
  uint8_t pcx[kPcx64k] = {};  // a decoded PCX picture, its palette section behind it
};
static mcpixrec mcpixstate;

// The source bytes in order: the first 64000 of a decoded PCX, or a raw file's;
// past the end every byte reads as 255.
struct mcpixsource {
  FILE* f = nullptr;
  const uint8_t* mem = nullptr;
  size_t pos = 0;
};

static int mcpix_byte(mcpixsource* s) {
  if (s->mem) return s->pos < static_cast<size_t>(kConvPicture) ? s->mem[s->pos++] : kConvSourceEnd;
  int c = getc_unlocked(s->f);  // one thread: no lock a byte
  return c == EOF ? kConvSourceEnd : c;
}

static int mcpix_run(int argc, char** argv) {
  if (argc <= 1) {
    conv_usage(argv[0]);
    return 1;
  }
  uint32_t step = 1, mode = 0;
  if (argc > 2 && conv_readstep(argv[2], &step)) return 1;
  if (argc > 3) conv_readnum(argv[3], &mode);

  char name[kConvNameSize], raw[kConvNameSize], pcx[kConvNameSize], out[kConvNameSize];
  if (conv_join(name, argv[1], "")) return 1;
  conv_cutdot(name);
  if (conv_join(raw, name, ".raw") || conv_join(pcx, name, ".pcx") ||
      conv_join(out, name, ".bmp"))
    return 1;

  mcpixsource source;
  const char* src = raw;
  if (conv_notregular(raw)) return 1;
  if (!qexist(raw)) {
    if (conv_notregular(pcx)) return 1;
    if (!qexist(pcx)) {
      printf("Cannot find any matching image!\n");
      return 2;
    }
    // Decoded in memory: no temporary copy on disk.
    src = pcx;
    pcx_greywarn("mcpix", pcx);
    if (pcx_load64k(pcx, mcpixstate.pcx, sizeof mcpixstate.pcx) != 0) {
      conv_say_decodeerror();
      return 1;
    }
    source.mem = mcpixstate.pcx;
  }
  printf("Source file name......%s\n", src);
  printf("Output #1 file name......%s\n", out);
  if (qexist(out)) {
    printf("Output file already exist * Please delete old files.\n");
    return 1;
  }
  if (!source.mem) {
    source.f = dos_fopen(raw, "rb");
    if (!source.f) {
      printf("Sorry, the source file doesn't seem to exist.\n");
      return 1;
    }
    conv_rawsize("mcpix", raw, dos_filesize(raw), kConvPicture, 320);
  }
  conv_out o;
  if (conv_create(&o, out)) {
    if (source.f) fclose(source.f);
    printf("Error while trying to create the output file.\n");
    return 1;
  }
  fputc(0x00, o.f);
  fputc(0x20, o.f);
  // Only the bitmap's bytes: the rest of the buffer is never written or read,
  // and clearing it would touch every page.
  memset(mcpixstate.bitmap, 0, kConvBitmapBytes);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x += 2) {
      int p = mcpix_byte(&source);
      // Any other mode plots nothing: its bitmap stays clear.
      if (mode == 0) c64_putmc(mcpixstate.bitmap, x, y, p / 65);
      mcpix_byte(&source);  // the odd column
    }
  if (source.f) {
    bool bad = ferror(source.f) != 0;
    fclose(source.f);
    if (bad) {
      conv_discard(&o);
      conv_say_readerror();
      return 1;
    }
  }
  conv_putbitmap(o.f, mcpixstate.bitmap, step);
  if (conv_close(&o)) return 1;
  printf("Convert successfully completed.\n");
  return 0;
}

int mcpix_main(int argc, char** argv) {
  conv_banner("raw to multi color converter");
  int rc = mcpix_run(argc, argv);
  // A missing picture ends the run at once, without the exit line.
  if (rc != 2) conv_exitline();
  return rc == 0 ? kConvOk : kConvFailed;
}
