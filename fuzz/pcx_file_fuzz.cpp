// libFuzzer target of the PCX decoders that read files: pcx_load, pcx_load64k and
// pcx_toraw with both palette flags. The input's first byte says where the rest of
// its pixel codes start, behind a stretch of empty runs, so that they straddle the
// reader's 4096-byte refill; each file decoder must give what the memory decoder
// gives for the same bytes.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_tmp.h"
#include "pcx_fuzz.h"
#include "qobos/imgrd.h"

// The file's bytes as the raw file; empty when it cannot be read.
static std::vector<uint8_t> fuzz_readraw(const std::string& path) {
  std::vector<uint8_t> b;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return b;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t hdr = size - 1 < size_t(kPcxHeader) ? size - 1 : size_t(kPcxHeader);
  std::vector<uint8_t> f(data + 1, data + 1 + hdr);
  f.resize(kPcxHeader, 0);
  size_t codes_at = kPcxHeader + kImgrdBuffer - 2 * (data[0] % 32);
  while (f.size() < codes_at) f.insert(f.end(), {0xC0, 0x00});  // runs that write nothing
  f.insert(f.end(), data + 1 + hdr, data + size);
  std::string in = fuzz_putfile(f.data(), f.size());
  std::string out = fuzz_tmpdir() + "/out";

  size_t need = (size_t(f[8] | f[9] << 8) + 1) * (size_t(f[10] | f[11] << 8) + 1);
  size_t room = need < kFuzzPictureCap ? need : kFuzzPictureCap;
  std::vector<uint8_t> a(room, 0x5A), b(room, 0x5A);
  int ra = pcx_load(in.c_str(), a.data(), a.size());
  int64_t na = pcxstate.stored;
  int rb = pcx_decode_mem(f.data(), f.size(), b.data(), b.size(), 0);
  if (ra != rb || na != pcxstate.stored || a != b) abort();

  std::vector<uint8_t> c(kPcx64k), d(kPcx64k);
  int rc = pcx_load64k(in.c_str(), c.data(), c.size());
  int64_t nc = pcxstate.stored;
  int rd = pcx_decode_mem(f.data(), f.size(), d.data(), d.size(), 1);
  if (rc != rd || nc != pcxstate.stored || c != d) abort();

  for (uint8_t palflag : {0, 1}) {
    remove(out.c_str());
    if (pcx_toraw(in.c_str(), out.c_str(), palflag) != 0) abort();
    std::vector<uint8_t> raw = fuzz_readraw(out);
    if (int64_t(raw.size()) != pcxstate.stored) abort();
    if (need > kFuzzPictureCap) continue;  // the memory decode above was refused
    // The pixels of the memory decode, the palette over their last bytes.
    std::vector<uint8_t> want(b.begin(), b.begin() + na);
    if (palflag == 1) {
      size_t pal = f.size() < size_t(kPcxPalette) ? f.size() : size_t(kPcxPalette);
      size_t take = pal < want.size() ? pal : want.size();
      if (take) memcpy(want.data() + want.size() - take, f.data() + f.size() - pal, take);
    }
    if (raw != want) abort();
  }
  return 0;
}
