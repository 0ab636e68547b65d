// Key decoding for the host terminal: plain bytes, UTF-8, escape sequences, kitty key events, mouse reports.
#include "host_term_keys.h"

#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// Code page 850 (control codes as the PC shows them) in UTF-8.
const char* const kHtCp850[256] = {
    "\x20", "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5", "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82", "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc", "\xc2\xb6", "\xc2\xa7", "\xe2\x96\xac", "\xe2\x86\xa8",
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",
    "\x20", "\x21", "\x22", "\x23", "\x24", "\x25", "\x26", "\x27",
    "\x28", "\x29", "\x2a", "\x2b", "\x2c", "\x2d", "\x2e", "\x2f",
    "\x30", "\x31", "\x32", "\x33", "\x34", "\x35", "\x36", "\x37",
    "\x38", "\x39", "\x3a", "\x3b", "\x3c", "\x3d", "\x3e", "\x3f",
    "\x40", "\x41", "\x42", "\x43", "\x44", "\x45", "\x46", "\x47",
    "\x48", "\x49", "\x4a", "\x4b", "\x4c", "\x4d", "\x4e", "\x4f",
    "\x50", "\x51", "\x52", "\x53", "\x54", "\x55", "\x56", "\x57",
    "\x58", "\x59", "\x5a", "\x5b", "\x5c", "\x5d", "\x5e", "\x5f",
    "\x60", "\x61", "\x62", "\x63", "\x64", "\x65", "\x66", "\x67",
    "\x68", "\x69", "\x6a", "\x6b", "\x6c", "\x6d", "\x6e", "\x6f",
    "\x70", "\x71", "\x72", "\x73", "\x74", "\x75", "\x76", "\x77",
    "\x78", "\x79", "\x7a", "\x7b", "\x7c", "\x7d", "\x7e", "\xe2\x8c\x82",
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc3\xb8", "\xc2\xa3", "\xc3\x98", "\xc3\x97", "\xc6\x92",
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",
    "\xc2\xbf", "\xc2\xae", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xc3\x81", "\xc3\x82", "\xc3\x80",
    "\xc2\xa9", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xc2\xa2", "\xc2\xa5", "\xe2\x94\x90",
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xc3\xa3", "\xc3\x83",
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xc2\xa4",
    "\xc3\xb0", "\xc3\x90", "\xc3\x8a", "\xc3\x8b", "\xc3\x88", "\xc4\xb1", "\xc3\x8d", "\xc3\x8e",
    "\xc3\x8f", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xc2\xa6", "\xc3\x8c", "\xe2\x96\x80",
    "\xc3\x93", "\xc3\x9f", "\xc3\x94", "\xc3\x92", "\xc3\xb5", "\xc3\x95", "\xc2\xb5", "\xc3\xbe",
    "\xc3\x9e", "\xc3\x9a", "\xc3\x9b", "\xc3\x99", "\xc3\xbd", "\xc3\x9d", "\xc2\xaf", "\xc2\xb4",
    "\xc2\xad", "\xc2\xb1", "\xe2\x80\x97", "\xc2\xbe", "\xc2\xb6", "\xc2\xa7", "\xc3\xb7", "\xc2\xb8",
    "\xc2\xb0", "\xc2\xa8", "\xc2\xb7", "\xc2\xb9", "\xc2\xb3", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",
};

const char* pc_cp850_utf8(uint8_t c) { return kHtCp850[c]; }

// Printable ASCII on the driver's Finnish layout (0 code: the driver has no such key).
static htev ht_ascii(unsigned char c) {
  static const char kRow1[] = "qwertyuiop";
  static const char kRow2[] = "asdfghjkl";
  static const char kRow3[] = "zxcvbnm";
  htev k;
  k.kind = kHtKey;
  k.bios = c;
  const char* p;
  unsigned char l = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  if (l != c) k.mods = kHtShift;
  if (l >= 'a' && l <= 'z') {
    if ((p = std::strchr(kRow1, l)) != nullptr) k.code = static_cast<uint8_t>(0x10 + (p - kRow1));
    if ((p = std::strchr(kRow2, l)) != nullptr) k.code = static_cast<uint8_t>(0x1E + (p - kRow2));
    if ((p = std::strchr(kRow3, l)) != nullptr) k.code = static_cast<uint8_t>(0x2C + (p - kRow3));
    return k;
  }
  if (c >= '1' && c <= '9') {
    k.code = static_cast<uint8_t>(0x02 + (c - '1'));
    return k;
  }
  struct { char ch; uint8_t mods, code; } static const kSym[] = {
      {'0', 0, 0x0B},        {' ', 0, 0x39},        {',', 0, 0x33},        {'.', 0, 0x34},
      {'+', 0, 0x0C},        {'-', 0, 0x35},        {'*', 0, 0x37},        {'!', kHtShift, 0x02},
      {'"', kHtShift, 0x03}, {'#', kHtShift, 0x04}, {'%', kHtShift, 0x06}, {'&', kHtShift, 0x07},
      {'/', kHtShift, 0x08}, {'(', kHtShift, 0x09}, {')', kHtShift, 0x0A}, {'=', kHtShift, 0x0B},
      {'?', kHtShift, 0x0C}, {'_', kHtShift, 0x35}, {'^', kHtShift, 0x1B}, {';', kHtShift, 0x33},
      {':', kHtShift, 0x34}, {'\\', kHtAlt, 0x0C},  {'|', kHtAlt, 0x56},   {'~', kHtAlt, 0x1B},
  };
  for (const auto& s : kSym) {
    if (s.ch == static_cast<char>(c)) {
      k.mods = s.mods;
      k.code = s.code;
      return k;
    }
  }
  return k;
}

