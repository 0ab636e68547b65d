// trkread: moves the bytes that "trk.cfg" names from the floppy image into its file.
#include <vector>

#include "platform.h"
#include "trk_tool.h"

int main() {
  trkjob j;
  std::string why = trk_readjob(&j);
  if (!why.empty()) return trk_fail("trkread", why);
  std::string img = trk_imagepath();
  FILE* disk = fopen(img.c_str(), "rb");
  if (!disk) return trk_fail("trkread", "cannot open " + img);
  std::vector<uint8_t> buf(static_cast<size_t>(j.length));
  bool ok = fseek(disk, j.offset, SEEK_SET) == 0 && fread(buf.data(), 1, buf.size(), disk) == buf.size();
  fclose(disk);
  if (!ok) return trk_fail("trkread", img + " is shorter than the disk");
  // Written whole beside its name, then renamed over it: a link planted there
  // is replaced, never written through, and a failure leaves the old file.
  char tmp[512];
  FILE* out = dos_tmpfile(j.name, tmp, sizeof tmp);
  if (!out) return trk_fail("trkread", std::string("cannot create ") + j.name);
  ok = fwrite(buf.data(), 1, buf.size(), out) == buf.size();
  if (fclose(out) != 0) ok = false;
  if (ok && dos_replace(tmp, j.name) == 0) return 0;
  dos_remove(tmp);
  return trk_fail("trkread", std::string("cannot write ") + j.name);
}
