// One input through the device description reader, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform.h"
#include "qobos.h"

constexpr int32_t kVdevFuzzMemory = 1 << 20;  // image memory the run makes at most
constexpr int32_t kVdevFuzzSectors = 1024;    // and sectors it zeroes (each one prints a line)

// The input becomes the description c:\qobfuzz.dsc; the device is loaded and,
// when it describes a memory image of modest size, made and moved sector by
// sector at its edges. Result: 0, or 1 when the file could not be written.
inline int vdev_fuzz_one(const uint8_t* data, size_t size) {
  FILE* f = dos_fopen("c:\\qobfuzz.dsc", "wb");
  if (!f) return 1;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  vdev d;
  vdev_load("fuzz.dsc", &d);
  if (d.type == 2 && d.sizeinbytes <= kVdevFuzzMemory && d.sizeofsector <= 65536 &&
      (d.sizeofsector <= 0 || d.sizeinbytes / d.sizeofsector <= kVdevFuzzSectors)) {
    vdev_init(&d);
    static uint8_t sector[65536];
    for (uint32_t s : {0u, 1u, static_cast<uint32_t>(d.amountofsectors), static_cast<uint32_t>(d.amountofsectors) - 1,
                       0xFFFFFFFFu}) {
      vdev_writesector(&d, s, sector);
      vdev_readsector(&d, s, sector);
    }
    vdev_free(&d);
  }
  return 0;
}
