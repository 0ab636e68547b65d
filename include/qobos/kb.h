// Keyboard driver: key states, the scan-code stack, the typed line and key names.
#pragma once
#include <cstdint>

constexpr int kScanStackSize = 65536;
constexpr int kTypedLineSize = 65536;
constexpr int kKeyStateSize = 4096;
constexpr int kKeyNameSize = 256;

// PC keyboard scan codes (make codes, set 1) that the library tests by name.
constexpr int kScanEsc = 0x01;
constexpr int kScan1 = 0x02;  // the digit row: kScan1 + n - 1 for n = 1 .. 9
constexpr int kScan0 = 0x0B;
constexpr int kScanT = 0x14;
constexpr int kScanP = 0x19;
constexpr int kScanEnter = 0x1C;
constexpr int kScanCtrl = 0x1D;
constexpr int kScanLShift = 0x2A;
constexpr int kScanC = 0x2E;
constexpr int kScanRShift = 0x36;
constexpr int kScanAlt = 0x38;
constexpr int kScanNumLock = 0x45;
constexpr int kScanUp = 0x48;
constexpr int kScanPgUp = 0x49;
constexpr int kScanLeft = 0x4B;
constexpr int kScanPad5 = 0x4C;
constexpr int kScanRight = 0x4D;
constexpr int kScanDown = 0x50;
constexpr int kScanPgDn = 0x51;
constexpr int kScanIns = 0x52;
constexpr int kScanDel = 0x53;
constexpr int kScanF11 = 0x57;
constexpr int kScanF12 = 0x58;

struct qobkeyb_rec {
  int32_t irqseen = 0;
  int32_t lastcode = 0;          // last byte read from the controller
  int32_t scancount = 0;         // codes on the stack
  int32_t place = 0;             // length of the typed line
  uint8_t* scanstack = nullptr;  // kScanStackSize bytes, last in first out
  char* akbuffer = nullptr;      // kTypedLineSize bytes, zero-terminated
  uint8_t state = 0;             // 1 while installed
  uint8_t* keystate = nullptr;   // the key-state block once installed
  int32_t seqstate = 0;          // 0 idle, 255 pending, 254 name queued, 253 name delivering
  int32_t pending = 0;
  int32_t repeat = 0;
  char keyname[kKeyNameSize] = {};
  int32_t keynamepos = 0;
  int32_t keynamemode = 1;
};
extern qobkeyb_rec qobkeyb;

// Key states by scan code: 255 held, 0 up. Always readable, also before install.
extern uint8_t keystate[kKeyStateSize];

void kb_reset();
// The start values main gives: no sequence, key names on, driver not installed.
void kb_startvalues();

void QOBKEYB_ON();
void QOBKEYB_OFF();
void kb_hook();
void kb_unhook();
void kb_irq();
// Most recent make code on the stack, removed; -1 when empty.
int32_t kb_popscan();
// 0 nothing there, -2 a key-name text follows, else the character (signed byte).
int32_t kb_getchar();
int32_t kb_waitchar();
int32_t kb_scan2char(int32_t code);
// 0 normally, 1 when a backspace met an empty line or the line is full.
int32_t kb_akbuffer_add(int32_t code);
// -2 when a key name was queued, else 0.
int32_t kb_keyname();
void kb_tick();
int32_t kb_biosgetkey();
