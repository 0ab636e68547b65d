// Replays the configuration reader's bad-input fixtures through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/cfg_fuzz.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

class CfgFuzzReplay : public QobTest {};

TEST_F(CfgFuzzReplay, Fixtures) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/cfg")) {
    std::string b;
    ASSERT_TRUE(file_read(e.path().string(), b));
    EXPECT_EQ(cfg_fuzz_one(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 0) << e.path();
    seen++;
  }
  EXPECT_GE(seen, 5);
}

}  // namespace
