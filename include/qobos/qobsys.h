// System record: which library build runs, the program's information, and the command-line flags.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// Which library build a program links: the standard one (volp) or the converter one.
enum qobbuild : int {
  kBuildStandard = 0,   // library version 0.6205
  kBuildConverter = 1,  // library version 0.6204
};

// Fixed information of one program; a missing text reads "(undefined)".
struct appinfo {
  const char* name;
  double version;
  const char* author;
  const char* description;
  const char* usage;
  unsigned argsrequired;
  const char* flags;  // flag words, each followed by ','
  qobbuild build;
};

using qobapp_entryfn = int (*)(int argc, char** argv);

// The build record: read from the program's appinfo once at start-up. Every
// converter-build difference of the library branches on qobsys.build.
struct qobsys_rec {
  qobbuild build = kBuildStandard;
  const appinfo* info = nullptr;    // nullptr: every text reads "(undefined)"
  qobapp_entryfn entry = nullptr;
  uint8_t shutdowndone = 0;         // set by the first qobapp_shutdown of a run
};
extern qobsys_rec qobsys;

inline bool qob_converter() { return qobsys.build == kBuildConverter; }
// The library's version: 0.6205, or 0.6204 in the converter build.
inline double qob_libversion() { return qob_converter() ? 0.6204 : 0.6205; }

// Command-line flags and the handled flag of a carried-out system command.
struct sysflags_rec {
  int32_t logtomsb = 0;        // "(logtomsb)" -> 255
  int32_t fas = 0;             // "(fas)" -> 255
  int32_t logto = 0;           // "(logto)" -> 255 while its file is open
  FILE* logtofile = nullptr;   // the "(logto)" file
  int32_t makingmovie = 0;     // "(makingmovie)" -> 1
  int32_t handled = 0;         // 255 once a system command was carried out
};
extern sysflags_rec sysflags;

// Doors up: the few calls the layers below make into the layers above, filled
// in at start (qobapp_opendoors) in the way SQLite's log callback is set. A door
// not filled in does nothing (print) or takes the plain way (message file).
struct qobdoor_rec {
  int (*print)(const char* text) = nullptr;  // the console's print routine
  // Converter build: each message-file record takes a slot of the tracked
  // handles, as its open would; none is free: the record is dropped.
  bool (*trackedroom)() = nullptr;
  bool (*trackedcharge)() = nullptr;
  const int32_t* msbclock = nullptr;  // the tick counter that numbers the records
};
extern qobdoor_rec qobdoor;

constexpr int kPrintLine = 1012;  // the formatted print's line, as the console's
// Below the console every print goes through here; result: the door's, or 0.
int qobsys_print(const char* text);
// qobsys_print of a formatted text, cut to kPrintLine - 1 bytes.
int qobsys_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The text formatted into a kPrintLine buffer and handed to print; print's result.
int qobsys_vprintf(int (*print)(const char* text), const char* fmt, va_list ap);
