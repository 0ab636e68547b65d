// Virtual disk devices, their description files and the QOBFS100 disk image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "conlog.h"
#include "../../fuzz/vdev_fuzz.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Most tests here put files on the emulated drive C:, call one vdev function and check its result
// code, the bytes left on disk and the text caught between conlog_start and conlog_take. TearDown
// puts back the standard build because ReadConfiguration switches it.
class VdevTest : public QobTest {
 protected:
  void TearDown() override {
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  // Low byte first, whatever the byte order of the machine running the test: 2048 is 0x800 and
  // gives the bytes 00 08 00 00.
  static std::string le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  }
  // A memory-image device made by vdev_init; what the init printed.
  static std::string ramdisk(vdev* d, int32_t size, int32_t sector, int32_t count) {
    d->type = 2;
    d->sizeinbytes = size;
    d->sizeofsector = sector;
    d->amountofsectors = count;
    conlog_start();
    vdev_init(d);
    return conlog_take();
  }
  // The header the format writes for an image of size bytes.
  static std::string header(uint32_t size, const std::string& label22) {
    // The fixed part is 2 + 8 + 22 + 2 + 4 = 38 bytes, so label22 must already be padded or cut to
    // 22 characters. The two bytes after it need an explicit length, since a plain literal would
    // end at its zero byte.
    std::string h = "\xEB\x3EQOBFS100" + label22 + std::string("\x01\x00", 2) + le32(size);
    // The table exists from 1024 bytes up: one entry of all ones, then one 0xFFFFFFFE for each
    // whole 1024 bytes. For 2048 that is 38 + 4 + 2 * 4 = 50, the 0x32 reported as the start of
    // the data area.
    if (size >= 1024) h += le32(0xFFFFFFFFu);
    for (uint32_t i = 0; i < size / 1024; i++) h += le32(0xFFFFFFFEu);
    return h;
  }
};

