// The picture views of the system commands, run in both builds and seen through their screenshots.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "progrun.h"
#include "shots.h"

namespace {

// Runs the built programs in a temporary folder and judges the views by their exit status, their
// printed text and the PNG files they leave in the shots folder. Each run gets that folder through
// QOBOS_SCREENSHOT. Expected pixels come from test data: palette indexes recovered from a fixture
// pair, or a byte pattern written by the test. A test that runs more than one program or case
// removes and remakes the folder in between, so that every count of shots belongs to a single run.
const std::string kFix = std::string(QOBOS_FIXTURES) + "/images/";

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmpdir_make();
    shots = root + "/shots";
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  }
  void TearDown() override { tmpdir_remove(root); }
  // The tests name their own files relative to root, such as pic.raw, so root has to be passed
  // here. A null input means the test scripts no keys.
  progresult run(const char* prog, const std::vector<std::string>& args, const std::string* input = nullptr) {
    return prog_run(prog, args, root, root, input, {"QOBOS_SCREENSHOT=" + shots});
  }
  // The screenshots that show the 320 x 200 screen of a view.
  std::vector<std::vector<uint8_t>> view_shots() {
    std::vector<std::vector<uint8_t>> v;
    for (const std::string& f : shot_files(shots)) {
      std::vector<uint8_t> rgb;
      int w = 0, h = 0;
      // The size tells a picture from other shots, such as the text screen at exit. A file that
      // does not decode is passed over in silence, so a broken shot shows up as a wrong count in
      // the caller.
      if (f.ends_with(".png") && png_read_rgb(f, &rgb, &w, &h) && w == 320 && h == 200) v.push_back(rgb);
    }
    return v;
  }
  std::string root, shots;
};

std::string slurp(const std::string& path) {
  std::string s;
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed read the test
  // goes on with what s holds.
  EXPECT_TRUE(file_read(path, s)) << path;
  return s;
}

// The picture's palette indexes from ImageMagick's own decoding: each pixel's colour
// is found in the file's 256-entry palette (its last 768 bytes; the colours it uses are distinct).
std::vector<int> imagemagick_indexes(const std::string& pcx, const std::string& ppm) {
  std::string p = slurp(pcx), m = slurp(ppm);
  // Both files must be at least as long as the part taken from their end: the unsigned subtraction
  // would otherwise wrap and substr would throw.
  std::string pal = p.substr(p.size() - 768);
  // A PPM header varies in length, so the 192000 bytes of pixels are taken from the end instead of
  // parsing the header.
  std::string body = m.substr(m.size() - 320 * 200 * 3);
  std::vector<int> idx;
  for (size_t k = 0; k < 320 * 200; k++) {
    int found = -1;
    // The search stops at the lowest matching entry. A colour that is not in the palette leaves
    // -1, which the caller must rule out before using the indexes.
    for (int i = 0; i < 256 && found < 0; i++)
      if (pal.compare(static_cast<size_t>(i) * 3, 3, body, k * 3, 3) == 0) found = i;
    idx.push_back(found);
  }
  return idx;
}

TEST_F(ViewTest, PcxViewShowsTheIndexesThroughTheGreyPreset) {
  std::vector<int> idx = imagemagick_indexes(kFix + "pcx_im_view320x200.pcx", kFix + "pcx_im_view320x200.ppm");
  ASSERT_EQ(std::count(idx.begin(), idx.end(), -1), 0);
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    tmpdir_remove(shots);
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    progresult r = run(prog, {"viewpcx?", kFix + "pcx_im_view320x200.pcx"});
    EXPECT_EQ(r.status, 0) << prog << r.out << r.err;
    EXPECT_EQ(r.out.find("entry argc"), std::string::npos) << prog;
    auto pics = view_shots();
    ASSERT_EQ(pics.size(), 1u) << prog;
    // Differences are counted and checked once, so that a wrong picture gives one failure instead
    // of up to 192000.
    size_t wrong = 0;
    for (size_t k = 0; k < idx.size(); k++) {
      // The DAC takes 6-bit levels, so the grey preset maps 256 indexes onto 64 greys: index 200
      // becomes level 50, and dac_to8 widens that to the 8 bits of the PNG.
      uint8_t grey = dac_to8(static_cast<unsigned>(idx[k]) >> 2);
      for (int c = 0; c < 3; c++) wrong += pics[0][k * 3 + c] != grey;
    }
    EXPECT_EQ(wrong, 0u) << prog;
  }
}

