// GUI settings record: "qobguic.cfg" byte for byte, bad files, and the editing keys.
#include "qobos/guicfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "dosfiles.h"
#include "qobos/ms.h"
#include "qobtest.h"

namespace {

// Runs guicfg_save, guicfg_load and guicfg_key on one in-memory record, then checks the record,
// the file's bytes or the return code. Gtest builds a new fixture for each test, so the record and
// the key-state array start at zero every time. The load tests first overwrite the record with
// fill, which exposes a word the loader leaves alone. The key tests mark held keys with 255 and
// pass the array along with a character; the record's own kGuicfgSel word picks the word to edit.
class GuicfgTest : public QobTest {
 protected:
  int32_t rec[kGuicfgWords] = {};
  uint8_t keys[128] = {};
  void fill(int32_t v) {
    for (int32_t& w : rec) w = v;
  }
};

TEST_F(GuicfgTest, SaveWritesWords0To24AndLoadRestoresThem) {
  for (int i = 0; i < kGuicfgWords; i++) rec[i] = 0x01020300 + i;
  rec[3] = -2;
  ASSERT_EQ(guicfg_save(rec), 0);
  std::string bytes = dosfile_get("qobguic.cfg");
  // 25 words of 4 bytes make 100, so word 24 lies at bytes 96 to 99 and word 25 never reaches the
  // file.
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x03\x02\x01", 4));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(bytes.substr(96, 4), std::string("\x18\x03\x02\x01", 4));
  fill(77);
  ASSERT_EQ(guicfg_load(rec), 0);
  EXPECT_EQ(rec[0], 0x01020300);
  EXPECT_EQ(rec[3], -2);
  EXPECT_EQ(rec[24], 0x01020318);
  for (int i = 25; i < kGuicfgWords; i++) EXPECT_EQ(rec[i], 0) << i;
}

TEST_F(GuicfgTest, BadFilesLoadNoMoreThanTheRecord) {
  struct {
    const char* name;
    std::string bytes;
    int32_t w0, w1, w99;
  } cases[] = {
      {"missing", "", 0, 0, 0},
      {"six bytes", std::string("\x01\x00\x00\x00\x02\x00", 6), 1, 2, 0},
      {"empty", std::string(), 0, 0, 0},
      {"oversized", std::string(400, '\x11') + std::string(100000, '\x7F'), 0x11111111, 0x11111111,
       0x11111111},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove("qobguic.cfg");
    if (std::strcmp(c.name, "missing") != 0) dosfile_put("qobguic.cfg", c.bytes);
    fill(-1);
    EXPECT_EQ(guicfg_load(rec), 0);
    EXPECT_EQ(rec[0], c.w0);
    // The six-byte file holds only the low half of word 1; reading 2 needs the upper half zeroed,
    // not left at the FF bytes from fill(-1).
    EXPECT_EQ(rec[1], c.w1);
    EXPECT_EQ(rec[99], c.w99);
  }
}

TEST_F(GuicfgTest, AFolderOfThatNameReadsAsNoFile) {
  ASSERT_EQ(mkdir("qobguic.cfg", 0755), 0);
  fill(-1);
  EXPECT_EQ(guicfg_load(rec), 0);
  for (int32_t w : rec) EXPECT_EQ(w, 0);
  EXPECT_EQ(guicfg_save(rec), 1);
}

TEST_F(GuicfgTest, KeysEditTheSelectedWord) {
  keys[29] = 255;
  keys[4] = 255;  // Ctrl with 3
  EXPECT_EQ(guicfg_key('+', rec, keys), '+');
  EXPECT_EQ(rec[kGuicfgSel], 3);
  EXPECT_EQ(rec[3], 0);  // the digit ends the call
  keys[29] = keys[4] = 0;
  keys[42] = 255;
  guicfg_key('+', rec, keys);
  EXPECT_EQ(rec[3], 8);
  rec[3] = 5;
  guicfg_key('-', rec, keys);
  // Shift makes the step 8, and 5 - 8 would fall below zero, so the word stays at 5 and is not
  // clamped to 0.
  EXPECT_EQ(rec[3], 5);
  keys[42] = 0;
  keys[54] = 255;
  rec[3] = 9;
  guicfg_key('-', rec, keys);
  EXPECT_EQ(rec[3], 1);
  keys[54] = 0;
  guicfg_key('-', rec, keys);
  EXPECT_EQ(rec[3], 0);
  guicfg_key('-', rec, keys);
  EXPECT_EQ(rec[3], 0);
  guicfg_key('y', rec, keys);
  EXPECT_EQ(rec[3], 1);
  guicfg_key('n', rec, keys);
  EXPECT_EQ(rec[3], 0);
  rec[3] = INT32_MAX;
  guicfg_key('+', rec, keys);
  EXPECT_EQ(rec[3], INT32_MIN);  // wraps as the 32-bit word it is

  keys[29] = 255;
  keys[11] = 255;  // Ctrl with 0
  guicfg_key(0, rec, keys);
  EXPECT_EQ(rec[kGuicfgSel], 0);
  keys[11] = 0;
  rec[5] = 4;
  guicfg_key('r', rec, keys);
  for (int32_t w : rec) EXPECT_EQ(w, 0);
}

TEST_F(GuicfgTest, ASelectionOutsideTheRecordChangesNothingAndPointerWordsFollow) {
  rec[kGuicfgSel] = 100;
  guicfg_key('+', rec, keys);
  rec[kGuicfgSel] = -1;
  guicfg_key('y', rec, keys);
  for (int i = 0; i < kGuicfgWords; i++) {
    if (i != kGuicfgSel) {
      EXPECT_EQ(rec[i], 0) << i;
    }
  }
  qobmouse.x = 123;
  qobmouse.y = 45;
  rec[7] = 1;
  guicfg_key('x', rec, keys);
  EXPECT_EQ(rec[0], 123);
  EXPECT_EQ(rec[1], 45);
  EXPECT_EQ(rec[2], 0);
  // Word 7 sends the pointer to words 0 and 1, word 6 to words 2 and 3. With word 7 cleared, word
  // 0 keeps the old 123.
  rec[6] = 1;
  rec[7] = 0;
  qobmouse.x = 7;
  guicfg_key('x', rec, keys);
  EXPECT_EQ(rec[0], 123);
  EXPECT_EQ(rec[2], 7);
  EXPECT_EQ(rec[3], 45);
}

}  // namespace
