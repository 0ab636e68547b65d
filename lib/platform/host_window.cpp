// The window onto the simulated screen: the current mode's picture, its keys as
// scan codes and its mouse as the serial mouse. Runs on the program's thread,
// from pc_host's pump; without SDL2's headers in the build, or its library on
// the machine, it never opens.
#include "host_window.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_input.h"
#include "pc_internal.h"
#include "platform.h"
#include "platform_test.h"

#if QOBOS_HAVE_SDL
#include <SDL.h>
#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>
#endif

namespace {

constexpr uint64_t kEventGapNs = 2000000;  // events are taken at most every 2 ms between waits
constexpr int kDefaultHz = 60;

struct hwrec {
  bool open = false;
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  int texw = 0, texh = 0;
  int scale = 1;
  uint64_t frame_ns = 1000000000 / kDefaultHz;
  uint64_t lastdraw_ns = 0, lastevents_ns = 0;
  bool drawn = false;
  pc_videomode shown{};  // the mode of the last picture
  std::vector<uint8_t> rgb;
  uint8_t font[256][16] = {};
  // The mouse: window pixels not yet a whole mode pixel, and the buttons.
  int restx = 0, resty = 0;
  bool left = false, right = false;
};
hwrec hw;

// SDL2 is opened when a window is first wanted, never linked: a program that
// shows none does not load it, nor the dozens of libraries behind it.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
#define HW_SDL_CALLS(X) \
  X(CreateRenderer) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(GetCurrentDisplayMode) \
  X(GetDisplayUsableBounds) \
  X(GetError) \
  X(GetWindowDisplayIndex) \
  X(InitSubSystem) \
  X(PollEvent) \
  X(QuitSubSystem) \
  X(RenderClear) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(RenderSetIntegerScale) \
  X(RenderSetLogicalSize) \
  X(RenderSetScale) \
  X(SetHint) \
  X(SetRenderDrawColor) \
  X(SetWindowSize) \
  X(ShowWindow) \
  X(UpdateTexture)
struct hwsdl {
  bool tried = false, ok = false;
#define HW_SDL_CALL(f) decltype(&SDL_##f) f = nullptr;
  HW_SDL_CALLS(HW_SDL_CALL)
#undef HW_SDL_CALL
};
hwsdl sdl;

// false when the library or one of its calls is not there (said once, when asked).
bool hw_sdlload(bool asked) {
  if (sdl.tried) return sdl.ok;
  sdl.tried = true;
  void* lib = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    if (asked) std::fprintf(stderr, "window: cannot load %s (%s); the screen is not shown\n", kSdlLibrary, dlerror());
    return false;
  }
  sdl.ok = true;
#define HW_SDL_CALL(f)                                                    \
  sdl.f = reinterpret_cast<decltype(&SDL_##f)>(dlsym(lib, "SDL_" #f)); \
  sdl.ok = sdl.ok && sdl.f != nullptr;
  HW_SDL_CALLS(HW_SDL_CALL)
#undef HW_SDL_CALL
  if (!sdl.ok && asked) std::fprintf(stderr, "window: %s lacks calls it needs; the screen is not shown\n", kSdlLibrary);
  return sdl.ok;
}


uint64_t hw_now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Set-1 make codes by position (the PC keyboard sends the grey keys with an
// E0 prefix that the keyboard driver does not read: they share the keypad's codes).
uint8_t hw_scancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return kLetters[s - SDL_SCANCODE_A];
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return static_cast<uint8_t>(0x3B + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x38;
    default: return 0;
  }
}

// Without the library's keyboard driver a key goes into the BIOS queue with
// the character its key gives (none for the function and cursor keys).
void hw_bioskey(const SDL_KeyboardEvent& k, uint8_t code) {
  SDL_Keycode sym = k.keysym.sym;
  uint8_t ch = 0;
  if (sym == SDLK_ESCAPE) ch = 27;
  else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) ch = 13;
  else if (sym == SDLK_BACKSPACE) ch = 8;
  else if (sym == SDLK_TAB) ch = 9;
  else if (sym >= 32 && sym < 127) ch = static_cast<uint8_t>(sym);
  if (ch >= 'a' && ch <= 'z' && (k.keysym.mod & (KMOD_SHIFT | KMOD_CAPS))) ch = static_cast<uint8_t>(ch - 32);
  if (ch >= 'a' && ch <= 'z' && (k.keysym.mod & KMOD_CTRL)) ch = static_cast<uint8_t>(ch - 'a' + 1);
  if (code == 0 && ch == 0) return;
  pc_bios_pushkey(static_cast<uint16_t>((code << 8) | ch));
}

void hw_key(const SDL_KeyboardEvent& k, bool down) {
  uint8_t code = hw_scancode(k.keysym.scancode);
  if (!pc_kbd_hooked()) {
    if (down) hw_bioskey(k, code);
    return;
  }
  if (code == 0) return;
  pc_kbc_push(down ? code : static_cast<uint8_t>(code | 0x80));  // a repeat is another make, as typematic
}

