// Screenshots: the visible screen written as PNG (graphics) or UTF-8 text (text modes) for people and tests.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#if QOBOS_HAVE_PNG
#include <png.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc_internal.h"
#include "platform_test.h"

// Saves the visible screen to numbered files in one directory, as text or PNG depending on the
// video mode; an empty directory string turns it off. pc_screenshot_take picks the kind, has
// shot_create claim a number and a file, lets shot_text or shot_png fill it, and deletes the file
// when that fails. It runs on a direct call, on the first pass of a key wait and at exit, and all
// three share the shot record.
constexpr int kShotMaxNumber = 9999;  // screen-0001 .. screen-9999

// Kept apart from the machine record: a machine reset does not end a run's screenshots.
struct shotrec {
  std::string dir;  // empty: off
  int next = 1;
  bool armed = true;  // the next key-wait pass starts a new wait
  bool atexit = false;
  bool warned = false;  // a failure is said once a run
};
static shotrec shot;

void pc_screenshot_keytaken() { shot.armed = true; }

static std::string shot_path(int n, const char* ext) {
  char name[32];
  snprintf(name, sizeof name, "/screen-%04d.%s", n, ext);
  return shot.dir + name;
}

// Creates DIR/screen-NNNN.ext exclusively, taking the next number that neither kind uses.
static FILE* shot_create(const char* ext, int* number, std::string* made) {
  while (shot.next <= kShotMaxNumber) {
    int n = shot.next++;
    std::string path = shot_path(n, ext);
    // A number belongs to one screenshot whatever its kind: with screen-0001.txt present, a PNG
    // goes to 0002.
    if (access(shot_path(n, strcmp(ext, "png") == 0 ? "txt" : "png").c_str(), F_OK) == 0) continue;
    // O_EXCL turns an existing file into EEXIST and the loop moves on, so nothing is overwritten
    // and a later unlink removes a file made here.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      if (!shot.warned) fprintf(stderr, "screenshot: cannot create %s: %s\n", path.c_str(), strerror(errno));
      shot.warned = true;
      return nullptr;
    }
    FILE* f = fdopen(fd, "wb");
    if (!f) {
      close(fd);
      unlink(path.c_str());
    }
    *number = n;
    *made = path;
    return f;
  }
  if (!shot.warned) fprintf(stderr, "screenshot: %s holds screen-%04d already; no more screenshots\n", shot.dir.c_str(), kShotMaxNumber);
  shot.warned = true;
  return nullptr;
}

static int shot_text(FILE* f) {
  pc_textview v = pc_text_view();
  std::string out;
  for (int r = 0; r < v.rows; r++) {
    std::string row;
    // Counts bytes, not columns, since one cell can become several UTF-8 bytes. 'A', a two-byte
    // character and then blanks give keep = 3; a blank row keeps 0 and leaves just its newline.
    size_t keep = 0;
    for (int c = 0; c < v.cols; c++) {
      uint8_t ch = static_cast<uint8_t>(pc_text_cell(c, r) & 0xFF);
      row += pc_cp850_utf8(ch);
      if (ch != ' ' && ch != 0) keep = row.size();
    }
    row.resize(keep);
    out += row;
    out += '\n';
  }
  return fwrite(out.data(), 1, out.size(), f) == out.size() ? 0 : -1;
}

#if QOBOS_HAVE_PNG
// libpng is opened the first time a picture is written, so a run without
// screenshots never loads it.
struct shotpng {
  bool tried = false;
  decltype(&png_image_write_to_stdio) write = nullptr;
  decltype(&png_image_free) release = nullptr;
};
static shotpng shotlib;

static bool shot_pngload() {
  // Loading is tried once per process; later calls answer from the write pointer, which stays null
  // after a failure.
  if (shotlib.tried) return shotlib.write != nullptr;
  shotlib.tried = true;
  char name[32];  // the library of the headers built against: libpng16.so.16
  snprintf(name, sizeof name, "libpng%d%d.so.%d", PNG_LIBPNG_VER_MAJOR, PNG_LIBPNG_VER_MINOR,
           PNG_LIBPNG_VER_SONUM);
  void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (lib) {
    shotlib.write = reinterpret_cast<decltype(shotlib.write)>(dlsym(lib, "png_image_write_to_stdio"));
    shotlib.release = reinterpret_cast<decltype(shotlib.release)>(dlsym(lib, "png_image_free"));
  }
  if (!shotlib.write || !shotlib.release) {
    // Both calls are needed, so a library with just one of them counts as not loaded.
    shotlib.write = nullptr;
    fprintf(stderr, "screenshot: cannot load %s: %s\n", name, lib ? "not the library's calls" : dlerror());
    shot.warned = true;
  }
  return shotlib.write != nullptr;
}

static int shot_png(FILE* f) {
  if (!shot_pngload()) return -1;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = pc_screen_picture(&w, &h);
  if (rgb.empty()) return -1;
  png_image img;
  // libpng expects the whole structure zeroed, its opaque pointer included, before the fields are
  // set.
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGB;
  // The first 0 asks for no conversion to 8 bits, the second for rows packed without padding, w *
  // 3 bytes each.
  int ok = shotlib.write(&img, f, 0, rgb.data(), 0, nullptr);
  shotlib.release(&img);
  return ok ? 0 : -1;
}
#else
static int shot_png(FILE*) {
  if (!shot.warned) fprintf(stderr, "screenshot: built without libpng, no PNG pictures\n");
  shot.warned = true;
  return -1;
}
#endif

int pc_screenshot_take() {
  if (shot.dir.empty()) return 0;
  bool text = pc_video_current().text != 0;
  int number = 0;
  std::string path;
  FILE* f = shot_create(text ? "txt" : "png", &number, &path);
  if (!f) return -1;
  int rc = text ? shot_text(f) : shot_png(f);
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first.
  if (fclose(f) != 0) rc = -1;
  if (rc != 0) {
    unlink(path.c_str());  // ours, and not a whole picture
    if (!shot.warned) fprintf(stderr, "screenshot: writing screen-%04d failed\n", number);
    shot.warned = true;
    return -1;
  }
  return number;
}

void pc_screenshot_keywait() {
  if (shot.dir.empty() || !shot.armed) return;
  // Cleared before the attempt, so the many passes of one wait give one picture and a failed one
  // is not retried on the next pass.
  shot.armed = false;
  pc_screenshot_take();
}

static void shot_atexit() { pc_screenshot_take(); }

void pc_screenshot_start() {
  const char* d = getenv("QOBOS_SCREENSHOT");
  pc_screenshot_dir(d);
  if (!shot.dir.empty() && !shot.atexit) {
    shot.atexit = true;
    std::atexit(shot_atexit);
  }
}

void pc_screenshot_dir(const char* dir) {
  // Numbering and the warning start afresh, but the atexit flag is carried over: the handler stays
  // registered, and a second one would take two pictures at exit.
  shot = {shot.dir, 1, true, shot.atexit, false};
  shot.dir = dir ? dir : "";
  while (shot.dir.size() > 1 && shot.dir.back() == '/') shot.dir.pop_back();
}
