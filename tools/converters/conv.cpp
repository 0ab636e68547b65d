// Shared pieces of the four C64 bitmap converters: banners, names, save step, output files.
#include "conv.h"

#include <cstring>

#include "platform.h"
#include "qobos.h"

void conv_banner(const char* title) {
  printf("*** %s ***\n", title);
  conv_version();
}

void conv_version() { printf("(Version 1.00) QOBOS 0.6204, converter build\n"); }

void conv_usage(const char* argv0) {
  printf("Usage: %s [image.raw] [save step=1,2,4 or 8]", argv0 ? argv0 : "");
  conv_hint();
}

void conv_hint() { printf("Hint: Do not include file types in the commandline option(s).\n"); }

void conv_exitline() {
  // The direct console output bypasses stdio: what stdio holds goes first.
  fflush(stdout);
  cio_cputs("*exit*\n");
}

int conv_readnum(const char* arg, uint32_t* value) {
  if (!arg) return 0;
  const char* s = arg;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  bool neg = false;
  if (*s == '+' || *s == '-') {
    neg = *s == '-';
    s++;
  }
  if (*s < '0' || *s > '9') return 0;
  constexpr uint64_t kOver = 0x100000000ull;
  uint64_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    v = v * 10 + static_cast<uint64_t>(*s - '0');
    if (v >= kOver) v = kOver;  // stays out of range, never wraps
  }
  if ((neg && v != 0) || v >= kOver) v = 0xFFFFFFFFull;
  *value = static_cast<uint32_t>(v);
  return 1;
}

int conv_readstep(const char* arg, uint32_t* step) {
  conv_readnum(arg, step);
  // A step of 0 would never reach the end of the bitmap.
  if (*step >= 1 && *step <= kConvMaxStep) return 0;
  printf("Illegal save step(1..8000).\n");
  return 1;
}

void conv_cutdot(char* name) {
  char* last = name;
  for (char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
  char* dot = strchr(last, '.');
  if (dot) *dot = 0;
}

int conv_join(char* out, const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b);
  if (na + nb >= static_cast<size_t>(kConvNameSize)) {
    printf("File name too long(<=255 characters).\n");
    return 1;
  }
  memcpy(out, a, na);
  memcpy(out + na, b, nb + 1);
  return 0;
}

int conv_create(conv_out* o, const char* path) {
  *o = {};
  // An existing name (a file, a folder, a link, even one pointing nowhere) is
  // never written into, replaced or removed: someone else made it.
  if (dos_taken(path)) return 1;
  snprintf(o->path, sizeof o->path, "%s", path);
  o->f = dos_tmpfile(path, o->tmp, sizeof o->tmp);
  return o->f ? 0 : 1;
}

void conv_putbitmap(FILE* f, const uint8_t* bitmap, uint32_t step) {
  if (step == 0) step = 1;
  for (uint32_t i = 0; i < static_cast<uint32_t>(kConvBitmapBytes); i += step) fputc(bitmap[i], f);
}

int conv_finish(conv_out* o) {
  int bad = ferror(o->f) || fflush(o->f) != 0;
  if (dos_tmpclose(o->f) != 0) bad = 1;
  o->f = nullptr;
  if (!bad) return 0;
  conv_discard(o);
  printf("Error while writing the output file.\n");
  return 1;
}

// Why an output could not take its name (dos_place's result).
static void conv_say_placeerror(int r) {
  printf(r == 1 ? "Output file already exist * Please delete old files.\n" : "Error while writing the output file.\n");
}

int conv_place(conv_out* o) {
  int r = dos_place(o->tmp, o->path);
  if (r == 0) {
    o->tmp[0] = 0;
    return 0;
  }
  conv_discard(o);
  conv_say_placeerror(r);
  return 1;
}

int conv_close(conv_out* o) { return conv_finish(o) || conv_place(o); }

int conv_closepair(conv_out* a, conv_out* b) {
  if (conv_finish(a)) {
    conv_discard(b);
    return 1;
  }
  if (conv_finish(b)) {
    conv_discard(a);
    return 1;
  }
  int r = dos_placepair(a->tmp, a->path, b->tmp, b->path);
  if (r == 0) {
    a->tmp[0] = b->tmp[0] = 0;
    return 0;
  }
  conv_discard(a);
  conv_discard(b);
  conv_say_placeerror(r);
  return 1;
}

void conv_discard(conv_out* o) {
  if (o->f) fclose(o->f);
  o->f = nullptr;
  if (o->tmp[0]) dos_remove(o->tmp);
  o->tmp[0] = 0;
}

int conv_notregular(const char* path) {
  if (dos_filekind(path) < 2) return 0;
  printf("Sorry, %s is not a regular file.\n", path);
  return 1;
}

void conv_say_readerror() { printf("Sorry, unable to read the source file.\n"); }

void conv_say_decodeerror() { printf("Sorry, unable to decode the source file.\n"); }

// A picture of another size converts into a scrambled bitmap, silently on
// standard output, as the converters always did: the person learns it here.
void conv_rawsize(const char* prog, const char* src, long got, long want, int width) {
  if (got < 0 || got == want) return;
  fflush(stdout);
  fprintf(stderr,
          "%s: %s: %ld bytes read; a raw picture for %s is %d x 200, %ld bytes "
          "(see \"Making input pictures\" in the README).\n",
          prog, src, got, prog, width, want);
}
