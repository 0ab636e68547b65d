// hrconv: a raw 320 x 200 picture to a C64 hires bitmap, every non-zero pixel set.
#include <cstring>

#include "conv.h"
#include "platform.h"
#include "qobos.h"
#include "qobos/qfile.h"

int hrconv_main(int argc, char** argv);
int qob_appmain(int argc, char** argv);

extern const appinfo qob_appinfo;
const appinfo qob_appinfo = {
    "raw to hires converter", 1.0, "QOBOS on Linux", "(undefined)", "(undefined)", 0,
    "novidra,", kBuildConverter};

int qob_appmain(int argc, char** argv) { return hrconv_main(argc, argv); }

// Bit of a column inside its byte: the leftmost pixel is bit 7.
// The run's bitmap, cleared at each run.
struct hrconvrec {
  uint8_t bitmap[kConvBufSize] = {};
};
static hrconvrec hrconvstate;

static int hrconv_run(int argc, char** argv) {
  if (argc <= 1) {
    conv_usage(argv[0]);
    return 1;
  }
  uint32_t step = 1;
  if (argc > 2 && conv_readstep(argv[2], &step)) return 1;

  char name[kConvNameSize], src[kConvNameSize], out[kConvNameSize];
  if (conv_join(name, argv[1], "")) return 1;
  conv_cutdot(name);
  if (conv_join(src, name, ".raw")) return 1;
  printf("Source file name......%s\n", src);
  if (conv_join(out, name, ".bmp")) return 1;
  printf("Output #1 file name......%s\n", out);

  if (qexist(out)) {
    printf("Output file already exist * Please delete old files.\n");
    return 1;
  }
  if (conv_notregular(src)) return 1;
  FILE* in = dos_fopen(src, "rb");
  if (!in) {
    printf("Sorry the source file was unable to find.\n");
    return 1;
  }
  conv_rawsize("hrconv", src, dos_filesize(src), kConvPicture, 320);
  conv_out o;
  if (conv_create(&o, out)) {
    fclose(in);
    printf("Error while trying to create output file.\n");
    return 1;
  }
  fputc(0x00, o.f);
  fputc(0x20, o.f);
  uint8_t* bm = hrconvstate.bitmap;
  // Only the bitmap's bytes: the rest of the buffer is never written or read,
  // and clearing it would touch every page.
  memset(bm, 0, kConvBitmapBytes);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      int c = getc_unlocked(in);  // one thread: no lock a byte
      if (c == EOF) c = kConvSourceEnd;
      c64_setbit(bm, x, y, c != 0);
    }
  bool bad = ferror(in) != 0;
  fclose(in);
  if (bad) {
    conv_discard(&o);
    conv_say_readerror();
    return 1;
  }
  conv_putbitmap(o.f, bm, step);
  if (conv_close(&o)) return 1;
  printf("Convert successfully completed.\n");
  return 0;
}

int hrconv_main(int argc, char** argv) {
  conv_banner("raw to hires converter");
  int rc = hrconv_run(argc, argv);
  conv_exitline();
  return rc == 0 ? kConvOk : kConvFailed;
}