// A character by its code point: ASCII, the keys Enter, Tab, Backspace and ESC,
// and the layout's two keys outside ASCII; the rest of code page 850 reaches
// only the BIOS (a driver has no key for it).
static htev ht_char(uint32_t cp) {
  htev k;
  k.kind = kHtKey;
  switch (cp) {
    case 13: case 10: k.code = 0x1C; k.bios = 0x0D; return k;
    case 9: k.code = 0x0F; k.bios = 0x09; return k;
    case 8: case 127: k.code = 0x0E; k.bios = 0x08; return k;
    case 27: k.code = 0x01; k.bios = 0x1B; return k;
    case 0xA7: k.code = 0x29; k.bios = 0xF5; return k;  // section sign
    case 0xA8: k.code = 0x1B; k.bios = 0xF9; return k;  // diaeresis
    default: break;
  }
  if (cp >= 0x20 && cp < 0x7F) return ht_ascii(static_cast<unsigned char>(cp));
  if (cp < 0x80) return {};
  char utf[5] = {};
  if (cp < 0x800) {
    utf[0] = static_cast<char>(0xC0 | (cp >> 6));
    utf[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    utf[0] = static_cast<char>(0xE0 | (cp >> 12));
    utf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    return {};
  }
  for (int b = 0x80; b < 256; b++) {
    if (std::strcmp(kHtCp850[b], utf) == 0) {
      k.bios = static_cast<uint8_t>(b);
      return k;
    }
  }
  return {};
}

// Plain bytes: control keys, ASCII, and at a terminal UTF-8.
static int ht_decode_byte(const unsigned char* b, int n, bool tty, htev* k) {
  unsigned char c = b[0];
  if (c == '\r' || c == '\n') {
    *k = ht_char(13);
    // A DOS line end is one Enter.
    return c == '\r' && n >= 2 && b[1] == '\n' ? 2 : 1;
  }
  if (c == 0x7F || c == 0x08 || c == '\t') {
    *k = ht_char(c);
    return 1;
  }
  if (c >= 0x20 && c < 0x7F) {
    *k = ht_ascii(c);
    return 1;
  }
  if (c >= 1 && c <= 26) {
    *k = ht_ascii(static_cast<unsigned char>('a' + c - 1));
    k->mods = kHtCtrl;
    k->bios = c;
    return 1;
  }
  if (c == 0xC2 && n >= 2 && (b[1] == 0xA7 || b[1] == 0xA8)) {
    *k = ht_char(b[1]);
    return 2;
  }
  if (c >= 0xC0 && tty) {
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (n < len) return 0;
    uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int i = 1; i < len; i++) {
      if ((b[i] & 0xC0) != 0x80) return i;  // broken: drop what came so far
      cp = (cp << 6) | (b[i] & 0x3F);
    }
    *k = ht_char(cp);
    return len;
  }
  return 1;
}

// ---------------------------------------------------------------- escape sequences

constexpr int kHtMaxParams = 4;
constexpr int kHtMaxSub = 3;
constexpr int kHtMaxSeq = 64;  // longer is not a key: dropped

// A control sequence: ESC '[' [marker] params [intermediates] final.
struct htcsi {
  unsigned char marker = 0;  // '<', '=', '>' or '?'
  int np = 0;                // parameters seen
  int p[kHtMaxParams][kHtMaxSub] = {};
  unsigned char fin = 0;
};

