// Application runtime: the library's main, start-up, shutdown, system commands and flags.
#pragma once
#include <cstdint>
#include <cstdio>

#include "qobos/qobsys.h"

// What every program defines: its information and the call of its entry function.
extern const appinfo qob_appinfo;
int qob_appmain(int argc, char** argv);

qobbuild qobapp_getbuild();
// Fills in the system layer's doors up (qobdoor) with the console's print,
// the tracked file handles and the task master's counter.
void qobapp_opendoors();
// The program's appinfo, or a record of "(undefined)" texts when none is set.
const appinfo* qobapp_info();

// Memory figures in bytes.
struct memfig_rec {
  uint32_t AofmAtStartUp = 0;  // at start-up, and again just before the entry function
  uint32_t aftermem = 0;       // when the entry function has returned
  uint32_t shutdownmem = 0;    // first step of the shutdown
};
extern memfig_rec memfig;

// The program-number table and the number-file name (the program file's real
// path with ".cfg" in place of its ".exe", or added).
constexpr int kAppCfgEntries = 256;
constexpr int kAppCfgNameSize = 256;
constexpr int kAppCfgWritten = 255;   // "config?" writes entries 0..254
struct appcfg_rec {
  uint8_t allocated = 0;               // 1 between start-up and shutdown
  uint8_t table[kAppCfgEntries] = {};
  char name[kAppCfgNameSize] = {};
};
extern appcfg_rec appcfg;

// The configuration marker: the three words of the default configuration
// file's third line; while they stand there in a row, the configuration is
// the generated safe-mode one.
constexpr const char* kCfgMarker[3] = {"qobosmark", "6205a1c0fe99", "safemode"};

// Resets qobsys, sysflags, memfig and appcfg.
void qobapp_reset();
// Resets every module of the library (tests call it in SetUp).
void qobos_reset_all();

// The library's main: start-up, system commands, entry function, shutdown.
int qobapp_main(int argc, char** argv, const appinfo* info, qobapp_entryfn entry);
// Once per run, whoever calls it; later calls return at once.
void qobapp_shutdown();
void qobapp_drivers_on();
void qobapp_resetglobals();
// Writes count zero bytes from address; count <= 0 writes nothing.
void qobapp_zero(int count, void* address);
// Result of the full windowing start.
int qobapp_startvidra();
// Forms the number-file name from a program path into appcfg.name.
void qobapp_appcfg_name(const char* path);

// Start-up reader: the default configuration file, start-up keys, environment
// (their values land in startcfg, startcfg.h).
// 1 the file exists; else 0 written, -1 it could not be created.
int qobapp_defaultcfg();
// Reads the start-up keys and the environment. Result: QOBOS's value, or nullptr.
const char* qobapp_readcfg();
void qobapp_noop_cfg();
// KB of the QTEMP probe.
uint32_t qobapp_vmmquery();
uint32_t qobapp_tempprobe();
// AL of the Windows check (0 no Windows).
int qobapp_winquery();
void qobapp_winwarn();

// Flags and built-in system commands; sysflags.handled tells whether one ran.
// Result: the exit status of the command carried out, 0 when it did what it
// says (and when none ran), 1 when it did not.
int qobapp_syscmd(int argc, char** argv);
int qobapp_syscmd_do(int argc, char** argv);
// The "(logto)" file: nullptr when it cannot be created (logto stays 0).
FILE* qobapp_logto_open(const char* path);
// 0, or EOF when the close failed; 0 when nothing was open.
int qobapp_logto_close();
// 0, or 1 when the number file cannot be opened (the table is then all 0).
int qobapp_appcfg_read();
// 0, or 1 when the number file cannot be created or written.
int qobapp_appcfg_write();
// 0, or 1 when the file cannot be opened.
int qobapp_dumpfile(const char* path);
// 0 the safe-mode marker is in the configuration file, 1 it is not.
int qobapp_cfgstate();
// Usage banner through con_print; result: con_print's.
int qobapp_usage();
int qobapp_about();
// One credit line ending in a newline; the next call overwrites it.
const char* qobapp_creditline();
// Text desktop; result: the screen clear's.
int qobapp_desktop();

// Memory figures from the DPMI host's free-memory information, in bytes.
uint32_t qobapp_memfree();
uint32_t qobapp_memlargest();

// Byte operations: (a & 0xFF) | (b & 0xFF) << 8; a & 0xFF; (a >> 8) & 0xFF.
int qobapp_mkword(int a, int b);
int qobapp_lobyte(int a);
int qobapp_hibyte(int a);
// Right shifts by one that bring a to 0 (0 -> 0, 1 -> 1, 256 -> 9); a
// negative a counts as its unsigned 32-bit pattern (32).
int qobapp_bitlength(int a);
// Addresses of the keyboard driver's interrupt flag (qobkeyb.irqseen), the
// sound player's conventional-memory block (dosbuf) and the graphics
// console's title colour (gltextwin.titlecol).
int32_t* qobapp_kbflag_ptr();
struct dosbuf_rec;
dosbuf_rec* qobapp_sndbuf_ptr();
int32_t* qobapp_titlecolour_ptr();
// A fatal error, by the current video mode: 3 prints the text with "\n\r" on
// the console and returns; 0x12 sets text mode 3, prints it and exits with
// status 255; any other mode writes it to standard error and returns. Without
// a screen to see, modes 3 and 0x12 also write it to standard error.
void qobapp_fatal(const char* text);
// The text formatted with "%s" (cut to 255 characters) into a buffer of its
// own, which the next call overwrites.
const char* qobapp_fmtnull(const char* text);

// Writes the record "CALLING 0x%1.8x\n" with fn's address, then returns fn().
int qobapp_logcall(int (*fn)());
// "QOBOS: " and the text on standard output, the whole line cut to 255 characters.
void qobapp_say(const char* text);
void qobapp_noop();

// The abnormal end (a line reader met a line over 255 characters): system
// message, the message file's words, a key, text mode 3, exit with status 1.
[[noreturn]] void qobapp_terminate();
