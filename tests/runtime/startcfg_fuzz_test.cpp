// Replays the start-up key reader's and the number-file reader's fixtures through their fuzz targets' own entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/appcfg_fuzz.h"
#include "../../fuzz/startcfg_fuzz.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

class StartcfgFuzzReplay : public QobTest {};

TEST_F(StartcfgFuzzReplay, Fixtures) {
  struct {
    const char* folder;
    int (*one)(const uint8_t*, size_t);
  } targets[] = {{"startcfg", startcfg_fuzz_one}, {"appcfg", appcfg_fuzz_one}};
  for (const auto& t : targets) {
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/" + t.folder)) {
      std::string b;
      ASSERT_TRUE(file_read(e.path().string(), b));
      EXPECT_EQ(t.one(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 0) << e.path();
      seen++;
    }
    EXPECT_GE(seen, 3) << t.folder;
  }
}

}  // namespace