// Parses from b[start]; returns the bytes used, 0 when more must come, -n for
// n bytes that are no sequence.
static int ht_parse_csi(const unsigned char* b, int n, int start, htcsi* s) {
  int i = start;
  if (i < n && b[i] >= '<' && b[i] <= '?') s->marker = b[i++];
  int sub = 0;
  s->np = 0;
  for (; i < n && i < kHtMaxSeq; i++) {
    unsigned char c = b[i];
    if (c >= '0' && c <= '9') {
      if (s->np == 0) s->np = 1;
      int pi = s->np - 1;
      if (pi < kHtMaxParams && sub < kHtMaxSub && s->p[pi][sub] < 1000000)
        s->p[pi][sub] = s->p[pi][sub] * 10 + (c - '0');
    } else if (c == ';') {
      if (s->np == 0) s->np = 1;
      s->np++;
      sub = 0;
    } else if (c == ':') {
      if (s->np == 0) s->np = 1;
      sub++;
    } else if (c >= 0x20 && c <= 0x2F) {
      // intermediate bytes: no key uses them
    } else if (c >= 0x40 && c <= 0x7E) {
      s->fin = c;
      return i + 1;
    } else {
      return -i;
    }
  }
  return i >= kHtMaxSeq ? -i : 0;
}

// xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4) as the layout's modifiers.
static uint8_t ht_xmods(int param) {
  int m = param > 1 ? param - 1 : 0;
  return static_cast<uint8_t>((m & 1 ? kHtShift : 0) | (m & 2 ? kHtAlt : 0) | (m & 4 ? kHtCtrl : 0));
}

// Cursor and function keys by the final byte (CSI 1;m X or SS3 X).
static uint8_t ht_letterkey(unsigned char fin) {
  switch (fin) {
    case 'A': return 0x48;
    case 'B': return 0x50;
    case 'C': return 0x4D;
    case 'D': return 0x4B;
    case 'E': return 0x4C;  // keypad 5
    case 'H': return 0x47;
    case 'F': return 0x4F;
    case 'P': return 0x3B;
    case 'Q': return 0x3C;
    case 'R': return 0x3D;
    case 'S': return 0x3E;
    case 'Z': return 0x0F;  // Shift+Tab
    default: return 0;
  }
}

// CSI n ~ keys (xterm, rxvt and the VT220's editing keys).
static uint8_t ht_tildekey(int num) {
  struct { int n; uint8_t code; } static const kTilde[] = {
      {1, 0x47},  {2, 0x52},  {3, 0x53},  {4, 0x4F},  {5, 0x49},  {6, 0x51},  {7, 0x47},
      {8, 0x4F},  {11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40},
      {18, 0x41}, {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x57}, {24, 0x58}};
  for (const auto& t : kTilde) {
    if (t.n == num) return t.code;
  }
  return 0;
}

// Keys of the kitty protocol's private range: modifiers, locks and the keypad.
static uint8_t ht_kittykey(int num) {
  struct { int n; uint8_t code; } static const kKitty[] = {
      {57358, 0x3A}, {57359, 0x46}, {57360, 0x45}, {57441, 0x2A}, {57442, 0x1D}, {57443, 0x38},
      {57447, 0x36}, {57448, 0x1D}, {57449, 0x38}, {57399, 0x52}, {57400, 0x4F}, {57401, 0x50},
      {57402, 0x51}, {57403, 0x4B}, {57404, 0x4C}, {57405, 0x4D}, {57406, 0x47}, {57407, 0x48},
      {57408, 0x49}, {57409, 0x53}, {57410, 0x35}, {57411, 0x37}, {57412, 0x4A}, {57413, 0x4E},
      {57414, 0x1C}};
  for (const auto& t : kKitty) {
    if (t.n == num) return t.code;
  }
  return 0;
}

// Key numbers of the legacy forms in press/release pairs, apart from code points.
constexpr int kHtKeyTilde = 0x110000;
constexpr int kHtKeyLetter = 0x120000;

// The event type of a kitty report (1 press, 2 repeat, 3 release) as the event.
static void ht_kittyevent(const htcsi& s, bool kitty, htev* k) {
  int type = s.np >= 2 ? s.p[1][1] : 0;
  if (!kitty && type == 0) return;  // a legacy key stays kHtKey
  k->kind = type == 3 ? kHtRelease : kHtPress;
}

