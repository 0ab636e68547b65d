// Disk-sector tool bridge: hands one transfer at a time to the programs "trkwrite" and "trkread".
#include "qobos/trk.h"

#include <cstring>

#include "platform.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

static const char* kTrkCfg = "trk.cfg";

int trk_writecfg(const char* name, int track, int sector, int side, int length) {
  uint8_t cfg[kTrkCfgSize] = {};
  size_t n = name ? strlen(name) : 0;
  if (n >= static_cast<size_t>(kTrkNameSize)) return 1;
  if (n) memcpy(cfg, name, n);
  int words[4] = {track, sector, side, length};
  for (int i = 0; i < 4; i++) {
    cfg[kTrkNameSize + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    cfg[kTrkNameSize + 2 * i + 1] = static_cast<uint8_t>((words[i] >> 8) & 0xFF);
  }
  // Whole or not at all, so a program never reads half a file or an old one.
  char tmp[kQPathSize];
  FILE* f = dos_tmpfile(kTrkCfg, tmp, sizeof tmp);
  if (!f) return 1;
  bool ok = fwrite(cfg, 1, sizeof cfg, f) == sizeof cfg;
  if (dos_tmpclose(f) != 0) ok = false;
  if (ok && dos_replace(tmp, kTrkCfg) == 0) return 0;
  dos_remove(tmp);
  return 1;
}

static int trk_run(const char* prog, const char* arrow, const char* name, int track, int sector, int side,
                   int length) {
  qobsys_printf("%u,%u,%u %s %s\n", static_cast<unsigned>(track), static_cast<unsigned>(sector),
             static_cast<unsigned>(side), arrow, name ? name : "");
  if (trk_writecfg(name, track, sector, side, length) != 0) {
    qobsys_printf("Cannot write trk.cfg; %s is not run.\n", prog);
    return -1;
  }
  const char* argv[] = {prog};
  int r = dos_spawn(1, argv);
  if (r == -1)
    qobsys_printf("%s cannot be started.\n", prog);
  else if (r != 0)
    qobsys_printf("%s failed with exit status %d.\n", prog, r);
  return r;
}

int trk_write(const char* name, int track, int sector, int side, int length) {
  return trk_run("trkwrite", "<-", name, track, sector, side, length);
}

int trk_read(const char* name, int track, int sector, int side, int length) {
  return trk_run("trkread", "->", name, track, sector, side, length);
}

// One track side of the source from offset on, zeros past its end, into a new
// scratch file of the current folder; its name goes to scratch.
static bool trk_scratch(const char* path, long offset, char* scratch, size_t size) {
  FILE* src = dos_fopen(path, "rb");
  if (!src) return false;
  FILE* out = dos_tmpfile("temppi.tmp", scratch, size);
  if (!out) {
    fclose(src);
    return false;
  }
  static uint8_t buf[kTrkTrackBytes];
  memset(buf, 0, sizeof buf);
  if (fseek(src, offset, SEEK_SET) == 0) {
    size_t got = fread(buf, 1, sizeof buf, src);
    (void)got;  // the rest stays zero
  }
  fclose(src);
  bool ok = fwrite(buf, 1, sizeof buf, out) == sizeof buf;
  if (fclose(out) != 0) ok = false;
  if (!ok) dos_remove(scratch);
  return ok;
}

int trk_writetracks(const char* path, int track) {
  int side = 0;
  for (int i = 0; i < kTrkTracks; i++) {
    char scratch[kQPathSize];
    if (!path || !trk_scratch(path, static_cast<long>(i) * kTrkTrackBytes, scratch, sizeof scratch)) return 1;
    int r = trk_write(scratch, track, 1, side, kTrkTrackBytes);
    qremove(scratch);
    if (r != 0) return 1;
    track++;
    side = 1 - side;
  }
  return 0;
}
