// Virtual disk devices and the disk image: the virtual-drive settings, device records, QOBFS100 images.
#pragma once
#include <cstdint>

constexpr int kVdevNameSize = 256;      // image, extdevfname: 255 characters
constexpr int kVdevTextSize = 255;      // label, description: 254 characters
constexpr int kVdevImageDefault = 524288;  // vdev_mkimage's size for a negative one
constexpr int kVdevLabelSize = 22;      // the image's label field
constexpr int kVdevBlockSize = 1024;    // one block-table word per whole block

struct vdevcfg_rec {
  int32_t virtualdrive = 0;   // "virtualdrive="; 0 = not configured
  char vdpath[256] = {};      // "vdpath=": folder of the image files
};
extern vdevcfg_rec vdevcfg;

// A device, owned by the caller and filled from its description file.
struct vdev {
  char image[kVdevNameSize] = {};
  int32_t type = 0;             // 2 = memory image
  int32_t sizeinbytes = 0;
  int32_t sizeofsector = 0;
  int32_t amountofsectors = 0;
  int32_t filesystem = 0;
  char label[kVdevTextSize] = {};
  char description[kVdevTextSize] = {};
  char extdevfname[kVdevNameSize] = {};
  int32_t extdevptr = 0;
  uint8_t* memory = nullptr;    // type 2: the image memory of vdev_init
  int64_t memorysize = 0;       // bytes at memory
};

void vdev_reset();
// The start values main gives: no virtual drive.
void vdev_startvalues();
// Reads the description file "c:\qob<name>". 0 end of file reached; 1 a word
// that is no keyword (the fields read so far stay); 2 cannot open.
int vdev_load(const char* name, vdev* d);
// Type 2: image memory of sizeinbytes bytes (an earlier one is released), every
// sector zeroed through vdev_writesector, then vdev_initdone.
void vdev_init(vdev* d);
void vdev_initdone();
// Releases the image memory.
void vdev_free(vdev* d);
// Whole sectors inside the image memory only; others do nothing. The write
// prints "Amount of sectors = %u.\n" on every call.
void vdev_writesector(vdev* d, uint32_t sector, const void* src);
void vdev_readsector(const vdev* d, uint32_t sector, void* dst);
// 0 read; 1 already set; 2 no configuration file; 3 "virtualdrive=" empty;
// 4 its number is 0; 5 "vdpath=" empty.
int vdev_readcfg();
// Creates "<vdpath>/<name>" of size zero bytes (negative: kVdevImageDefault).
// 0 made or already there (never overwritten); 2 cannot create or write it.
int vdev_mkimage(const char* name, int32_t size);
// Writes the QOBFS100 header, block table and zeroed data area over the image,
// in place. 0 formatted; 1 missing or cannot be written.
int vdev_format(const char* name, const char* label);
