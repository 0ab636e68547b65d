// Keyboard driver: scan-code sequences through the interrupt against characters, typed line, names.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Sends scan codes through the keyboard interrupt and checks the key states, the characters
// kb_getchar returns and the typed line in akbuffer. SetUp installs the driver, press queues codes
// and has them served, and reads takes characters back, newest first. The stack count, repeat
// counter, line position and build kind are driver globals that some tests set directly to reach a
// limit or a branch. Tests of installing, removing and the BIOS path call QOBKEYB_ON and
// QOBKEYB_OFF themselves.
class KbTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    QOBKEYB_ON();
  }
  // The keyboard interrupt takes each code in turn.
  void press(const std::vector<uint8_t>& codes) {
    pc_queue_scans(codes);
    pc_service();
    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure
    // here.
    ASSERT_EQ(pc_queue_scan_count(), 0);
  }
  // Reading consumes the codes, so a second call continues where the first stopped. Asking for one
  // more than expected shows that nothing is left.
  std::vector<int32_t> reads(int n) {
    std::vector<int32_t> v;
    for (int i = 0; i < n; i++) v.push_back(kb_getchar());
    return v;
  }
};

struct ScanCase {
  const char* name;
  qobbuild build;
  std::vector<uint8_t> codes;
  std::vector<int32_t> chars;  // successive kb_getchar results
  const char* line;            // the typed line afterwards
};

// Gtest prints a failing parameter through this operator, which gives the case name in place of a
// byte dump.
std::ostream& operator<<(std::ostream& o, const ScanCase& c) { return o << c.name; }


class KbScanTest : public KbTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(KbScanTest, CharactersAndTypedLine) {
  const ScanCase& c = GetParam();
  // Set after SetUp has installed the driver but before any code arrives, because the handler
  // itself translates by build: the section key adds to the line only in the standard one.
  qobsys.build = c.build;
  press(c.codes);
  // The list's length sets the number of reads, so a case proves the stack is empty only if its
  // list ends in kNone; enter_drops_line stops after three characters.
  EXPECT_EQ(reads(static_cast<int>(c.chars.size())), c.chars);
  EXPECT_STREQ(qobkeyb.akbuffer, c.line);
}

// What kb_getchar gives for no character while the driver is installed; without the driver an
// empty queue gives -1.
const int32_t kNone = 0;