TEST_F(VdevTest, FormatWritesHeaderTableAndZeroedDataInPlace) {
  struct {
    uint32_t size;
    const char* label;
    std::string field;
    const char* said;
  } cases[] = {
      {524288, "disk", "disk" + std::string(18, ' '), "Data area begins from 0x0000082a.\n"},
      {1000, "", std::string(22, ' '), "Data area begins from 0x00000026.\n"},
      {2048, "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuv", "Data area begins from 0x00000032.\n"},
  };
  ASSERT_EQ(dos_mkdir("c:/vd"), 0);
  // The image name is looked up below this folder, so "img" means c:/vd/img.
  snprintf(vdevcfg.vdpath, sizeof vdevcfg.vdpath, "c:/vd");
  for (auto& c : cases) {
    // Old contents everywhere, so every byte the format leaves is one it wrote.
    dosfile_put("c:/vd/img", std::string(c.size, '\x77'));
    // The inode number tells a rewritten file from a new one created under the same name.
    struct stat before, after;
    ASSERT_EQ(stat(at("c/vd/img").c_str(), &before), 0);
    conlog_start();
    EXPECT_EQ(vdev_format("img", c.label), 0);
    std::string out = conlog_take();
    ASSERT_EQ(stat(at("c/vd/img").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the image is written in place";
    std::string want = header(c.size, c.field);
    want += std::string(c.size - want.size(), '\0');
    EXPECT_EQ(dosfile_get("c:/vd/img"), want) << c.size;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    // The progress mark alternates light and medium shade, one per block.
    if (c.size == 2048) {
      // Each mark is followed by a backspace, so the next one lands on the same screen cell. Six
      // characters cover the opening blank and two marks.
      EXPECT_EQ(out.substr(0, 6), " \b\xB0\b\xB1\b");
    }
  }
}

TEST_F(VdevTest, ImageShorterThanItsHeaderEndsAfterTheHeader) {
  dosfile_put("c:/short.img", "0123456789");
  conlog_start();
  EXPECT_EQ(vdev_format("short.img", "x"), 0);  // no folder set: the root of drive C:
  conlog_take();
  // The file grows from 10 to 38 bytes, yet the size field still holds 10, the length before
  // formatting. No table follows, as 10 is below 1024.
  EXPECT_EQ(dosfile_get("c:/short.img"), header(10, "x" + std::string(21, ' ')));
}

TEST_F(VdevTest, FormatOfAMissingOrReadOnlyImage) {
  EXPECT_EQ(vdev_format("none.img", "x"), 1);
  EXPECT_EQ(dosfile_get("c:/none.img"), "<missing>");
  dosfile_put("c:/ro.img", std::string(2000, 'k'));
  // Only writing is made to fail, so the contents can still be read back below and shown to be
  // untouched.
  pc_fail_path("c:/ro.img", false, true);
  EXPECT_EQ(vdev_format("ro.img", "x"), 1);
  EXPECT_EQ(dosfile_get("c:/ro.img"), std::string(2000, 'k'));
}

TEST_F(VdevTest, MakeImageNeverOverwrites) {
  // A size of -1 selects the default of 524288 bytes, while 0 further down is a real size and
  // gives an empty file.
  EXPECT_EQ(vdev_mkimage("a.img", -1), 0);
  EXPECT_EQ(dosfile_get("c:/a.img"), std::string(524288, '\0'));
  dosfile_put("c:/a.img", "mine");
  // The result is 0 although nothing was created, so a caller can't tell a new image from one that
  // was already there.
  EXPECT_EQ(vdev_mkimage("a.img", 100), 0);
  EXPECT_EQ(dosfile_get("c:/a.img"), "mine");
  EXPECT_EQ(vdev_mkimage("b.img", 0), 0);
  EXPECT_EQ(dosfile_get("c:/b.img"), "");
}

TEST_F(VdevTest, MakeImageOnAFullDiskLeavesNothing) {
  pc_set_freespace(1000);
  EXPECT_EQ(vdev_mkimage("big.img", 5000), 2);
  pc_set_freespace(-1);
  EXPECT_EQ(dosfile_get("c:/big.img"), "<missing>");
  // A folder that doesn't exist gives the same result 2 as a full disk.
  snprintf(vdevcfg.vdpath, sizeof vdevcfg.vdpath, "c:/nofolder");
  EXPECT_EQ(vdev_mkimage("x.img", 10), 2);
}

TEST_F(VdevTest, DescriptionFiles) {
  // Keywords are case-sensitive: "Type:" is unknown, so loading stops there with result 1 and the
  // size after it stays 0. An unclosed comment swallows the rest without an error. Numbers wrap at
  // 32 bits, so 4294967297 becomes 1, and extdevptr is read as hexadecimal.
  struct {
    const char* text;
    int result;
    int32_t type, size, sector, count, fs, ptr;
    const char* label;
  } cases[] = {
      {"[device] type: 2 /* ram */", 0, 2, 0, 0, 0, 0, 0, ""},
      {"[device]\r\nimage: ram.img\r\ntype: 2\r\nsizeinbytes: 2048\r\nsizeofsector: 512\r\n"
       "amountofsectors: 4\r\nfilesystem: 1\r\nlabel: RAM\r\ndescription: test\r\nextdevptr: 1fA\r\n",
       0, 2, 2048, 512, 4, 1, 0x1FA, "RAM"},
      {"type: 2 Type: 3 sizeinbytes: 9", 1, 2, 0, 0, 0, 0, 0, ""},
      {"label: L /* open comment type: 7", 0, 0, 0, 0, 0, 0, 0, "L"},
      {"sizeinbytes: 4294967297", 0, 0, 1, 0, 0, 0, 0, ""},
  };
  for (auto& c : cases) {
    dosfile_put("c:/qobd.dsc", c.text);
    vdev d;
    // A text without an image line must leave this name alone, unlike the other fields, which are
    // expected to read 0 or empty.
    snprintf(d.image, sizeof d.image, "old");
    // The loader puts its own prefix before the name, so d.dsc is read from c:/qobd.dsc.
    EXPECT_EQ(vdev_load("d.dsc", &d), c.result) << c.text;
    EXPECT_EQ(d.type, c.type) << c.text;
    EXPECT_EQ(d.sizeinbytes, c.size) << c.text;
    EXPECT_EQ(d.sizeofsector, c.sector) << c.text;
    EXPECT_EQ(d.amountofsectors, c.count) << c.text;
    EXPECT_EQ(d.filesystem, c.fs) << c.text;
    EXPECT_EQ(d.extdevptr, c.ptr) << c.text;
    EXPECT_STREQ(d.label, c.label) << c.text;
    EXPECT_STREQ(d.image, c.size == 2048 ? "ram.img" : "old") << c.text;
  }
  vdev d;
  EXPECT_EQ(vdev_load("missing.dsc", &d), 2);
  // A word longer than its field is cut to fit.
  dosfile_put("c:/qobl.dsc", "label: " + std::string(300, 'w'));
  EXPECT_EQ(vdev_load("l.dsc", &d), 0);
  EXPECT_EQ(std::string(d.label), std::string(254, 'w'));
}

TEST_F(VdevTest, MemoryImageSectors) {
  vdev d;
  std::string out = ramdisk(&d, 2048, 512, 4);
  std::string one = "Amount of sectors = 4.\n";
  size_t seen = 0;
  for (size_t p = out.find(one); p != std::string::npos; p = out.find(one, p + 1)) seen++;
  EXPECT_EQ(seen, 4u) << out;
  ASSERT_NE(d.memory, nullptr);
  std::string sector(512, '\0'), back(512, 'z');
  // As 7 is odd, each run of 256 bytes holds every value once, and a copy shifted by a few bytes
  // would not compare equal.
  for (int i = 0; i < 512; i++) sector[i] = static_cast<char>(i * 7);
  conlog_start();
  vdev_writesector(&d, 3, sector.data());
  vdev_readsector(&d, 3, back.data());
  EXPECT_EQ(back, sector);
  // The sector next to the written one is still zero, so the write stayed within its 512 bytes.
  vdev_readsector(&d, 2, back.data());
  EXPECT_EQ(back, std::string(512, '\0'));
  // Sectors outside the memory, also those whose offset wraps in 32 bits, do nothing.
  for (uint32_t s : {4u, 0x800000u, 0xFFFFFFFFu}) {
    back.assign(512, 'z');
    vdev_writesector(&d, s, sector.data());
    vdev_readsector(&d, s, back.data());
    EXPECT_EQ(back, std::string(512, 'z')) << s;
  }
  vdev_readsector(&d, 0, back.data());
  EXPECT_EQ(back, std::string(512, '\0'));
  conlog_take();
  // A second init releases the first memory (the sanitizer build sees a leak otherwise).
  vdev_init(&d);
  vdev_free(&d);
  EXPECT_EQ(d.memory, nullptr);
}

TEST_F(VdevTest, WildSectorCountStopsAtTheMemory) {
  vdev d;
  // The memory holds 1024 / 512 = 2 sectors, so init prints two lines and stops there instead of
  // running to the count it was given.
  std::string out = ramdisk(&d, 1024, 512, 0x7FFFFFFF);
  EXPECT_EQ(out, "Amount of sectors = 2147483647.\nAmount of sectors = 2147483647.\n");
  vdev_free(&d);
}

TEST_F(VdevTest, ReadConfiguration) {
  struct {
    const char* cfg;
    int result;
    int32_t drive;
    const char* path;
  } cases[] = {
      {nullptr, 2, 0, ""},
      {"begin preferences end.", 3, 0, ""},
      {"begin preferences virtualdrive= 0 end.", 4, 0, ""},
      {"begin preferences virtualdrive= 3 end.", 5, 3, ""},
      {"begin preferences virtualdrive= 3 vdpath= c:\\vd end.", 0, 3, "c:\\vd"},
  };
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    for (auto& c : cases) {
      // The configuration is read once: without this reset a further call returns 1, as checked
      // after the inner loop.
      vdev_reset();
      qobstdio_reset();
      qobsys.build = b;
      // The file of the previous round must go, or the case without a configuration would find it.
      dos_remove("c:/qobos.cfg");
      if (c.cfg) dosfile_put("c:/qobos.cfg", c.cfg);
      EXPECT_EQ(vdev_readcfg(), c.result) << (c.cfg ? c.cfg : "(none)") << " build " << b;
      EXPECT_EQ(vdevcfg.virtualdrive, c.drive);
      EXPECT_STREQ(vdevcfg.vdpath, c.path);
    }
    EXPECT_EQ(vdev_readcfg(), 1);
  }
}

// The device description fuzz target's seeds, replayed.
TEST_F(VdevTest, FuzzSeedsReplay) {
  int seen = 0;
  conlog_start();
  for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/vdev")) {
    std::string b;
    ASSERT_TRUE(file_read(e.path().string(), b));
    EXPECT_EQ(vdev_fuzz_one(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 0) << e.path();
    seen++;
  }
  conlog_take();
  // The count keeps an empty seed folder from passing as a successful replay.
  EXPECT_GE(seen, 5);
}

}  // namespace
