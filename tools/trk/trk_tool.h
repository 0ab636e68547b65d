// trkwrite and trkread: the parameter file "trk.cfg" and the floppy image $QOBOS_ROOT/a.img.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

constexpr long kFloppyBytes = 1474560;  // 3.5" high density: 80 tracks, 2 sides, 18 sectors of 512 bytes
constexpr int kFloppyTracks = 80;
constexpr int kFloppySectors = 18;
constexpr int kFloppySectorBytes = 512;

struct trkjob {
  char name[256] = {};
  int track = 0, sector = 0, side = 0, length = 0;
  long offset = 0;  // of track, side and sector in the image
};

// Reads "trk.cfg" of the current folder and places the transfer on the disk.
// Empty text when it is good, else what is wrong with it.
inline std::string trk_readjob(trkjob* j) {
  FILE* f = fopen("trk.cfg", "rb");
  if (!f) return "cannot open trk.cfg";
  uint8_t cfg[512];
  size_t n = fread(cfg, 1, sizeof cfg, f);
  fclose(f);
  if (n != sizeof cfg) return "trk.cfg is shorter than 512 bytes";
  if (!memchr(cfg, 0, 256)) return "the file name in trk.cfg has no end";
  memcpy(j->name, cfg, 256);
  auto word = [&](int at) { return cfg[at] | cfg[at + 1] << 8; };
  j->track = word(256), j->sector = word(258), j->side = word(260), j->length = word(262);
  if (!j->name[0]) return "trk.cfg names no file";
  if (j->track >= kFloppyTracks || j->side > 1 || j->sector < 1 || j->sector > kFloppySectors)
    return "track, side or sector is not on the disk";
  j->offset = (static_cast<long>(j->track * 2 + j->side) * kFloppySectors + (j->sector - 1)) * kFloppySectorBytes;
  if (j->offset + j->length > kFloppyBytes) return "the transfer runs past the end of the disk";
  return "";
}

// $QOBOS_ROOT/a.img (default $HOME/.qobos/a.img), as the library places its drives.
inline std::string trk_imagepath() {
  const char* r = getenv("QOBOS_ROOT");
  std::string root = r && *r ? r : std::string(getenv("HOME") ? getenv("HOME") : ".") + "/.qobos";
  return root + "/a.img";
}

inline int trk_fail(const char* prog, const std::string& why) {
  fprintf(stderr, "%s: %s\n", prog, why.c_str());
  return 1;
}