// CSI code[:shifted] ; mods[:event] u: a key by its code point.
static void ht_csi_u(const htcsi& s, bool kitty, htev* k) {
  int cp = s.p[0][0];
  uint8_t mods = s.np >= 2 ? ht_xmods(s.p[1][0]) : 0;
  if ((mods & kHtCtrl) && (cp == 'c' || cp == 'z')) {
    int type = s.np >= 2 ? s.p[1][1] : 0;
    if (type != 3) k->kind = cp == 'c' ? kHtBreak : kHtStop;
    return;
  }
  uint8_t code = ht_kittykey(cp);
  if (code != 0) {
    k->kind = kHtKey;
    k->code = code;
    k->mods = mods;
  } else {
    int ch = (mods & kHtShift) && s.p[0][1] > 0 ? s.p[0][1] : cp;
    *k = ht_char(static_cast<uint32_t>(ch));
    k->text = k->code != 0x1C && k->code != 0x0F && k->code != 0x0E && k->code != 0x01;
    // Reporting presses, the terminal reports the modifier keys themselves; a
    // character then carries only what its layout needs.
    if (!kitty) k->mods = static_cast<uint8_t>(k->mods | mods);
  }
  k->key = cp;
  ht_kittyevent(s, kitty, k);
}

// ESC [ ... and ESC O ...: keys, mouse reports and the terminal's answers.
static int ht_decode_esc(const unsigned char* b, int n, bool kitty, htev* k) {
  htcsi s;
  if (b[1] == 'O') {
    // SS3: F1-F4 and the cursor keys in application mode, perhaps with a modifier digit.
    int i = 2;
    int m = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9' && i < 8) m = m * 10 + (b[i++] - '0');
    if (i >= n) return 0;
    k->kind = kHtKey;
    k->code = ht_letterkey(b[i]);
    k->mods = ht_xmods(m);
    if (k->code == 0) *k = {};
    return i + 1;
  }
  if (n >= 3 && b[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A .. E.
    if (n < 4) return 0;
    if (b[3] >= 'A' && b[3] <= 'E') {
      k->kind = kHtKey;
      k->code = static_cast<uint8_t>(0x3B + (b[3] - 'A'));
    }
    return 4;
  }
  int used = ht_parse_csi(b, n, 2, &s);
  if (used <= 0) return used;
  if (s.marker == '<' && (s.fin == 'M' || s.fin == 'm')) {
    k->kind = kHtMouse;
    k->button = s.p[0][0];
    k->col = s.p[1][0];
    k->row = s.p[2][0];
    k->down = s.fin == 'M';
    return used;
  }
  if (s.marker == '?' && s.fin == 'u') {
    k->kind = kHtKitty;
    return used;
  }
  if (s.marker != 0) return used;  // other answers (device attributes ...)
  if (s.fin == 'u') {
    ht_csi_u(s, kitty, k);
    return used;
  }
  uint8_t code = 0;
  if (s.fin == '~') {
    code = ht_tildekey(s.p[0][0]);
    k->key = kHtKeyTilde + s.p[0][0];
  } else {
    code = ht_letterkey(s.fin);
    k->key = kHtKeyLetter + s.fin;
  }
  if (code == 0) return used;
  k->kind = kHtKey;
  k->code = code;
  k->mods = s.np >= 2 ? ht_xmods(s.p[1][0]) : 0;
  if (s.fin == 'Z') k->mods |= kHtShift;
  ht_kittyevent(s, kitty, k);
  return used;
}

int ht_decode(const unsigned char* b, int n, bool tty, bool kitty, htev* k) {
  *k = {};
  if (n <= 0) return 0;
  if (b[0] != 0x1B) return ht_decode_byte(b, n, tty, k);
  if (tty && n >= 2 && (b[1] == '[' || b[1] == 'O')) {
    int used = ht_decode_esc(b, n, kitty, k);
    if (used < 0) {
      *k = {};
      return -used;
    }
    return used;
  }
  *k = ht_char(27);
  // A lone ESC at a terminal, or ESC and a key pressed with Alt.
  if (tty && n >= 2 && b[1] >= 0x20 && b[1] < 0x7F) {
    htev a = ht_ascii(b[1]);
    if (a.code != 0) {
      *k = a;
      k->mods |= kHtAlt;
      k->bios = 0;
      return 2;
    }
  }
  return 1;
}

std::vector<pc_termkey> pc_term_keys(const std::string& bytes, bool tty) {
  std::vector<pc_termkey> keys;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  int n = static_cast<int>(bytes.size());
  for (int at = 0; at < n;) {
    htev k;
    int used = ht_decode(b + at, n - at, tty, false, &k);
    at += used > 0 ? used : 1;
    if (k.kind == kHtKey && (k.code != 0 || k.bios != 0)) keys.push_back({k.mods, k.code, k.bios});
  }
  return keys;
}
