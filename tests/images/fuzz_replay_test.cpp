// Replays the decoders' bad-input fixtures through the fuzz targets' own entry: each file
// NAME.rN.EXT must give result N (and, in the sanitizer build, touch nothing outside).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../../fuzz/bmp_fuzz.h"
#include "../../fuzz/pcx_fuzz.h"
#include "imgtest.h"
#include "qobos/bmp.h"
#include "qobos/pcx.h"

namespace {

using entryfn = int (*)(const uint8_t*, size_t);

void replay(const std::string& kind, entryfn entry) {
  std::string dir = std::string(QOBOS_FIXTURES) + "/fuzz/" + kind;
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    size_t r = name.find(".r");
    ASSERT_NE(r, std::string::npos) << name;
    int want = name[r + 2] - '0';
    bytes b = load_bytes(e.path().string());
    EXPECT_EQ(entry(b.data(), b.size()), want) << name;
    seen++;
  }
  EXPECT_GT(seen, 5);
}

TEST(FuzzReplay, PcxFixtures) {
  pcx_reset();
  replay("pcx", pcx_fuzz_one);
}

TEST(FuzzReplay, BmpFixtures) {
  bmp_reset();
  replay("bmp", bmp_fuzz_one);
}

}  // namespace
