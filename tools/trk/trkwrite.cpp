// trkwrite: moves the bytes that "trk.cfg" names from its file onto the floppy image (made blank when missing).
#include <vector>

#include "platform.h"
#include "trk_tool.h"

// Reads the whole transfer into memory before touching the image, so a bad job or a source that is
// too short leaves the disk unchanged.
int main() {
  trkjob j;
  std::string why = trk_readjob(&j);
  if (!why.empty()) return trk_fail("trkwrite", why);
  std::vector<uint8_t> buf(static_cast<size_t>(j.length));
  FILE* in = dos_fopen(j.name, "rb");
  if (!in) return trk_fail("trkwrite", std::string("cannot open ") + j.name);
  size_t got = fread(buf.data(), 1, buf.size(), in);
  fclose(in);
  if (got != buf.size()) return trk_fail("trkwrite", std::string(j.name) + " holds fewer bytes than the transfer");
  std::string img = trk_imagepath();
  FILE* disk = fopen(img.c_str(), "r+b");
  if (!disk) {
    // The x refuses a path that already exists, so an image that merely failed to open is not
    // replaced by blanks.
    disk = fopen(img.c_str(), "w+bx");
    if (!disk) return trk_fail("trkwrite", "cannot open " + img);
    std::vector<uint8_t> blank(kFloppyBytes);
    if (fwrite(blank.data(), 1, blank.size(), disk) != blank.size()) {
      fclose(disk);
      return trk_fail("trkwrite", "cannot write " + img);
    }
  }
  bool ok = fseek(disk, j.offset, SEEK_SET) == 0 && fwrite(buf.data(), 1, buf.size(), disk) == buf.size();
  // Buffered bytes may reach the disk only at closing, so a failure here also counts as a failed
  // write.
  if (fclose(disk) != 0) ok = false;
  return ok ? 0 : trk_fail("trkwrite", "cannot write " + img);
}
