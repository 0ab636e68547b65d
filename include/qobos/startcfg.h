// Start-up settings: what the start-up reader (qobapp_readcfg) found in the configuration and environment.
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
  uint8_t msbfresh = 0;                     // this start-up began the message file anew already
};
extern startcfg_rec startcfg;

void startcfg_reset();