// The renderer's logical size gives the moves in mode pixels already; a text
// row is 16 of them here and 8 to the driver, the rest kept for the next move.
void hw_mouse(int dx, int dy) {
  int com = pc_com_hooked();
  if (com == 0) return;
  hw.restx += dx;
  hw.resty += dy;
  int sy = pc_video_current().text ? 2 : 1;
  int mx = hw.restx, my = hw.resty / sy;
  hw.restx = 0;
  hw.resty -= my * sy;
  host_input_mousepackets(com, mx, my, hw.left, hw.right);
}

void hw_events() {
  SDL_Event e;
  // A key can reach the emergency exit, which stops the window: no event after that.
  while (hw.open && sdl.PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        // The close button, once a click (SDL_QUIT follows it and is not a second one):
        // the window goes, so the key waits are answered as at the end of standard
        // input, and the emergency exit runs as after Ctrl+C.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          host_window_stop();
          host_input_endask(SIGINT);
          return;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          hw.drawn = false;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        hw_key(e.key, e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        hw_mouse(e.motion.xrel, e.motion.yrel);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) hw.left = down;
        else if (e.button.button == SDL_BUTTON_RIGHT) hw.right = down;
        else break;
        hw_mouse(0, 0);
        break;
      }
      default:
        break;
    }
  }
}

// The largest whole factor at which the picture fits the desktop, at least 1.
int hw_fit(int w, int h) {
  SDL_Rect r;
  int idx = hw.win ? sdl.GetWindowDisplayIndex(hw.win) : 0;
  if (sdl.GetDisplayUsableBounds(idx < 0 ? 0 : idx, &r) != 0) return 1;
  int k = 1;
  while (w * (k + 1) <= r.w && h * (k + 1) <= r.h) k++;
  return k;
}

// The mode's picture in hw.rgb; false when it cannot be had.
bool hw_picture(const pc_videomode& m, int* w, int* h) {
  if (!m.text) {
    if (pc_screen_rgb(nullptr, 0, w, h) != 2 || *w <= 0 || *h <= 0) return false;
    hw.rgb.resize(static_cast<size_t>(*w) * static_cast<size_t>(*h) * 3);
    return pc_screen_rgb(hw.rgb.data(), hw.rgb.size(), w, h) == 0;
  }
  pc_textview v = pc_text_view();
  int cols = v.cols > 0 && v.cols <= 132 ? v.cols : 80, rows = v.rows > 0 && v.rows <= 60 ? v.rows : 25;
  *w = cols * 8;
  *h = rows * 16;
  hw.rgb.assign(static_cast<size_t>(*w) * static_cast<size_t>(*h) * 3, 0);
  uint8_t pal[16][3];
  for (int i = 0; i < 16; i++) {
    uint8_t d[3];
    pc_dac_get(i, d);
    for (int k = 0; k < 3; k++) pal[i][k] = static_cast<uint8_t>((d[k] << 2) | (d[k] >> 4));
  }
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      uint16_t cell = pc_text_cell(c, r);
      int attr = cell >> 8;
      const uint8_t* glyph = hw.font[cell & 0xFF];
      const uint8_t* fg = pal[attr & 0x0F];
      const uint8_t* bg = pal[(attr >> 4) & 0x07];
      bool cursor = v.cursortype != 0 && c == v.curcol && r == v.currow;
      for (int y = 0; y < 16; y++) {
        uint8_t bits = glyph[y];
        if (cursor && (v.cursortype == 1 || y >= 14)) bits = 0xFF;
        uint8_t* o = &hw.rgb[((static_cast<size_t>(r) * 16 + static_cast<size_t>(y)) * static_cast<size_t>(*w) +
                              static_cast<size_t>(c) * 8) * 3];
        for (int x = 0; x < 8; x++, o += 3) std::memcpy(o, bits & (0x80 >> x) ? fg : bg, 3);
      }
    }
  return true;
}

void hw_draw() {
  pc_videomode m = pc_video_current();
  int w = 0, h = 0;
  if (!hw_picture(m, &w, &h)) return;
  if (hw.tex == nullptr || w != hw.texw || h != hw.texh) {
    if (hw.tex) sdl.DestroyTexture(hw.tex);
    hw.tex = sdl.CreateTexture(hw.ren, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (hw.tex == nullptr) return;
    hw.texw = w;
    hw.texh = h;
    // A 16:10 picture (320 x 200) was shown at the monitor's 4:3: whole factors give that
    // at 5 across and 6 down. Where that does not fit the desktop, pixels stay square.
    int kx = hw_fit(w, h), ky = kx;
    if (w * 5 == h * 8) {
      int k = hw_fit(w * 5, h * 6);
      SDL_Rect r;
      int idx = sdl.GetWindowDisplayIndex(hw.win);
      if (sdl.GetDisplayUsableBounds(idx < 0 ? 0 : idx, &r) == 0 && w * 5 <= r.w && h * 6 <= r.h) kx = 5 * k, ky = 6 * k;
    }
    hw.scale = kx < ky ? kx : ky;
    sdl.RenderSetScale(hw.ren, 1.0f, 1.0f);
    if (kx == ky) {
      sdl.RenderSetIntegerScale(hw.ren, SDL_TRUE);
      sdl.RenderSetLogicalSize(hw.ren, w, h);
    } else {
      sdl.RenderSetIntegerScale(hw.ren, SDL_FALSE);
      sdl.RenderSetLogicalSize(hw.ren, 0, 0);
      sdl.RenderSetScale(hw.ren, static_cast<float>(kx), static_cast<float>(ky));
    }
    sdl.SetWindowSize(hw.win, w * kx, h * ky);
  }
  sdl.UpdateTexture(hw.tex, nullptr, hw.rgb.data(), w * 3);
  sdl.SetRenderDrawColor(hw.ren, 0, 0, 0, 255);
  sdl.RenderClear(hw.ren);
  sdl.RenderCopy(hw.ren, hw.tex, nullptr, nullptr);
  sdl.RenderPresent(hw.ren);
  hw.drawn = true;
  hw.shown = m;
}

}  // namespace

