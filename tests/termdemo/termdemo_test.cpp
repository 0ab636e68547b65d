// The terminal demo run as a person's pipeline would: keys from piped bytes, ESC once they end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "progrun.h"

struct TermdemoCase {
  const char* name;
  const char* input;     // nullptr: standard input closed
  const char* expected;  // the key lines, in order
};

std::ostream& operator<<(std::ostream& o, const TermdemoCase& c) { return o << c.name; }


class TermdemoTest : public ::testing::TestWithParam<TermdemoCase> {};

TEST_P(TermdemoTest, AnswersEveryKeyAndEnds) {
  const TermdemoCase& c = GetParam();
  std::string dir = tmpdir_make();
  std::string in = c.input ? c.input : "";
  progresult r = prog_run(TERMDEMO_BIN, {"a", "b"}, dir, dir, c.input ? &in : nullptr);
  tmpdir_remove(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Headless: con_print's text is on standard output as plain text, without frames.
  EXPECT_NE(r.out.find("QOBOS terminal demo"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  // Text the screen shows in another window starts a new line on standard output.
  EXPECT_NE(r.out.find("ends **\nkey "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\xC9'), std::string::npos) << "a frame character reached standard output";
  EXPECT_NE(r.out.find("Press any key to continue"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TermdemoTest,
    ::testing::Values(
        TermdemoCase{"closed", nullptr, "key 27\n"},
        TermdemoCase{"empty", "", "key 27\n"},
        TermdemoCase{"letters", "xy\n", "key 120\nkey 121\nkey 13\n"},
        // Shifted digits come through the Finnish layout's combinations.
        TermdemoCase{"shifted", "\"!=\r", "key 34\nkey 33\nkey 61\nkey 13\n"},
        TermdemoCase{"capital", "Q\x1b", "key 113\nkey 27\n"},
        TermdemoCase{"backspace", "\x7f\n", "key 8\nkey 13\n"}),
    [](const ::testing::TestParamInfo<TermdemoCase>& i) { return std::string(i.param.name); });