INSTANTIATE_TEST_SUITE_P(
    Layout, KbScanTest,
    ::testing::Values(
        ScanCase{"letter", kBuildStandard, {0x1E, 0x9E}, {'a', kNone}, "a"},
        ScanCase{"newest_first", kBuildStandard, {0x1E, 0x9E, 0x30, 0xB0}, {'b', 'a', kNone}, "ab"},
        ScanCase{"no_capitals", kBuildStandard, {0x2A, 0x1E, 0x9E, 0xAA}, {'a', kNone}, "a"},
        // The handler's translation finds the combination; the read gets it, then the Shift code.
        ScanCase{"shift_2", kBuildStandard, {0x2A, 0x03, 0x83, 0xAA}, {'"', kNone, kNone}, ""},
        ScanCase{"shift_1", kBuildStandard, {0x36, 0x02, 0x82, 0xB6}, {'!', kNone}, ""},
        ScanCase{"shift_plus", kBuildStandard, {0x2A, 0x0C, 0x8C, 0xAA}, {'?', kNone}, ""},
        ScanCase{"alt_plus", kBuildStandard, {0x38, 0x0C, 0x8C, 0xB8}, {'\\', kNone}, ""},
        ScanCase{"alt_less", kBuildStandard, {0x38, 0x56, 0xD6, 0xB8}, {'|', kNone}, ""},
        ScanCase{"shift_minus", kBuildStandard, {0x2A, 0x35, 0xB5, 0xAA}, {'_', kNone}, ""},
        ScanCase{"keypad_star", kBuildStandard, {0x37, 0xB7}, {'*', kNone}, ""},
        ScanCase{"lshift_dot", kBuildStandard, {0x2A, 0x34, 0xB4, 0xAA}, {':', kNone}, ""},
        ScanCase{"diaeresis", kBuildStandard, {0x1B, 0x9B}, {-7, kNone}, ""},
        ScanCase{"section", kBuildStandard, {0x29, 0xA9}, {-11, kNone}, "\xF5"},
        ScanCase{"section_converter", kBuildConverter, {0x29, 0xA9}, {kNone}, ""},
        ScanCase{"digits_space", kBuildStandard, {0x02, 0x82, 0x0B, 0x8B, 0x39, 0xB9},
                 {' ', '0', '1', kNone}, "10 "},
        ScanCase{"backspace_empty", kBuildStandard, {0x0E, 0x8E}, {8, kNone}, ""},
        ScanCase{"backspace", kBuildStandard, {0x1E, 0x30, 0x0E}, {8, 'b', 'a', kNone}, "a"},
        ScanCase{"enter_drops_line", kBuildStandard, {0x1E, 0x30, 0x1C}, {13, 'b', 'a'}, ""},
        ScanCase{"esc", kBuildStandard, {0x01, 0x81}, {27, kNone}, "\x1B"}),
    [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

TEST_F(KbTest, KeyStateFollowsMakeAndBreak) {
  press({0x1E});
  EXPECT_EQ(keystate[0x1E], 255);
  press({0x9E});
  EXPECT_EQ(keystate[0x1E], 0);
  // The extended prefix counts as the release of key 60h; the grey arrow arrives as its base code.
  press({0xE0, 0x48});
  EXPECT_EQ(keystate[0x48], 255);
  EXPECT_EQ(qobkeyb.lastcode, 0x48);
}

TEST_F(KbTest, PoppingCombinationDropsTheCodeBelow) {
  press({0x1E, 0x9E, 0x30, 0xB0, 0x2A});
  // Break codes are not stacked: of the five codes only the makes 1E, 30 and 2A count.
  EXPECT_EQ(qobkeyb.scancount, 3);
  press({0x03});  // Shift + 2 pops: the count stays as it was
  EXPECT_EQ(qobkeyb.scancount, 3);
  press({0x83, 0xAA, 0x2A, 0x02});  // Shift + 1 never pops
  // 3 plus the new Shift and the 1 key makes 5; the breaks 83 and AA add nothing.
  EXPECT_EQ(qobkeyb.scancount, 5);
}

TEST_F(KbTest, LeftShiftCursorUpGivesKeyName) {
  press({0x2A, 0x48});
  // -2 announces a key name, then its seven characters come one per read, then 0: nine reads.
  EXPECT_EQ(reads(9), std::vector<int32_t>({-2, '[', 'c', 'r', 'u', 'p', ']', '#', kNone}));
}

TEST_F(KbTest, KeyNamesTable) {
  struct {
    uint8_t code;
    const char* name;
  } names[] = {{0x4B, "[crleft]#"}, {0x50, "[crdown]#"}, {0x4D, "[crright]#"},
               {0x0F, "[tab]#"},    {0x53, "[delete]#"}, {0x51, "[pgdown]#"}};
  for (const auto& n : names) {
    // Setting bit 7 turns a make code into its break code, 4B into CB. Releasing both keys lets
    // the next row start with nothing held.
    press({0x2A, n.code, static_cast<uint8_t>(n.code | 0x80), 0xAA});
    std::string got;
    EXPECT_EQ(kb_getchar(), -2) << n.name;
    for (int32_t c; (c = kb_getchar()) != kNone;) got += static_cast<char>(c);
    EXPECT_EQ(got, n.name);
  }
}

TEST_F(KbTest, RightShiftAndConverterGiveNoKeyName) {
  press({0x36, 0x48, 0xC8, 0xB6});
  EXPECT_EQ(reads(3), std::vector<int32_t>({kNone, kNone, kNone}));
  qobsys.build = kBuildConverter;
  press({0x2A, 0x48, 0xC8, 0xAA});
  EXPECT_EQ(reads(3), std::vector<int32_t>({kNone, kNone, kNone}));
}

TEST_F(KbTest, ConverterHoldsCombinationUntilRepeatPasses47) {
  qobsys.build = kBuildConverter;
  press({0x2A, 0x03, 0x83, 0xAA});
  qobkeyb.repeat = 47;
  // The combination is held back, not dropped: the read at 48 still finds it, and delivering it
  // resets the counter.
  EXPECT_EQ(kb_getchar(), kNone);
  qobkeyb.repeat = 48;
  EXPECT_EQ(kb_getchar(), '"');
  EXPECT_EQ(qobkeyb.repeat, 0);
}

TEST_F(KbTest, RepeatTaskAddsPerBuild) {
  kb_tick();
  EXPECT_EQ(qobkeyb.repeat, 12);
  qobsys.build = kBuildConverter;
  kb_tick();
  // The standard build added 12 and the converter build adds 1 to the same counter, giving 13.
  EXPECT_EQ(qobkeyb.repeat, 13);
}

TEST_F(KbTest, FullStackKeepsStatesButDropsCodes) {
  qobkeyb.scancount = kScanStackSize;
  press({0x1E});
  EXPECT_EQ(qobkeyb.scancount, kScanStackSize);
  EXPECT_EQ(keystate[0x1E], 255);
  EXPECT_STREQ(qobkeyb.akbuffer, "");
}

TEST_F(KbTest, FullTypedLineRefusesMore) {
  std::memset(qobkeyb.akbuffer, 'x', kTypedLineSize - 1);
  qobkeyb.akbuffer[kTypedLineSize - 1] = 0;
  // The place now points at the terminator, so one more character would overwrite it; the add must
  // return 1 and leave the zero there.
  qobkeyb.place = kTypedLineSize - 1;
  EXPECT_EQ(kb_akbuffer_add(0x1E), 1);
  EXPECT_EQ(qobkeyb.akbuffer[kTypedLineSize - 1], 0);
  qobkeyb.place = kTypedLineSize + 5;  // a place past the line starts it again
  EXPECT_EQ(kb_akbuffer_add(0x1E), 0);
  EXPECT_EQ(qobkeyb.place, 1);
}

// A new install starts with both buffers clear, whatever the last one left.
TEST_F(KbTest, ReinstallClearsTheBuffers) {
  press({0x1E, 0x9E, 0x30, 0xB0});
  // Only two codes are stacked, so entry 7 lies above the count; clearing just the used part would
  // leave it behind.
  qobkeyb.scanstack[7] = 0x55;
  ASSERT_STRNE(qobkeyb.akbuffer, "");
  QOBKEYB_OFF();
  QOBKEYB_ON();
  EXPECT_STREQ(qobkeyb.akbuffer, "");
  for (int i = 0; i < kScanStackSize; i++) ASSERT_EQ(qobkeyb.scanstack[i], 0) << i;
  for (int i = 0; i < kTypedLineSize; i++) ASSERT_EQ(qobkeyb.akbuffer[i], 0) << i;
}

TEST_F(KbTest, InstallAndRemoveMessages) {
  // SetUp has already installed the driver, so this call is refused. Of the two removals below,
  // the first works and the second is refused, and errbuf keeps the messages in that order.
  QOBKEYB_ON();
  QOBKEYB_OFF();
  QOBKEYB_OFF();
  EXPECT_STREQ(errbuf.text,
               "Installing Mirel keyboard system driver ...\n"
               "Mirel's keyboard system driver 26/3/98 installed.\n"
               "QOBKEYB_ON: Keyboard system driver already installed.\n"
               "QOBKEYB_OFF: Keyboard system driver successfully uninstalled.\n"
               "QOBKEYB_OFF: Keyboard system driver already uninstalled.\n");
  EXPECT_EQ(pc_kbd_hooked(), 0);
  EXPECT_EQ(qobkeyb.state, 0);
  // Every install registers the repeat task, the refused one too.
  EXPECT_EQ(tasktab.count, 2);
}

TEST_F(KbTest, WithoutDriverKeysComeFromBios) {
  QOBKEYB_OFF();
  EXPECT_EQ(kb_getchar(), -1);
  // A BIOS key word carries the scan code in its high byte and the character in its low byte:
  // 0x1E61 gives 0x61, 'a'.
  pc_bios_pushkey(0x1E61);
  EXPECT_EQ(kb_getchar(), 'a');
  pc_bios_pushkey(0x2C7A);
  EXPECT_EQ(kb_waitchar(), 'z');
}

}  // namespace
