// Start-up reader: default configuration file, start-up keys, environment.
#pragma once
#include <cstdint>

constexpr int kStartTextSize = 64;     // sysimage, sysfont: 63 characters
constexpr int kStartEnvSize = 100;     // tempdir, tempfolder: 99 characters
constexpr int kCapturePathSize = 256;
constexpr int kTempProbeFiles = 4095;  // probe file numbers 0 .. 4094
constexpr int kTempProbeBytes = 16384; // one probe file

struct startcfg_rec {
  int32_t cfgexists = 0;
  int32_t biosmodel = 0;                    // word at F000:FFFE
  char* capturepath = nullptr;              // kCapturePathSize bytes, allocated once
  int32_t sbport = 0;                       // "soundblaster=" as hexadecimal
  char sysimage[kStartTextSize] = {};
  char sysfont[kStartTextSize] = {};
  char tempdir[kStartEnvSize] = "Undefined";
  char tempfolder[kStartEnvSize] = "c:\\";
  uint32_t tempspace = 0;                   // KB written by the QTEMP probe
  uint8_t winstate = 0;                     // AL of INT 2Fh AX=1600h
  uint8_t guspresent = 0;
  int32_t gusport = 0;
  uint8_t gussettings[4] = {};
  uint8_t envflag = 0;                      // 1 when QOBOS is set
};
extern startcfg_rec startcfg;

void startcfg_reset();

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
