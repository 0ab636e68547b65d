// mcconv: a raw or PCX 320 x 200 picture to a C64 multicolour bitmap, eight dithered levels.
#include <cstring>

#include "conv.h"
#include "platform.h"
#include "qobos.h"
#include "qobos/qfile.h"

int mcconv_main(int argc, char** argv);
int qob_appmain(int argc, char** argv);

extern const appinfo qob_appinfo;
const appinfo qob_appinfo = {
    "raw to multi color converter", 1.0, "QOBOS on Linux", "(undefined)", "(undefined)", 0,
    "novidra,", kBuildConverter};

int qob_appmain(int argc, char** argv) { return mcconv_main(argc, argv); }

constexpr long kMcconvMaxSource = 64000;  // largest source file, in bytes

// The run's buffers, cleared at each run.
struct mcconvrec {
  uint8_t picture[kConvBufSize] = {};
  uint8_t bitmap[kConvBufSize] = {};
  uint8_t decoded[kConvPicture] = {};  // the raw source, or the decoded PCX
};
static mcconvrec mcconvstate;

// Where a source of s bytes goes: centred by rows of 320 unless it is a whole picture.
static size_t mcconv_offset(size_t s) {
  if (s == static_cast<size_t>(kConvPicture)) return 0;
  return (100 - s / 640) * 320;
}

static void mcconv_place(const uint8_t* data, size_t s) {
  memcpy(mcconvstate.picture + mcconv_offset(s), data, s);
}

static int mcconv_sizeerror() {
  printf("Illegal file size(<=64000 bytes).\n");
  return 1;
}

// The raw source, read with a bound: a file that grew after its size was taken is
// refused like any file over the limit. 0 placed; 1 refused (message printed).
static int mcconv_loadraw(const char* src) {
  FILE* f = dos_fopen(src, "rb");
  if (!f) {
    printf("Sorry, unable to find the source file.\n");
    return 1;
  }
  uint8_t* data = mcconvstate.decoded;
  size_t s = fread(data, 1, kConvPicture, f);
  bool more = s == static_cast<size_t>(kConvPicture) && fgetc(f) != EOF;
  bool bad = ferror(f) != 0;
  fclose(f);
  if (bad) {
    conv_say_readerror();
    return 1;
  }
  if (more) return mcconv_sizeerror();
  conv_rawsize("mcconv", src, static_cast<long>(s), kConvPicture, 320);
  mcconv_place(data, s);
  return 0;
}

// The PCX source: decoded in memory; its length is the number of pixels the file
// really holds, at most its width x height, as a raw copy of it would have.
// 0 placed; 1 refused (message printed).
static int mcconv_loadpcx(const char* src) {
  uint8_t* a = mcconvstate.decoded;
  pcx_greywarn("mcconv", src);
  memset(a, 0x00, kConvPicture);
  int r = pcx_load(src, a, kConvPicture);
  if (r == 2) {
    printf("Picture too large(<=64000 pixels).\n");
    return 1;
  }
  if (r != 0) {
    conv_say_decodeerror();
    return 1;
  }
  mcconv_place(a, static_cast<size_t>(pcxstate.stored));
  return 0;
}

static int mcconv_ispcx(const char* name) {
  size_t n = strlen(name);
  return n >= 3 && strcmp(name + n - 3, "pcx") == 0;
}

static int mcconv_run(int argc, char** argv) {
  if (argc <= 1) {
    conv_usage(argv[0]);
    return 1;
  }
  uint32_t step = 1;
  if (argc > 2 && conv_readstep(argv[2], &step)) return 1;

  char name[kConvNameSize];
  if (conv_join(name, argv[1], "")) return 1;
  int ispcx = mcconv_ispcx(name);
  if (!ispcx) conv_cutdot(name);
  char src[kConvNameSize];
  if (conv_join(src, name, ispcx ? "" : ".raw")) return 1;
  printf("Source file name......%s\n", src);
  conv_cutdot(name);
  char out[kConvNameSize];
  if (conv_join(out, name, ".bmp")) return 1;
  printf("Output #1 file name......%s\n", out);

  if (qexist(out)) {
    printf("Output file already exist * Please delete old files.\n");
    return 1;
  }
  if (conv_notregular(src)) return 1;
  if (!qexist(src)) {
    printf("Sorry, unable to find the source file.\n");
    return 1;
  }
  if (qfilesize(src) > kMcconvMaxSource) return mcconv_sizeerror();

  memset(mcconvstate.picture, 0, sizeof mcconvstate.picture);
  if ((ispcx ? mcconv_loadpcx(src) : mcconv_loadraw(src)) != 0) return 1;

  conv_out o;
  if (conv_create(&o, out)) {
    printf("Error while trying to create output file.\n");
    return 1;
  }
  fputc(0x00, o.f);
  fputc(0x20, o.f);
  // Only the bitmap's bytes: the rest of the buffer is never written or read,
  // and clearing it would touch every page.
  memset(mcconvstate.bitmap, 0, kConvBitmapBytes);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x += 2)
      c64_putdither(mcconvstate.bitmap, x, y, mcconvstate.picture[y * 320 + x] >> 5);
  conv_putbitmap(o.f, mcconvstate.bitmap, step);
  if (conv_close(&o)) return 1;
  printf("Convert successfully completed.\n");
  return 0;
}

int mcconv_main(int argc, char** argv) {
  conv_banner("raw to multi color converter");
  int rc = mcconv_run(argc, argv);
  conv_exitline();
  return rc == 0 ? kConvOk : kConvFailed;
}
