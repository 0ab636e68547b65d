// The host terminal's input bytes as events: keys (set-1 scan codes), mouse reports, answers.
#pragma once
#include <cstdint>

// Modifiers the layout needs held around a key (kHtShift is the left Shift).
enum htmod : uint8_t { kHtShift = 1, kHtAlt = 2, kHtCtrl = 4 };

enum htevkind : uint8_t {
  kHtNothing,  // bytes that give nothing (an unknown sequence, a character the layout lacks)
  kHtKey,      // a key typed: its make and break are made up around mods
  kHtPress,    // the terminal reports the key going down (or repeating) ...
  kHtRelease,  // ... and coming up (kitty keyboard protocol)
  kHtMouse,    // an SGR mouse report
  kHtKitty,    // the terminal answered that it speaks the kitty keyboard protocol
  kHtBreak,    // Ctrl+C reported as a key (the kitty protocol sends no signal)
  kHtStop,     // Ctrl+Z reported as a key
};

struct htev {
  uint8_t kind = kHtNothing;
  uint8_t mods = 0;   // kHtKey: modifiers to hold; kHtPress of a character: what the layout needs
  uint8_t code = 0;   // set-1 make code; 0: the layout has no such key
  uint8_t bios = 0;   // the character the BIOS gives (0 for extended keys)
  bool text = false;  // kHtPress/kHtRelease: a character key, whose Shift follows the layout
  int key = 0;        // kHtPress/kHtRelease: the terminal's key number, pairing press and release
  int button = 0;     // kHtMouse: the report's button field
  int col = 0, row = 0;  // kHtMouse: the cell, 1-based
  bool down = false;  // kHtMouse: 'M' (press or motion) rather than 'm' (release)
};

// Takes one event off the front of the bytes. Returns the bytes used, or 0
// when an escape sequence is not complete yet. tty: the bytes come from a
// terminal (escape sequences and UTF-8 are decoded; piped bytes are plain keys);
// kitty: the terminal reports presses and releases.
int ht_decode(const unsigned char* b, int n, bool tty, bool kitty, htev* e);

// Code page 850 in UTF-8 (control codes as the PC shows them).
extern const char* const kHtCp850[256];