TEST_F(ViewTest, RawViewsByPalette) {
  std::string raw;
  // Since 7 is odd, the first 256 bytes already hold each value once, so every index looked up
  // below exists. The length of 50000 is short of the 64000 pixels of the screen on purpose, for
  // the last check of the loop.
  for (int k = 0; k < 50000; k++) raw += static_cast<char>((k * 7 + k / 320) & 0xFF);
  ASSERT_TRUE(file_write(root + "/pic.raw", raw));
  // Byte 200 tells the two grey palettes apart: the plain command shows level 200 >> 2 = 50, while
  // gs16 keeps the low six bits, 200 & 63 = 8.
  struct {
    const char* cmd;
    int index;
    uint8_t r, g, b;
  } cases[] = {
      {"viewraw?", 200, dac_to8(50), dac_to8(50), dac_to8(50)},
      {"viewraw?(gs16)", 200, dac_to8(200 & 63), dac_to8(200 & 63), dac_to8(200 & 63)},
      {"viewraw?(vgapalette)", 15, 255, 255, 255},  // the card's own palette: its text colours first
      {"viewraw?(vgapalette)", 1, 0, 0, dac_to8(42)},
  };
  for (const auto& c : cases) {
    tmpdir_remove(shots);
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    progresult r = run(QOBPROBE, {c.cmd, "pic.raw"});
    EXPECT_EQ(r.status, 0) << c.cmd;
    auto pics = view_shots();
    ASSERT_EQ(pics.size(), 1u) << c.cmd;
    // A raw file has one byte per pixel, so the position of the byte is also the pixel's number.
    // Index 200 is first found at 248, as 248 * 7 = 1736 = 6 * 256 + 200.
    size_t k = raw.find(static_cast<char>(c.index));
    ASSERT_NE(k, std::string::npos);
    EXPECT_EQ(pics[0][k * 3], c.r) << c.cmd;
    EXPECT_EQ(pics[0][k * 3 + 1], c.g) << c.cmd;
    EXPECT_EQ(pics[0][k * 3 + 2], c.b) << c.cmd;
    EXPECT_EQ(pics[0][50000 * 3], 0) << c.cmd;  // past a short file: index 0, black in every palette here
  }
}

TEST_F(ViewTest, EndsOnEscUnderFasAndAtTheEndOfInput) {
  std::string pcx = kFix + "pcx_im_view320x200.pcx";
  // The literal is split because a hex escape takes in every hex digit after it, and c and d are
  // hex digits.
  std::string keys = "ab\x1b" "cd";  // two keys, then ESC; what follows is not read as keys of the view
  progresult r = run(QOBPROBE, {"viewpcx?", pcx}, &keys);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(view_shots().size(), 3u);  // one shot for each wait: before a, before b, before ESC

  tmpdir_remove(shots);
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  r = run(QOBPROBE, {"viewpcx?", pcx, "(fas)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(view_shots().size(), 0u);  // no wait at all; only the exit's text screen
  EXPECT_EQ(shot_files(shots).size(), 1u);
}

TEST_F(ViewTest, BadFilesGiveAMessageAndEndTheView) {
  std::string head = slurp(kFix + "pcx_im_view320x200.pcx").substr(0, 128);
  std::string huge = head;
  // Bytes 8 to 11 of a PCX header are the last column and the last row, each 16 bits wide. The
  // header is otherwise genuine, so only the size can be the reason for the refusal.
  huge[8] = huge[9] = huge[10] = huge[11] = '\xff';  // 65536 x 65536
  ASSERT_TRUE(file_write(root + "/empty.pcx", ""));
  ASSERT_TRUE(file_write(root + "/short.pcx", head.substr(0, 60)));
  ASSERT_TRUE(file_write(root + "/huge.pcx", huge));
  // This keeps the header and the start of the picture but loses the rest and the palette. It is
  // the one case that still ends with status 0 and shows a picture.
  ASSERT_TRUE(file_write(root + "/cut.pcx", slurp(kFix + "pcx_im_view320x200.pcx").substr(0, 5000)));
  ASSERT_TRUE(file_write(root + "/empty.raw", ""));
  ASSERT_EQ(mkdir((root + "/folder.pcx").c_str(), 0755), 0);
  struct {
    const char* cmd;
    const char* file;
    int status;
    const char* message;
  } cases[] = {
      {"viewpcx?", "missing.pcx", 1, "viewpcx?: Couldn't open missing.pcx.\n"},
      {"viewpcx?", "folder.pcx", 1, "viewpcx?: Couldn't open folder.pcx.\n"},
      {"viewpcx?", "empty.pcx", 1, "viewpcx?: empty.pcx is empty.\n"},
      {"viewpcx?", "short.pcx", 1, "viewpcx?: short.pcx is shorter than a PCX header.\n"},
      {"viewpcx?", "huge.pcx", 1, "viewpcx?: huge.pcx is larger than 131072 bytes of picture.\n"},
      {"viewpcx?", "cut.pcx", 0, "viewpcx?: Picture data ends early.\n"},
      {"viewraw?", "missing.raw", 1, "viewraw?: Couldn't open missing.raw.\n"},
      {"viewraw?(gs16)", "folder.pcx", 1, "viewraw?(gs16): Couldn't open folder.pcx.\n"},
      {"viewraw?(vgapalette)", "empty.raw", 1, "viewraw?(vgapalette): empty.raw is empty.\n"},
  };
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV})
    for (const auto& c : cases) {
      tmpdir_remove(shots);
      ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
      progresult r = run(prog, {c.cmd, c.file});
      EXPECT_EQ(r.status, c.status) << prog << " " << c.file << r.err;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << prog << " " << c.file << ": " << r.out;
      EXPECT_EQ(r.out.find("entry argc"), std::string::npos) << prog << " " << c.file;
      // A refused file must fail before the view opens, so it leaves no picture at all, while the
      // cut file leaves exactly one.
      EXPECT_EQ(view_shots().size(), c.status == 0 ? 1u : 0u) << prog << " " << c.file;
    }
}

}  // namespace