void host_window_start(bool out_tty) {
  if (hw.open) return;
  const char* want = getenv("QOBOS_WINDOW");
  if (want != nullptr && std::strcmp(want, "0") == 0) return;
  bool asked = want != nullptr && std::strcmp(want, "1") == 0;
  const char* x = getenv("DISPLAY");
  const char* wl = getenv("WAYLAND_DISPLAY");
  bool hasx = x != nullptr && *x != 0, haswl = wl != nullptr && *wl != 0;
  if (!hasx && !haswl) return;
  if (!asked && !out_tty) return;
  if (!hw_sdlload(asked)) return;
  // Only the desktop's own: where it cannot be reached, SDL would take an
  // off-screen driver, and the key waits would wait on a window nobody sees.
  sdl.SetHint(SDL_HINT_VIDEODRIVER, hasx && haswl ? "x11,wayland" : hasx ? "x11" : "wayland");
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and the end signals stay the terminal's
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (asked) std::fprintf(stderr, "window: cannot open one (%s); the screen is not shown\n", sdl.GetError());
    return;
  }
  char title[64] = "QOBOS";
  char self[512];
  if (dos_progpath(self, sizeof self) == 0) {
    const char* base = std::strrchr(self, '/');
    std::snprintf(title, sizeof title, "%.63s", base ? base + 1 : self);
  }
  int k = hw_fit(640, 400);
  // Shown once the renderer is there: a renderer that needs another kind of
  // window makes it anew, and the first one would flash up and go.
  hw.win = sdl.CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * k, 400 * k,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (hw.win) hw.ren = sdl.CreateRenderer(hw.win, -1, 0);
  if (hw.ren == nullptr) {
    std::fprintf(stderr, "window: cannot open one (%s); the screen is not shown\n", sdl.GetError());
    if (hw.win) sdl.DestroyWindow(hw.win);
    hw.win = nullptr;
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  sdl.RenderSetIntegerScale(hw.ren, SDL_TRUE);
  sdl.ShowWindow(hw.win);
  SDL_DisplayMode dm;
  if (sdl.GetCurrentDisplayMode(sdl.GetWindowDisplayIndex(hw.win), &dm) == 0 && dm.refresh_rate > 0)
    hw.frame_ns = 1000000000u / static_cast<unsigned>(dm.refresh_rate);
  hw_font_make(hw.font);
  hw.open = true;
  pcm.host.windirty = true;
}

int host_window_open() { return hw.open ? 1 : 0; }

void host_window_pump(int why) {
  if (!hw.open) return;
  uint64_t now = hw_now();
  if (why != 0 || now - hw.lastevents_ns >= kEventGapNs) {
    hw.lastevents_ns = now;
    hw_events();
  }
  if (!hw.open || now - hw.lastdraw_ns < hw.frame_ns) return;
  pc_videomode m = pc_video_current();
  bool changed = pcm.host.windirty || !hw.drawn || m.mode != hw.shown.mode;
  if (!changed) return;
  pcm.host.windirty = false;
  hw.lastdraw_ns = now;
  hw_draw();
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker names the graphics driver's own blocks by the driver's file
// (the suppressions of the tests), which the video subsystem unloads when it
// quits: the files stay mapped, not run, where the sanitizers are built in.
int hw_keepmapped(struct dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (name != nullptr && (std::strstr(name, "/dri/") != nullptr || std::strstr(name, "libgallium") != nullptr))
    dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
#endif

// Texture, renderer, window, then the video subsystem: the graphics driver
// and its threads are gone before the exit handlers run, which may already
// have destroyed what its compiler needs for a picture of a new size.
void host_window_stop() {
  if (!hw.open) return;
  hw.open = false;
  if (hw.tex) sdl.DestroyTexture(hw.tex);
  sdl.DestroyRenderer(hw.ren);
  sdl.DestroyWindow(hw.win);
  hw.tex = nullptr;
  hw.ren = nullptr;
  hw.win = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(hw_keepmapped, nullptr);
#endif
  sdl.QuitSubSystem(SDL_INIT_VIDEO);
}

#else

void host_window_start(bool) {}
int host_window_open() { return 0; }
void host_window_pump(int) {}
void host_window_stop() {}

#endif
