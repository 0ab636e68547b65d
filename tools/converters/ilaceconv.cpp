// ilaceconv: a raw 640 x 200 picture to an interlaced pair of C64 hires bitmaps (.64a, .64b).
#include <cstring>

#include "conv.h"
#include "platform.h"
#include "qobos.h"
#include "qobos/le.h"
#include "qobos/qfile.h"

int ilaceconv_main(int argc, char** argv);
int qob_appmain(int argc, char** argv);

extern const appinfo qob_appinfo;
const appinfo qob_appinfo = {
    "(undefined)", 1.0, "(undefined)", "(undefined)", "(undefined)", 0, "novidra,",
    kBuildConverter};

int qob_appmain(int argc, char** argv) { return ilaceconv_main(argc, argv); }

// Bit of a column inside its byte: the leftmost pixel is bit 7.
// The run's bitmaps, cleared at each run: a from the even source columns, b from the odd.
struct ilacerec {
  uint8_t a[kConvBufSize] = {};
  uint8_t b[kConvBufSize] = {};
};
static ilacerec ilacestate;

static int ilaceconv_run(int argc, char** argv) {
  if (argc <= 1) {
    conv_hint();
    return 1;
  }
  char src[kConvNameSize], outa[kConvNameSize], outb[kConvNameSize];
  if (conv_join(src, argv[1], ".raw") || conv_join(outa, argv[1], ".64a") ||
      conv_join(outb, argv[1], ".64b"))
    return 1;
  printf("Source file name......%s\n", src);
  printf("Output #1 file name......%s\n", outa);
  printf("Output #2 file name......%s\n", outb);

  if (qexist(outa) || qexist(outb)) {
    printf("Output file already exist * Please delete old files.\n");
    return 1;
  }
  if (conv_notregular(src)) return 1;
  FILE* in = dos_fopen(src, "rb");
  if (!in) {
    printf("Sorry the source file was unable to find.\n");
    return 1;
  }
  conv_rawsize("ilaceconv", src, dos_filesize(src), 2 * kConvPicture, 640);
  conv_out a, b;
  if (conv_create(&a, outa) || conv_create(&b, outb)) {
    // Nothing of a half-made pair stays behind.
    conv_discard(&a);
    conv_discard(&b);
    fclose(in);
    printf("Error while trying to create output file.\n");
    return 1;
  }
  le_putw(0x2000, a.f);
  le_putw(0x6000, b.f);
  memset(ilacestate.a, 0, sizeof ilacestate.a);
  memset(ilacestate.b, 0, sizeof ilacestate.b);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 640; x++) {
      int c = getc_unlocked(in);  // one thread: no lock a byte
      if (c == EOF) c = kConvSourceEnd;
      if (c == 0) continue;
      int hx = x / 2;
      uint8_t* bm = (x & 1) ? ilacestate.b : ilacestate.a;
      c64_setbit(bm, hx, y, 1);
    }
  bool bad = ferror(in) != 0;
  fclose(in);
  if (bad) {
    conv_discard(&a);
    conv_discard(&b);
    conv_say_readerror();
    return 1;
  }
  conv_putbitmap(a.f, ilacestate.a, 1);
  conv_putbitmap(b.f, ilacestate.b, 1);
  if (conv_closepair(&a, &b)) return 1;
  printf("Conversion successfully completed!\n");
  return 0;
}

int ilaceconv_main(int argc, char** argv) {
  printf("*** RAW8 to interlaced hires graphic mode (VIC) ***\n");
  conv_version();
  int rc = ilaceconv_run(argc, argv);
  conv_exitline();
  return rc == 0 ? kConvOk : kConvFailed;
}
