// Disk-sector tool bridge: the parameter file "trk.cfg" and the programs "trkwrite" and "trkread".
#pragma once
#include <cstdint>

constexpr int kTrkCfgSize = 512;       // "trk.cfg", written whole
constexpr int kTrkNameSize = 256;      // its name field: 255 characters and a zero
constexpr int kTrkTrackBytes = 9216;   // one track side: 18 sectors of 512 bytes
constexpr int kTrkTracks = 8;          // trk_writetracks: the first 73728 bytes

// Writes "trk.cfg" in the current folder (name, then track, sector, side and
// length as 16-bit little-endian words at 256). 0 written; 1 the name is
// longer than 255 characters or the file cannot be written (an earlier one is
// then left as it was).
int trk_writecfg(const char* name, int track, int sector, int side, int length);
// One transfer through "trkwrite" (file to disk) or "trkread" (disk to file),
// found on PATH. Result: the program's exit status, reported when it is not 0;
// -1 when "trk.cfg" cannot be written (the program is not run) or the program
// cannot be started.
int trk_write(const char* name, int track, int sector, int side, int length);
int trk_read(const char* name, int track, int sector, int side, int length);
// The first 73728 bytes of a file (zeros past its end) as eight one-side
// transfers from the given track on, sides 0, 1, 0, 1 ... 0 all written; 1
// stopped at a source that cannot be opened, a scratch file that cannot be
// written or a transfer that failed.
int trk_writetracks(const char* path, int track);
