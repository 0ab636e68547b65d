// volp's entry function: options, the text screen, the probe of the first frame and the report.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "qobos/twin.h"
#include "qobos/txt.h"
#include "volp.h"

static void volp_note(volpopts_rec* o, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void volp_note(volpopts_rec* o, const char* fmt, ...) {
  size_t used = strlen(o->notes);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(o->notes + used, sizeof o->notes - used, fmt, ap);
  va_end(ap);
}

// Reads a number as "%u" (or "%x") would, skipping the blanked option letters.
// 1 read; 0 no number there (the value is left as it was).
static int volp_readnum(const char* s, int base, int32_t* value) {
  char* end = nullptr;
  unsigned long v = strtoul(s, &end, base);
  if (end == s) return 0;
  // An option value is a 32-bit word: larger numbers wrap modulo 2^32.
  *value = (int32_t)(uint32_t)v;
  return 1;
}

// Reads a "%s" word into out (cap bytes). 1 read; 0 none; 2 longer than 255.
static int volp_readword(const char* s, char* out, size_t cap) {
  while (isspace((unsigned char)*s)) ++s;
  size_t n = 0;
  while (s[n] && !isspace((unsigned char)s[n])) ++n;
  if (n == 0) return 0;
  if (n > (size_t)kVolpMaxPath || n >= cap) return 2;
  memcpy(out, s, n);
  out[n] = 0;
  return 1;
}

// One option argument; arg is changed in place as the letters are read.
static void volp_option(char* arg, const char* outpath, volpopts_rec* o) {
  char orig[kVolpMaxPath + 1];
  snprintf(orig, sizeof orig, "%s", arg);
  if (strcmp(arg, "#2cols") == 0) volpstate.twocols = 1;
  struct numopt {
    char letter;
    char second;  // third character tested, 0 none
    int base;
    int32_t* value;
  };
  const numopt tests[] = {
      {'z', 0, 10, &volpstate.zoom}, {'t', 'x', 10, &o->cx},      {'t', 'y', 10, &o->cy},
      {'x', 0, 10, &o->w},           {'y', 0, 10, &o->h},         {'g', 0, 16, &o->fill},
      {'b', 0, 10, &o->begin},       {'d', 0, 10, &o->dither},    {'m', 0, 10, &o->maxi},
      {'f', 0, 10, &o->force},       {'n', 0, 10, &o->style},
  };
  for (const numopt& t : tests) {
    if (arg[1] != t.letter || (t.second && arg[2] != t.second)) continue;
    arg[0] = ' ';
    arg[1] = ' ';
    if (t.second) arg[2] = ' ';
    if (!volp_readnum(arg, t.base, t.value)) volp_note(o, "Option %s has no value, ignored.\n", orig);
  }
  if (arg[1] == 'p') {
    arg[0] = ' ';
    arg[1] = ' ';
    char name[kVolpMaxPath + 1];
    int r = volp_readword(arg, name, sizeof name);
    if (r == 0) {
      volp_note(o, "Option %s has no value, ignored.\n", orig);
    } else if (r == 2) {
      volp_note(o, "Background picture name longer than 255 characters.\n");
      o->bad = 1;
    } else if (dos_samefile(name, outpath)) {
      volp_note(o, "Background picture %s is the output file: nothing written.\n", name);
      o->bad = 1;
    } else {
      pcx_greywarn("volp", name);
      int loaded = volp_loadbg(name);
      if (loaded == 1 && dos_filekind(name) == 1) loaded = 4;
      if (loaded == 4) volp_note(o, "Cannot decode the picture: the file is empty.\n");
      if (loaded == 1 && dos_filekind(name) >= 2) volp_note(o, "%s is not a regular file.\n", name);
      else if (loaded == 1) volp_note(o, "File not available.\n");
      if (loaded == 2) volp_note(o, "Unknown image format.\n");
      if (loaded == 3)
        volp_note(o, "Background picture larger than %d pixels, not used.\n", (int)kVolpBgBuf);
      volpstate.bgflag = 1;
    }
  }
  if (arg[1] == 's') {
    arg[0] = ' ';
    arg[1] = ' ';
    if (!volp_readnum(arg, 10, &volpstate.smooth)) volp_note(o, "Option %s has no value, ignored.\n", orig);
  }
}

int volp_main(int argc, char** argv) {
  volpopts_rec o;
  volpstate.twocols = 0;
  volpstate.smooth = 0;
  volpstate.bgflag = 0;
  free(volpstate.bg);
  volpstate.bg = (uint8_t*)calloc((size_t)kVolpBgBuf, 1);
  if (!volpstate.bg || argc < 3) {
    con_print(volpstate.bg ? "volp: source and output names needed.\n" : "Not enough memory.\n");
    free(volpstate.bg);
    volpstate.bg = nullptr;
    return 3;
  }
  int status = 0;
  if (strlen(argv[2]) > (size_t)kVolpMaxPath) {
    volp_note(&o, "Output file name longer than 255 characters.\n");
    o.bad = 1;
  }
  for (int i = 3; i < argc; ++i)
    if (argv[i][0] == '#') volp_option(argv[i], argv[2], &o);
  if (o.bad) status = 3;

  gl_setmode(3);
  twin_frame(4, 1, 76, 4, 0, "", 1);
  con_window(4, 1, 74, 2);
  con_printf("VOLP ** Creating animation file from PCX/BMP file(s) ** Options: MAXI = %u, "
              "DITHER = %u.",
              (unsigned)o.maxi, (unsigned)o.dither);
  twin_frame(4, 6, 76, 23, 1, "", 1);
  con_window(4, 6, 74, 21);
  if (o.notes[0]) con_print(o.notes);

  if (status == 0 && (o.style < 0 || o.style >= kVolpStyles)) {
    con_printf("Name style %u is not known: use 0 to 4.\n", (unsigned)o.style);
    status = 3;
  }
  if (status == 0) {
    char name[kVolpMaxPath + 1];
    if (volp_framename(name, sizeof name, kVolpKindBmp, o.style, argv[1], o.begin) != 0) {
      con_print("Frame file name longer than 255 characters.\n");
      status = 3;
    }
  }
  if (status == 0) {
    char name[kVolpMaxPath + 1];
    int kind = 0;
    volp_framename(name, sizeof name, kVolpKindPcx, o.style, argv[1], o.begin);
    con_printf("%s [check]\n", name);
    if (volp_frameexists(name) > 0) {
      kind = kVolpKindPcx;
    } else {
      volp_framename(name, sizeof name, kVolpKindBmp, o.style, argv[1], o.begin);
      con_printf("%s [check]\n", name);
      if (volp_frameexists(name) > 0) kind = kVolpKindBmp;
    }
    if (kind) {
      status = volp_encode(o, kind, argv[1], argv[2]);
    } else {
      con_print("Couldn't find any matching file.\n");
      status = 2;
    }
  }

  con_window(0, 0, 79, 24);
  twin_frame(4, 8, 76, 17, 0, "", 1);
  con_window(4, 8, 74, 15);
  // After a refusal or a failed write the name holds no animation of this run
  // (an older output, or a frame it would have overwritten): no size is given.
  bool written = status != 1 && status != 3;
  unsigned long size = written ? (unsigned long)qfilesize(argv[2]) : 0;
  // The name is cut at the first '.' of its last component; folders keep theirs.
  char* last = argv[2];
  for (char* p = argv[2]; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
  txt_cutext(last);
  con_print("** Result **\n");
  if (written)
    con_printf("File: %s, size=%lu bytes, %lu kb, %lu blocks.\n", argv[2], size, size / 1024,
                size / 256);
  else
    con_print("No animation was written.\n");
  con_presskey();
  gl_setmode(3);
  free(volpstate.bg);
  volpstate.bg = nullptr;
  return status;
}
