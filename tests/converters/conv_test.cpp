// The four converters run on small pictures; their files are compared with an independent model.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pcxfiles.h"
#include "progrun.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// ---------------------------------------------------------------- the model
// A C64 bitmap is 40 x 25 cells of 8 bytes, one byte per pixel row of the cell.
size_t cellbyte(int cx, int cy, int row) { return (static_cast<size_t>(cy) * 40 + cx) * 8 + row; }

// Multicolour: 160 x 200 codes, four to a byte, the leftmost in the top two bits.
Bytes mc_bitmap(const std::vector<int>& codes) {
  Bytes bm(8000, '\0');
  for (int y = 0; y < 200; y++)
    for (int px = 0; px < 160; px++) {
      size_t i = cellbyte(px / 4, y / 8, y % 8);
      bm[i] = static_cast<char>(static_cast<uint8_t>(bm[i]) | codes[y * 160 + px] << (6 - 2 * (px % 4)));
    }
  return bm;
}

void hires_set(Bytes& bm, int x, int y) {
  size_t i = cellbyte(x / 8, y / 8, y % 8);
  bm[i] = static_cast<char>(static_cast<uint8_t>(bm[i]) | (0x80 >> (x % 8)));
}

uint8_t at(const Bytes& b, size_t i) { return static_cast<uint8_t>(b[i]); }

// The source byte of a stream reader: past the end every byte reads as 255.
int streambyte(const Bytes& src, size_t i) { return i < src.size() ? at(src, i) : 255; }

// mcconv: the file's bytes are centred by rows unless they make a whole picture;
// level = value / 32, dithered between two codes over a checkerboard of 2 x 2 pixels.
Bytes mcconv_model(const Bytes& src) {
  Bytes pic(65535, '\0');
  size_t off = src.size() == 64000 ? 0 : (100 - src.size() / 640) * 320;
  pic.replace(off, src.size(), src);
  static const int lo[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  static const int hi[8] = {0, 1, 1, 2, 2, 3, 3, 3};
  std::vector<int> codes(160 * 200);
  for (int y = 0; y < 200; y++)
    for (int px = 0; px < 160; px++) {
      int level = at(pic, static_cast<size_t>(y) * 320 + px * 2) / 32;
      codes[y * 160 + px] = ((px + y / 2) % 2) ? hi[level] : lo[level];
    }
  return mc_bitmap(codes);
}

// mcpix: the even byte of each pair, code = value / 65.
Bytes mcpix_model(const Bytes& src) {
  std::vector<int> codes(160 * 200);
  for (size_t i = 0; i < codes.size(); i++) codes[i] = streambyte(src, i * 2) / 65;
  return mc_bitmap(codes);
}

Bytes hrconv_model(const Bytes& src) {
  Bytes bm(8000, '\0');
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      if (streambyte(src, static_cast<size_t>(y) * 320 + x) != 0) hires_set(bm, x, y);
  return bm;
}

// ilaceconv: even source columns to bitmap a, odd ones to b, at half the column.
void ilace_model(const Bytes& src, Bytes& a, Bytes& b) {
  a.assign(8000, '\0');
  b.assign(8000, '\0');
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 640; x++)
      if (streambyte(src, static_cast<size_t>(y) * 640 + x) != 0) hires_set(x % 2 ? b : a, x / 2, y);
}

// The C64 file: load address, then the bitmap bytes 0, step, 2 step ...
Bytes c64file(const Bytes& bm, int step = 1, uint8_t hi = 0x20) {
  Bytes f = {'\0', static_cast<char>(hi)};
  for (size_t i = 0; i < 8000; i += step) f += bm[i];
  return f;
}

// ---------------------------------------------------------------- pictures
Bytes pic_flat(int v, size_t n = 64000) { return Bytes(n, static_cast<char>(v)); }

Bytes pic_ramp(int w = 320, int h = 200) {
  Bytes p(static_cast<size_t>(w) * h, '\0');
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p[static_cast<size_t>(y) * w + x] = static_cast<char>((x * 4 + y * 7) & 255);
  return p;
}

// Runs of eight equal pixels: small as a PCX, still every level at both parities.
Bytes pic_blocks() {
  Bytes p(64000, '\0');
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) p[static_cast<size_t>(y) * 320 + x] = static_cast<char>(((x / 8) * 13 + y * 7) & 255);
  return p;
}

Bytes pic_random(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes p(n, '\0');
  for (auto& c : p) c = static_cast<char>(g() & 255);
  return p;
}

// No two neighbours equal and every value below 0xC0: each pixel is one literal
// PCX byte, so a file cut after k codes holds exactly k pixels.
Bytes pic_literal(int w = 320, int h = 200) {
  Bytes p(static_cast<size_t>(w) * h, '\0');
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      p[static_cast<size_t>(y) * w + x] = static_cast<char>(x % 2 ? 0x10 + (y % 0x60) : 0x90 + (x / 2) % 0x30);
  return p;
}

// A 256-colour PCX: 128-byte header, run-length codes row by row, 0x0C, grey palette.
Bytes pcx_encode(int w, int h, const Bytes& px) { return pcx_grey(w, h, reinterpret_cast<const uint8_t*>(px.data())); }

// What the PCX decoder of the converter build leaves in its 64 KB buffer: every
// code after the header decoded, the palette section too, until the buffer is full.
Bytes pcx_all(const Bytes& f) {
  Bytes out = pcx_decode(f.size() > 128 ? f.substr(128) : Bytes(), 65536);
  out.resize(65536, '\0');
  return out;
}

// Equal bytes, or where they first differ.
::testing::AssertionResult same(const Bytes& got, const Bytes& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
  auto byte = [](const Bytes& b, size_t k) { return k < b.size() ? std::to_string(at(b, k)) : std::string("end"); };
  return ::testing::AssertionFailure() << "sizes " << got.size() << " / " << want.size() << ", first difference at "
                                       << i << ": " << byte(got, i) << " / " << byte(want, i);
}

// ---------------------------------------------------------------- running
const char* const kUsageTail = " [image.raw] [save step=1,2,4 or 8]";
const char* const kHint = "Hint: Do not include file types in the commandline option(s).\n";
const char* const kExists = "Output file already exist * Please delete old files.\n";
const std::string kSeeReadme = " (see \"Making input pictures\" in the README).\n";

struct ConvTest : ::testing::Test {
  std::string dir, root;
  void SetUp() override {
    dir = tmpdir_make();
    ASSERT_FALSE(dir.empty());
    root = dir + "/qroot";
    fs::create_directories(root);
    fs::create_directories(dir + "/w");
  }
  void TearDown() override { tmpdir_remove(dir); }
  // An empty working folder for the next case.
  void fresh() {
    fs::remove_all(dir + "/w");
    fs::create_directories(dir + "/w");
  }

  std::string path(const std::string& name) { return dir + "/w/" + name; }
  void put(const std::string& name, const Bytes& b) { ASSERT_TRUE(file_write(path(name), b)); }
  Bytes get(const std::string& name) {
    Bytes b;
    EXPECT_TRUE(file_read(path(name), b)) << name;
    return b;
  }
  bool has(const std::string& name) {
    std::error_code ec;
    return fs::symlink_status(path(name), ec).type() != fs::file_type::not_found;
  }
  progresult run(const char* prog, const std::vector<std::string>& args) {
    return prog_run(prog, args, dir + "/w", root);
  }
};

// What a run printed after its two banner lines, without the closing "*exit*" line.
std::string body(const std::string& out, bool* exitline = nullptr) {
  size_t p = out.find('\n');
  p = p == std::string::npos ? out.size() : out.find('\n', p + 1);
  std::string b = p == std::string::npos ? std::string() : out.substr(p + 1);
  const std::string ex = "*exit*\n";
  bool has = b.size() >= ex.size() && b.compare(b.size() - ex.size(), ex.size(), ex) == 0;
  if (has) b.resize(b.size() - ex.size());
  if (exitline) *exitline = has;
  return b;
}

std::string names(const std::string& src, const std::string& out) {
  return "Source file name......" + src + "\nOutput #1 file name......" + out + "\n";
}

// ---------------------------------------------------------------- mcconv
TEST_F(ConvTest, McconvLevelsAndDitherBands) {
  // Every level flat, the band edges of each level, a ramp and noise.
  std::vector<Bytes> pics;
  for (int v : {0, 31, 32, 63, 64, 96, 127, 128, 159, 160, 192, 223, 224, 255}) pics.push_back(pic_flat(v));
  pics.push_back(pic_ramp());
  pics.push_back(pic_random(64000, 7));
  for (size_t i = 0; i < pics.size(); i++) {
    std::string n = "p" + std::to_string(i);
    put(n + ".raw", pics[i]);
    progresult r = run(CONV_MCCONV, {n});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same(get(n + ".bmp"), c64file(mcconv_model(pics[i])))) << "picture " << i;
  }
  // Known values: all 255 is code 3 everywhere; 96 alternates codes 1 and 2.
  Bytes full = get("p13.bmp");
  EXPECT_TRUE(same(full, Bytes("\x00\x20", 2) + Bytes(8000, '\xff')));
  Bytes mid = get("p5.bmp");
  EXPECT_EQ(at(mid, 2), 0x66);  // row 0: codes 1 2 1 2
  EXPECT_EQ(at(mid, 4), 0x99);  // row 2: codes 2 1 2 1
}

TEST_F(ConvTest, McconvSaveSteps) {
  Bytes pic = pic_random(64000, 11);
  Bytes bm = mcconv_model(pic);
  struct Case {
    const char* arg;
    int step;
    size_t size;
  } cases[] = {{"1", 1, 8002}, {"2", 2, 4002}, {"4", 4, 2002}, {"8", 8, 1002},
               {"8000", 8000, 3}, {"abc", 1, 8002}, {"3", 3, 2669}};
  for (const Case& c : cases) {
    std::string n = std::string("s") + c.arg;
    put(n + ".raw", pic);
    progresult r = run(CONV_MCCONV, {n, c.arg});
    EXPECT_EQ(r.status, 0) << c.arg << r.out;
    Bytes out = get(n + ".bmp");
    EXPECT_EQ(out.size(), c.size) << c.arg;
    EXPECT_TRUE(same(out, c64file(bm, c.step))) << c.arg;
  }
}

TEST_F(ConvTest, McconvShortRawIsCentred) {
  for (size_t n : {size_t(0), size_t(100), size_t(640), size_t(32000), size_t(63999)}) {
    Bytes pic = pic_random(n, static_cast<unsigned>(n));
    std::string name = "r" + std::to_string(n);
    put(name + ".raw", pic);
    progresult r = run(CONV_MCCONV, {name});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same(get(name + ".bmp"), c64file(mcconv_model(pic)))) << n;
  }
  // 100 rows of 255 land on rows 50 to 149.
  put("half.raw", pic_flat(255, 32000));
  run(CONV_MCCONV, {"half"});
  Bytes out = get("half.bmp");
  EXPECT_EQ(at(out, 2 + 6 * 320 + 1), 0x00);  // row 49
  EXPECT_EQ(at(out, 2 + 6 * 320 + 2), 0xFF);  // row 50
  EXPECT_EQ(at(out, 2 + 18 * 320 + 5), 0xFF);  // row 149
  EXPECT_EQ(at(out, 2 + 18 * 320 + 6), 0x00);  // row 150
}

TEST_F(ConvTest, McconvPcxPictures) {
  Bytes ramp = pic_blocks();
  put("whole.pcx", pcx_encode(320, 200, ramp));
  progresult r = run(CONV_MCCONV, {"whole.pcx"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(body(r.out), names("whole.pcx", "whole.bmp") + "Convert successfully completed.\n");
  EXPECT_TRUE(same(get("whole.bmp"), c64file(mcconv_model(ramp))));

  // A picture of 100 rows is centred like a raw file of its bytes.
  Bytes half = pic_random(32000, 3);
  put("half.pcx", pcx_encode(320, 100, half));
  EXPECT_EQ(run(CONV_MCCONV, {"half.pcx", "2"}).status, 0);
  EXPECT_TRUE(same(get("half.bmp"), c64file(mcconv_model(half), 2)));

  // Another width is taken as rows of 320.
  Bytes odd = pic_random(200 * 150, 5);
  put("odd.pcx", pcx_encode(200, 150, odd));
  EXPECT_EQ(run(CONV_MCCONV, {"odd.pcx"}).status, 0);
  EXPECT_TRUE(same(get("odd.bmp"), c64file(mcconv_model(odd))));

  // A file that stops early holds fewer pixels and is placed by what it holds.
  Bytes lit = pic_literal();
  put("cut.pcx", pcx_encode(320, 200, lit).substr(0, 128 + 32000));
  EXPECT_EQ(run(CONV_MCCONV, {"cut.pcx"}).status, 0);
  EXPECT_TRUE(same(get("cut.bmp"), c64file(mcconv_model(lit.substr(0, 32000)))));

  // No dot is needed; a name of fewer than three letters is never a PCX name.
  put("xpcx", pcx_encode(320, 200, ramp));
  EXPECT_EQ(run(CONV_MCCONV, {"xpcx"}).status, 0);
  EXPECT_TRUE(same(get("xpcx.bmp"), c64file(mcconv_model(ramp))));
}

TEST_F(ConvTest, McconvCaseSensitivePcxName) {
  put("PIC.PCX", pcx_encode(320, 200, pic_ramp()));
  progresult r = run(CONV_MCCONV, {"PIC.PCX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(body(r.out), names("PIC.raw", "PIC.bmp") + "Sorry, unable to find the source file.\n");
  EXPECT_FALSE(has("PIC.bmp"));
}

TEST_F(ConvTest, McconvRefusesBadPcx) {
  struct Case {
    const char* name;
    Bytes file;
    const char* msg;
  } cases[] = {
      {"empty.pcx", Bytes(), "Sorry, unable to decode the source file.\n"},
      {"short.pcx", pcx_encode(320, 200, pic_ramp()).substr(0, 60), "Sorry, unable to decode the source file.\n"},
      // More than 64000 pixels would be placed before the picture's start.
      {"big.pcx", pcx_encode(320, 201, pic_flat(9, 320 * 201)), "Picture too large(<=64000 pixels).\n"},
      {"huge.pcx", pcx_header(65536, 65536) + Bytes(100, '\x01'), "Picture too large(<=64000 pixels).\n"},
      {"long.pcx", Bytes(64001, '\x01'), "Illegal file size(<=64000 bytes).\n"},
  };
  for (const Case& c : cases) {
    put(c.name, c.file);
    progresult r = run(CONV_MCCONV, {c.name});
    std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(body(r.out), names(c.name, stem + ".bmp") + c.msg) << c.name;
    EXPECT_FALSE(has(stem + ".bmp")) << c.name;
  }
}

TEST_F(ConvTest, McconvLeavesFixedTemporaryNamesAlone) {
  // A user's c:/temp.raw is neither used nor removed by a PCX run.
  fs::create_directories(root + "/c");
  ASSERT_TRUE(file_write(root + "/c/temp.raw", "mine"));
  put("pic.pcx", pcx_encode(320, 200, pic_blocks()));
  EXPECT_EQ(run(CONV_MCCONV, {"pic.pcx"}).status, 0);
  Bytes keep;
  ASSERT_TRUE(file_read(root + "/c/temp.raw", keep));
  EXPECT_EQ(keep, "mine");
}

// ---------------------------------------------------------------- mcpix
TEST_F(ConvTest, McpixLevels) {
  // The code boundaries, flat pictures, noise, and the odd column unused.
  Bytes bounds(64000, '\0');
  const int vals[] = {64, 65, 194, 195, 0, 129, 130, 255};
  for (size_t i = 0; i < bounds.size(); i++) bounds[i] = static_cast<char>(vals[(i / 2 + i / 320) % 8]);
  std::vector<Bytes> pics = {bounds, pic_flat(0), pic_flat(255), pic_ramp(), pic_random(64000, 9),
                             pic_flat(0, 100)};
  for (size_t i = 0; i < pics.size(); i++) {
    std::string n = "m" + std::to_string(i);
    put(n + ".raw", pics[i]);
    progresult r = run(CONV_MCPIX, {n});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same(get(n + ".bmp"), c64file(mcpix_model(pics[i])))) << "picture " << i;
  }
  // Pixels 64, 65, 194, 195 side by side: codes 0, 1, 2, 3.
  Bytes row(64000, '\0');
  const int four[] = {64, 65, 194, 195};
  for (int k = 0; k < 4; k++) row[k * 2] = static_cast<char>(four[k]);
  put("four.raw", row);
  run(CONV_MCPIX, {"four"});
  EXPECT_EQ(at(get("four.bmp"), 2), 0x1B);
  // A short file: past its end the bytes read as 255, code 3.
  Bytes shortbm = get("m5.bmp");
  EXPECT_EQ(at(shortbm, 2), 0x00);                       // pairs 0..3
  EXPECT_EQ(at(shortbm, 2 + 96), 0x0F);                  // pairs 48..51: two of the file, two past it
  EXPECT_EQ(at(shortbm, 2 + 7999), 0xFF);
}

TEST_F(ConvTest, McpixStepsAndMode) {
  Bytes pic = pic_random(64000, 21);
  Bytes bm = mcpix_model(pic);
  for (int step : {1, 2, 4, 8}) {
    std::string n = "s" + std::to_string(step);
    put(n + ".raw", pic);
    EXPECT_EQ(run(CONV_MCPIX, {n, std::to_string(step)}).status, 0);
    EXPECT_TRUE(same(get(n + ".bmp"), c64file(bm, step))) << step;
  }
  // A mode flag other than 0 plots nothing.
  put("mode.raw", pic);
  EXPECT_EQ(run(CONV_MCPIX, {"mode", "1", "3"}).status, 0);
  EXPECT_TRUE(same(get("mode.bmp"), c64file(Bytes(8000, '\0'))));
  put("mode0.raw", pic);
  EXPECT_EQ(run(CONV_MCPIX, {"mode0", "1", "0"}).status, 0);
  EXPECT_TRUE(same(get("mode0.bmp"), c64file(bm)));
}

TEST_F(ConvTest, McpixPcxPictures) {
  // A whole picture, and a small one whose palette section follows its pixels.
  struct Case {
    const char* name;
    int w, h;
    Bytes px;
  } cases[] = {{"whole", 320, 200, pic_ramp()}, {"small", 100, 60, pic_random(6000, 4)}};
  for (const Case& c : cases) {
    Bytes file = pcx_encode(c.w, c.h, c.px);
    put(std::string(c.name) + ".pcx", file);
    progresult r = run(CONV_MCPIX, {c.name});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(body(r.out), names(std::string(c.name) + ".pcx", std::string(c.name) + ".bmp") +
                               "Convert successfully completed.\n");
    EXPECT_TRUE(same(get(std::string(c.name) + ".bmp"), c64file(mcpix_model(pcx_all(file).substr(0, 64000)))))
        << c.name;
  }
  // The raw picture wins over the PCX of the same name.
  put("both.raw", pic_flat(255));
  put("both.pcx", pcx_encode(320, 200, pic_flat(0)));
  EXPECT_EQ(run(CONV_MCPIX, {"both.xyz"}).status, 0);
  EXPECT_TRUE(same(get("both.bmp"), c64file(Bytes(8000, '\xff'))));
  // No temporary copy is left, nor a user's file of that name touched.
  EXPECT_FALSE(has("mcpix.tmp"));
}

TEST_F(ConvTest, McpixRefusesBadPcx) {
  for (const Bytes& f : {Bytes(), Bytes("\x0a\x05\x01", 3)}) {
    put("bad.pcx", f);
    progresult r = run(CONV_MCPIX, {"bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(body(r.out), "Sorry, unable to decode the source file.\n");
    EXPECT_FALSE(has("bad.bmp"));
  }
}

TEST_F(ConvTest, McpixKeepsUsersTemporaryName) {
  put("mcpix.tmp", "mine");
  put("pic.pcx", pcx_encode(320, 200, pic_ramp()));
  EXPECT_EQ(run(CONV_MCPIX, {}).status, 1);
  EXPECT_EQ(run(CONV_MCPIX, {"pic"}).status, 0);
  EXPECT_EQ(get("mcpix.tmp"), "mine");
}

// ---------------------------------------------------------------- hrconv
TEST_F(ConvTest, HrconvPictures) {
  Bytes dot(64000, '\0');
  dot[10 * 320 + 9] = 1;
  std::vector<Bytes> pics = {pic_flat(0), pic_flat(1), dot, pic_random(64000, 5), Bytes(), pic_flat(0, 1000),
                             pic_ramp()};
  for (size_t i = 0; i < pics.size(); i++) {
    std::string n = "h" + std::to_string(i);
    put(n + ".raw", pics[i]);
    progresult r = run(CONV_HRCONV, {n});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(same(get(n + ".bmp"), c64file(hrconv_model(pics[i])))) << "picture " << i;
  }
  EXPECT_TRUE(same(get("h0.bmp"), Bytes("\x00\x20", 2) + Bytes(8000, '\0')));
  EXPECT_TRUE(same(get("h1.bmp"), Bytes("\x00\x20", 2) + Bytes(8000, '\xff')));
  Bytes d = get("h2.bmp");
  EXPECT_EQ(at(d, 2 + 330), 0x40);
  EXPECT_TRUE(same(get("h4.bmp"), Bytes("\x00\x20", 2) + Bytes(8000, '\xff')));  // empty file: all 255

  Bytes pic = pic_random(64000, 8);
  for (int step : {2, 4, 8}) {
    std::string n = "st" + std::to_string(step);
    put(n + ".raw", pic);
    EXPECT_EQ(run(CONV_HRCONV, {n + ".raw", std::to_string(step)}).status, 0);
    EXPECT_TRUE(same(get(n + ".bmp"), c64file(hrconv_model(pic), step))) << step;
  }
}

// ---------------------------------------------------------------- ilaceconv
TEST_F(ConvTest, IlaceconvPair) {
  Bytes dots(128000, '\0');
  dots[0] = 1;        // a: byte 0, 0x80
  dots[641] = 7;      // b: pixel (0, 1): byte 1, 0x80
  dots[16] = static_cast<char>(200);  // a: pixel (8, 0): byte 8, 0x80
  std::vector<Bytes> pics = {dots, pic_random(128000, 6), Bytes(), pic_flat(0, 640 * 100)};
  for (size_t i = 0; i < pics.size(); i++) {
    std::string n = "i" + std::to_string(i) + ".x";
    put(n + ".raw", pics[i]);
    progresult r = run(CONV_ILACECONV, {n});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(body(r.out), names(n + ".raw", n + ".64a") + "Output #2 file name......" + n + ".64b\n" +
                               "Conversion successfully completed!\n");
    Bytes a, b;
    ilace_model(pics[i], a, b);
    EXPECT_TRUE(same(get(n + ".64a"), c64file(a, 1, 0x20))) << i;
    EXPECT_TRUE(same(get(n + ".64b"), c64file(b, 1, 0x60))) << i;
  }
  Bytes a = get("i0.x.64a"), b = get("i0.x.64b");
  EXPECT_EQ(at(a, 2), 0x80);
  EXPECT_EQ(at(a, 2 + 8), 0x80);
  EXPECT_EQ(at(b, 2 + 1), 0x80);
  EXPECT_EQ(at(b, 2), 0x00);
}

// ---------------------------------------------------------------- messages and failures
enum Setup : unsigned {
  kNone = 0,
  kRaw = 1,        // pic.raw, a whole picture
  kPcx = 2,        // pic.pcx
  kOut = 4,        // pic.bmp (or pic.64b) already there
  kLink = 8,       // a dangling link where the output would go
  kBig = 16,       // pic.raw of 64001 bytes
  kRawDir = 32,    // pic.raw is a folder: not a file to DOS
  kRawBad = 128,   // pic.raw opens but every read fails
  kWide = 64,      // pic.raw of 640 x 200
};

struct MsgCase {
  const char* prog;
  std::vector<std::string> args;
  unsigned setup;
  std::string msgs;  // after the banner
  int status;
  bool exitline;
};

std::string usage(const char* prog) { return std::string("Usage: ") + prog + kUsageTail + kHint; }

const std::string kPicNames = names("pic.raw", "pic.bmp");
const std::string kIlaceNames = names("pic.raw", "pic.64a") + "Output #2 file name......pic.64b\n";

std::vector<MsgCase> msgcases() {
  return {
      {CONV_MCCONV, {}, kNone, usage(CONV_MCCONV), 1, true},
      {CONV_MCCONV, {"pic"}, kRaw | kOut, kPicNames + kExists, 1, true},
      {CONV_MCCONV, {"pic"}, kOut, kPicNames + kExists, 1, true},
      {CONV_MCCONV, {"pic"}, kNone, kPicNames + "Sorry, unable to find the source file.\n", 1, true},
      {CONV_MCCONV, {"pic"}, kBig, kPicNames + "Illegal file size(<=64000 bytes).\n", 1, true},
      {CONV_MCCONV, {"pic"}, kRaw | kLink, kPicNames + "Error while trying to create output file.\n", 1, true},
      {CONV_MCCONV, {"pic"}, kRawBad, kPicNames + "Sorry, unable to read the source file.\n", 1, true},
      {CONV_MCCONV, {"pic"}, kRaw, kPicNames + "Convert successfully completed.\n", 0, true},
      {CONV_MCCONV, {"pic", "0"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_MCCONV, {"pic", "8001"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_MCCONV, {"pic", "-1"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_MCCONV, {"pic", "4294967297"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_MCPIX, {}, kNone, usage(CONV_MCPIX), 1, true},
      {CONV_MCPIX, {"pic"}, kNone, "Cannot find any matching image!\n", 1, false},
      {CONV_MCPIX, {"pic"}, kRaw | kOut, kPicNames + kExists, 1, true},
      {CONV_MCPIX, {"pic"}, kRaw | kLink, kPicNames + "Error while trying to create the output file.\n", 1, true},
      {CONV_MCPIX, {"pic"}, kRawBad, kPicNames + "Sorry, unable to read the source file.\n", 1, true},
      {CONV_MCPIX, {"pic"}, kRawDir, "Sorry, pic.raw is not a regular file.\n", 1, true},
      {CONV_MCPIX, {"pic"}, kRaw, kPicNames + "Convert successfully completed.\n", 0, true},
      {CONV_MCPIX, {"pic", "0"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_HRCONV, {}, kNone, usage(CONV_HRCONV), 1, true},
      {CONV_HRCONV, {"pic"}, kRaw | kOut, kPicNames + kExists, 1, true},
      {CONV_HRCONV, {"pic"}, kNone, kPicNames + "Sorry the source file was unable to find.\n", 1, true},
      {CONV_HRCONV, {"pic"}, kRaw | kLink, kPicNames + "Error while trying to create output file.\n", 1, true},
      {CONV_HRCONV, {"pic"}, kRawBad, kPicNames + "Sorry, unable to read the source file.\n", 1, true},
      {CONV_HRCONV, {"pic"}, kRawDir, kPicNames + "Sorry, pic.raw is not a regular file.\n", 1, true},
      {CONV_HRCONV, {"pic"}, kRaw, kPicNames + "Convert successfully completed.\n", 0, true},
      {CONV_HRCONV, {"pic", "9999"}, kRaw, "Illegal save step(1..8000).\n", 1, true},
      {CONV_ILACECONV, {}, kNone, kHint, 1, true},
      {CONV_ILACECONV, {"pic"}, kWide | kOut, kIlaceNames + kExists, 1, true},
      {CONV_ILACECONV, {"pic"}, kNone, kIlaceNames + "Sorry the source file was unable to find.\n", 1, true},
      {CONV_ILACECONV, {"pic"}, kWide | kLink, kIlaceNames + "Error while trying to create output file.\n", 1, true},
      {CONV_ILACECONV, {"pic"}, kRawBad, kIlaceNames + "Sorry, unable to read the source file.\n", 1, true},
      {CONV_ILACECONV, {"pic"}, kWide, kIlaceNames + "Conversion successfully completed!\n", 0, true},
  };
}

// A source a DOS program saved in capitals is found; the output keeps the name
// the converter gives it, and an output there in other letter case counts as
// there: it is never replaced.
TEST_F(ConvTest, LetterCaseOfNames) {
  struct {
    const char* prog;
    size_t size;
    std::vector<std::string> outs;
  } const kProgs[] = {
      {CONV_MCCONV, 64000, {"sun.bmp"}},
      {CONV_MCPIX, 64000, {"sun.bmp"}},
      {CONV_HRCONV, 64000, {"sun.bmp"}},
      {CONV_ILACECONV, 128000, {"sun.64a", "sun.64b"}},
  };
  for (const auto& c : kProgs) {
    fresh();
    put("SUN.RAW", pic_random(c.size, 3));
    progresult r = run(c.prog, {"sun"});
    EXPECT_EQ(r.status, 0) << c.prog << "\n" << r.out;
    std::vector<Bytes> made;
    for (const std::string& o : c.outs) {
      EXPECT_TRUE(has(o)) << c.prog << " " << o;
      made.push_back(get(o));
    }
    std::string upper = c.outs.back();
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    fs::rename(path(c.outs.back()), path(upper));
    for (size_t i = 0; i + 1 < c.outs.size(); i++) fs::remove(path(c.outs[i]));
    r = run(c.prog, {"sun"});
    EXPECT_EQ(r.status, 1) << c.prog << "\n" << r.out;
    EXPECT_NE(r.out.find(kExists), std::string::npos) << c.prog << "\n" << r.out;
    EXPECT_TRUE(same(get(upper), made.back())) << c.prog;
    EXPECT_FALSE(has(c.outs.back())) << c.prog;
  }
}

// A FIFO where the source should be is refused at once by every converter; an
// open of it would wait for a writer for ever (bounded here).
TEST_F(ConvTest, FifoSourceIsRefused) {
  ASSERT_EQ(mkfifo(path("pic.raw").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(path("cut.pcx").c_str(), 0644), 0);
  struct {
    const char* prog;
    const char* arg;
    const char* name;
  } cases[] = {{CONV_MCCONV, "pic", "pic.raw"},   {CONV_MCPIX, "pic", "pic.raw"},
               {CONV_HRCONV, "pic", "pic.raw"},   {CONV_ILACECONV, "pic", "pic.raw"},
               {CONV_MCCONV, "cut.pcx", "cut.pcx"}, {CONV_MCPIX, "cut", "cut.pcx"}};
  for (const auto& c : cases) {
    progresult r = prog_run("/usr/bin/timeout", {"20", c.prog, c.arg}, dir + "/w", root);
    EXPECT_EQ(r.status, 1) << c.prog << " " << c.arg;
    EXPECT_NE(r.out.find(std::string("Sorry, ") + c.name + " is not a regular file.\n"), std::string::npos)
        << c.prog << r.out;
  }
}

// A PCX source that is not one plane of grey levels gets one line on standard
// error naming it; the conversion goes on as before.
TEST_F(ConvTest, PcxThatIsNoGreyRampIsNamed) {
  Bytes grey = pcx_encode(320, 200, pic_flat(9, 64000));  // small enough for mcconv
  Bytes coloured = grey;
  coloured[coloured.size() - 768 + 3] = 9;  // entry 1 is no longer grey 1
  put("grey.pcx", grey);
  put("coloured.pcx", coloured);
  progresult r = run(CONV_MCCONV, {"grey.pcx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  r = run(CONV_MCCONV, {"coloured.pcx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "mcconv: coloured.pcx: palette is not the grey ramp; its palette indexes are read as grey levels" + kSeeReadme);
  EXPECT_EQ(get("coloured.bmp"), get("grey.bmp"));
  r = run(CONV_MCPIX, {"coloured"});
  EXPECT_EQ(r.status, 1);  // coloured.bmp is there already
  EXPECT_EQ(r.err, "mcpix: coloured.pcx: palette is not the grey ramp; its palette indexes are read as grey levels" + kSeeReadme);
}

// A PCX from ImageMagick of a picture with alpha has four planes: it converts
// as before, and standard error says what it holds.
TEST_F(ConvTest, AlphaPcxIsNamed) {
  if (system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  std::string cmd = "convert -size 320x200 gradient:black-white -alpha set " + path("x.pcx");
  ASSERT_EQ(system(cmd.c_str()), 0);
  progresult r = run(CONV_MCCONV, {"x.pcx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Convert successfully completed.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "mcconv: x.pcx: 4 planes; its palette indexes are read as grey levels" + kSeeReadme);
}

// A raw picture of another size than the converter reads converts as before,
// with a line on standard error giving both sizes; the right size gets none.
TEST_F(ConvTest, RawOfAnotherSizeIsNamed) {
  struct {
    const char* prog;
    const char* name;
    size_t size;
    std::string err;
    const char* done;
  } const kCases[] = {
      {CONV_MCCONV, "mcconv", 5000, "5000 bytes read; a raw picture for mcconv is 320 x 200, 64000 bytes",
       "Convert successfully completed.\n"},
      {CONV_MCPIX, "mcpix", 70000, "70000 bytes read; a raw picture for mcpix is 320 x 200, 64000 bytes",
       "Convert successfully completed.\n"},
      {CONV_HRCONV, "hrconv", 5000, "5000 bytes read; a raw picture for hrconv is 320 x 200, 64000 bytes",
       "Convert successfully completed.\n"},
      {CONV_ILACECONV, "ilaceconv", 64000,
       "64000 bytes read; a raw picture for ilaceconv is 640 x 200, 128000 bytes",
       "Conversion successfully completed!\n"},
      {CONV_MCCONV, "mcconv", 64000, "", "Convert successfully completed.\n"},
      {CONV_ILACECONV, "ilaceconv", 128000, "", "Conversion successfully completed!\n"},
  };
  for (const auto& c : kCases) {
    fresh();
    put("pic.raw", pic_random(c.size, 5));
    progresult r = run(c.prog, {"pic"});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.done), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.err, c.err.empty() ? "" : std::string(c.name) + ": pic.raw: " + c.err + kSeeReadme) << c.name;
  }
}

// Each case in a fresh folder and root of its own, so the cases run side by side.
class ConvMessages : public ConvTest, public ::testing::WithParamInterface<MsgCase> {};

TEST_P(ConvMessages, MessagesInOrder) {
  const MsgCase& c = GetParam();
  bool ilace = std::string(c.prog) == CONV_ILACECONV;
  std::string out = ilace ? "pic.64b" : "pic.bmp";
  if (c.setup & kRaw) put("pic.raw", pic_ramp());
  if (c.setup & kWide) put("pic.raw", pic_random(128000, 2));
  if (c.setup & kBig) put("pic.raw", pic_flat(1, 64001));
  if (c.setup & kRawDir) fs::create_directories(path("pic.raw"));
  // Reading a process's memory at address 0 fails with an I/O error.
  if (c.setup & kRawBad) fs::create_symlink("/proc/self/mem", path("pic.raw"));
  if (c.setup & kOut) put(out, "old");
  if (c.setup & kLink) fs::create_symlink(dir + "/nowhere/target", path(out));
  progresult r = run(c.prog, c.args);
  bool exitline = false;
  EXPECT_EQ(body(r.out, &exitline), c.msgs);
  EXPECT_EQ(r.status, c.status);
  if (!c.exitline) {
    EXPECT_FALSE(exitline);
  }
  // Banner first.
  std::string first = ilace ? "*** RAW8 to interlaced hires graphic mode (VIC) ***\n"
                            : std::string("*** ") +
                                  (std::string(c.prog) == CONV_HRCONV ? "raw to hires converter"
                                                                      : "raw to multi color converter") +
                                  " ***\n(Version 1.00)";
  EXPECT_EQ(r.out.compare(0, first.size(), first), 0) << r.out;
  // Whatever stopped the run, a file that was there is left as it was, and a
  // failed run leaves no output of its own.
  if (c.setup & kOut) {
    EXPECT_EQ(get(out), "old");
  }
  if (c.setup & kLink) {
    EXPECT_TRUE(fs::is_symlink(path(out)));
  }
  if (c.status != 0) {
    for (const char* o : {"pic.bmp", "pic.64a", "pic.64b"}) {
      if (!((c.setup & (kOut | kLink)) && out == o)) {
        EXPECT_FALSE(has(o)) << o;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ConvTest, ConvMessages, ::testing::ValuesIn(msgcases()),
                         [](const ::testing::TestParamInfo<MsgCase>& i) {
                           return fs::path(i.param.prog).filename().string() + "_" + std::to_string(i.index);
                         });

TEST_F(ConvTest, NamesWithFoldersAndDots) {
  fs::create_directories(path("my.pics"));
  Bytes pic = pic_ramp();
  put("my.pics/sky.raw", pic);
  progresult r = run(CONV_HRCONV, {"my.pics/sky.v2.raw"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(body(r.out), names("my.pics/sky.raw", "my.pics/sky.bmp") + "Convert successfully completed.\n");
  EXPECT_TRUE(same(get("my.pics/sky.bmp"), c64file(hrconv_model(pic))));

  put("my.pics/sea.raw", pic);
  r = run(CONV_MCCONV, {"./my.pics/sea.raw"});
  EXPECT_EQ(body(r.out), names("./my.pics/sea.raw", "./my.pics/sea.bmp") + "Convert successfully completed.\n");
  put("my.pics/sun.pcx", pcx_encode(320, 200, pic_blocks()));
  r = run(CONV_MCCONV, {"my.pics/sun.pcx"});
  EXPECT_EQ(body(r.out), names("my.pics/sun.pcx", "my.pics/sun.bmp") + "Convert successfully completed.\n");
  put("my.pics/moon.raw", pic);
  r = run(CONV_MCPIX, {"my.pics/moon.a.b"});
  EXPECT_EQ(body(r.out), names("my.pics/moon.raw", "my.pics/moon.bmp") + "Convert successfully completed.\n");

  // DOS drive paths go to the drive's folder under the root.
  fs::create_directories(root + "/c");
  ASSERT_TRUE(file_write(root + "/c/drv.raw", pic));
  r = run(CONV_MCCONV, {"c:/drv"});
  EXPECT_EQ(r.status, 0) << r.out;
  Bytes b;
  EXPECT_TRUE(file_read(root + "/c/drv.bmp", b));
  EXPECT_TRUE(same(b, c64file(mcconv_model(pic))));
}

TEST_F(ConvTest, OverlongNamesRefused) {
  std::string longname(300, 'a');
  std::string edge(252, 'b');  // + ".raw" is 256 characters, one too many
  for (const char* prog : {CONV_MCCONV, CONV_MCPIX, CONV_HRCONV, CONV_ILACECONV})
    for (const std::string& n : {longname, edge}) {
      progresult r = run(prog, {n});
      EXPECT_EQ(r.status, 1) << prog;
      EXPECT_NE(r.out.find("File name too long(<=255 characters).\n"), std::string::npos) << prog << r.out;
    }
  // The longest name that fits works.
  std::string fits(251, 'c');
  put(fits + ".raw", pic_flat(255));
  EXPECT_EQ(run(CONV_HRCONV, {fits}).status, 0);
  EXPECT_TRUE(same(get(fits + ".bmp"), c64file(Bytes(8000, '\xff'))));
}

// A write that fails part-way (the file-size limit) leaves no partial output.
TEST_F(ConvTest, WriteErrorRemovesPartialOutput) {
  put("pic.raw", pic_ramp());
  put("wide.raw", pic_random(128000, 1));
  // The first run lays down the library's own files, which stay small.
  run(CONV_HRCONV, {});
  struct Case {
    const char* prog;
    const char* name;
  } cases[] = {{CONV_MCCONV, "pic"}, {CONV_MCPIX, "pic"}, {CONV_HRCONV, "pic"}, {CONV_ILACECONV, "wide"}};
  for (const Case& c : cases) {
    progresult r = prog_run(CONV_LIMITRUN, {"5000", c.prog, c.name}, dir + "/w", root);
    EXPECT_EQ(r.status, 1) << c.prog << r.out;
    EXPECT_NE(r.out.find("Error while writing the output file.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("successfully"), std::string::npos) << r.out;
    EXPECT_FALSE(has(std::string(c.name) + ".bmp"));
    EXPECT_FALSE(has(std::string(c.name) + ".64a"));
    EXPECT_FALSE(has(std::string(c.name) + ".64b"));
  }
}

// As a shell's "ulimit -f 4" leaves it: the write past the limit fails as on a
// full disk, nothing is left under the output's name, and the next run works.
TEST_F(ConvTest, FileSizeLimitFailsLikeAFullDiskAndTheNextRunWorks) {
  put("s.raw", pic_ramp());
  run(CONV_MCCONV, {});  // the library's own files, which stay small
  progresult r = prog_run(CONV_LIMITRUN, {"+4096", CONV_MCCONV, "s"}, dir + "/w", root);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error while writing the output file.\n"), std::string::npos) << r.out;
  EXPECT_FALSE(has("s.bmp"));
  for (const auto& e : fs::directory_iterator(dir + "/w"))
    EXPECT_EQ(e.path().filename().string().find(".s.bmp."), std::string::npos) << "temporary file left";
  r = run(CONV_MCCONV, {"s"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(get("s.bmp").size(), 8002u);
}

// What the folder sees of a run: an output name never appears by being
// created (a kill, a full disk or an interrupt would leave it part-written);
// it comes by a rename once its file is complete and closed, and the pair's
// two names come one right after the other, after both files were complete.
TEST_F(ConvTest, OutputsAppearOnlyWhenComplete) {
  put("wide.raw", pic_random(128000, 3));
  put("s.raw", pic_ramp());
  run(CONV_HRCONV, {});
  struct Case {
    const char* prog;
    const char* arg;
    std::vector<std::string> outs;
  } cases[] = {{CONV_ILACECONV, "wide", {"wide.64a", "wide.64b"}}, {CONV_HRCONV, "s", {"s.bmp"}}};
  for (const Case& c : cases) {
    int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(in, 0);
    ASSERT_GE(inotify_add_watch(in, path("").c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    EXPECT_EQ(run(c.prog, {c.arg}).status, 0) << c.prog;
    std::vector<std::pair<uint32_t, std::string>> events;
    alignas(inotify_event) char buf[65536];
    ssize_t n;
    while ((n = read(in, buf, sizeof buf)) > 0)
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        events.emplace_back(e->mask, e->len ? e->name : "");
        p += sizeof(inotify_event) + e->len;
      }
    close(in);
    std::vector<size_t> moved;
    size_t closed = 0;  // the temporary files closed after writing
    for (size_t i = 0; i < events.size(); i++) {
      bool out = std::find(c.outs.begin(), c.outs.end(), events[i].second) != c.outs.end();
      EXPECT_FALSE(out && (events[i].first & IN_CREATE)) << c.prog << ": " << events[i].second << " created in place";
      if (out && (events[i].first & IN_MOVED_TO)) {
        moved.push_back(i);
        EXPECT_EQ(closed, c.outs.size()) << c.prog << ": named before every file was complete";
      }
      if (!out && (events[i].first & IN_CLOSE_WRITE) && events[i].second.rfind(".", 0) == 0) closed++;
    }
    ASSERT_EQ(moved.size(), c.outs.size()) << c.prog;
    EXPECT_EQ(moved.back() - moved.front(), c.outs.size() - 1) << c.prog << ": the pair's names came apart";
    for (const std::string& o : c.outs) EXPECT_EQ(get(o).size(), 8002u) << o;
  }
}

// Foreign bytes behind a PCX header (any size, any run codes): each run ends by
// itself with a result, and leaves at most its own output.
TEST_F(ConvTest, GarbagePcxEndsCleanly) {
  std::mt19937 g(99);
  for (int i = 0; i < 12; i++) {
    int w = 1 + static_cast<int>(g() % 400), h = 1 + static_cast<int>(g() % 260);
    Bytes f = pcx_header(w, h) + pic_random(g() % 70000, static_cast<unsigned>(i));
    if (i % 3 == 0) f = pic_random(g() % 300, static_cast<unsigned>(i + 50));  // no header at all
    std::string n = "g" + std::to_string(i);
    put(n + ".pcx", f);
    for (const char* prog : {CONV_MCCONV, CONV_MCPIX}) {
      progresult r = run(prog, {prog == std::string(CONV_MCCONV) ? n + ".pcx" : n});
      EXPECT_TRUE(r.status == 0 || r.status == 1) << prog << " " << i << " status " << r.status;
      if (r.status == 0) {
        EXPECT_EQ(get(n + ".bmp").size(), 8002u);
      } else {
        EXPECT_FALSE(has(n + ".bmp"));
      }
      fs::remove(path(n + ".bmp"));
    }
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/w")) files += e.path().extension() == ".pcx" ? 0 : 1;
  EXPECT_EQ(files, 0u);
}

// The bundled sample: its raw and PCX forms make the same multicolour bitmap.
TEST_F(ConvTest, BundledSample) {
  Bytes raw, pcx;
  ASSERT_TRUE(file_read(std::string(CONV_SAMPLES) + "/sample.raw", raw));
  ASSERT_TRUE(file_read(std::string(CONV_SAMPLES) + "/sample.pcx", pcx));
  ASSERT_EQ(raw.size(), 64000u);
  put("sample.raw", raw);
  EXPECT_EQ(run(CONV_MCCONV, {"sample"}).status, 0);
  Bytes fromraw = get("sample.bmp");
  EXPECT_EQ(fromraw.size(), 8002u);
  EXPECT_EQ(fromraw.substr(0, 2), Bytes("\x00\x20", 2));
  EXPECT_TRUE(same(fromraw, c64file(mcconv_model(raw))));
  fs::create_directories(path("p"));
  put("p/sample.pcx", pcx);
  EXPECT_EQ(run(CONV_MCCONV, {"p/sample.pcx"}).status, 0);
  EXPECT_TRUE(same(get("p/sample.bmp"), fromraw));
}

}  // namespace

namespace {

// "(makingmovie)": every refresh of the graphics console leaves a BMP frame of the
// 640 x 480 screen in the current folder, numbered from 0, that ImageMagick reads.
TEST_F(ConvTest, MakingMovieLeavesAFramePerRefresh) {
  progresult r = run(CONV_MCCONV, {"version?", "(makingmovie)"});
  EXPECT_EQ(r.status, 0);
  ASSERT_TRUE(has("clip0.bmp")) << r.out;
  Bytes b = get("clip0.bmp");
  ASSERT_EQ(b.size(), size_t(54 + 1024 + 640 * 480));
  EXPECT_EQ(b.substr(0, 4), std::string("BM\x38\xFE", 4));
  if (system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  std::string cmd = "convert -define bmp:ignore-filesize=true " + path("clip0.bmp") + " " + path("f.ppm") +
                    " 2>/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  Bytes ppm = get("f.ppm");
  EXPECT_EQ(ppm.substr(0, 11), "P6\n640 480\n");
}


// ---------------------------------------------------------------- system calls
int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

std::vector<std::string> lines_of(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = 0, nl; at < log.size(); at = nl + 1) {
    nl = log.find('\n', at);
    if (nl == std::string::npos) nl = log.size();
    lines.push_back(log.substr(at, nl - at));
  }
  return lines;
}

// The descriptor a call returned ("... = 4"), or "" when it failed.
std::string fd_of(const std::string& line) {
  size_t eq = line.rfind(" = ");
  if (eq == std::string::npos || line.compare(eq + 3, 1, "-") == 0) return "";
  return line.substr(eq + 3, line.find(' ', eq + 3) - eq - 3);
}

// What a conversion asks of the system, counted with strace where it is
// installed: each message-file record is one open, fstat, write and close;
// the program's own path is read once; a data file beside the program is
// found with no look at each folder on the way; the configuration is opened
// for reading once; the output's data goes to the
// disk through the descriptor that wrote it, which is not opened again.
TEST_F(ConvTest, ConversionCallsAreFew) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  put("pic.raw", pic_ramp());
  // The leak checker of a sanitizer build cannot run under a tracer.
  const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
  progresult r = prog_run(strace, {"-s", "4096", "-o", dir + "/calls.txt", CONV_MCCONV, "pic"}, dir + "/w", root, nullptr, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(same(get("pic.bmp"), c64file(mcconv_model(pic_ramp()))));
  std::string log;
  ASSERT_TRUE(file_read(dir + "/calls.txt", log));
  std::vector<std::string> lines = lines_of(log);

  std::string msb = msb_read(root);
  int records = count_of(msb, "\" \nmessage: \"") + 1;
  ASSERT_GT(records, 3) << msb;
  int opens = 0;
  size_t first = lines.size();
  for (size_t k = 0; k < lines.size(); k++) {
    const std::string& l = lines[k];
    if (l.rfind("openat(", 0) != 0 || l.find("/c/qobos.msb\", O_WRONLY") == std::string::npos) continue;
    std::string fd = fd_of(l);
    if (fd.empty()) continue;
    if (first == lines.size()) first = k;
    opens++;
    ASSERT_LT(k + 3, lines.size());
    EXPECT_EQ(lines[k + 1].rfind("newfstatat(" + fd + ", \"\"", 0), 0u) << lines[k + 1];
    EXPECT_EQ(lines[k + 2].rfind("write(" + fd + ",", 0), 0u) << lines[k + 2];
    EXPECT_EQ(lines[k + 3].rfind("close(" + fd + ")", 0), 0u) << lines[k + 3];
  }
  EXPECT_EQ(opens, records) << msb;
  for (size_t k = first; k < lines.size(); k++) {
    if (lines[k].find("/c/qobos.msb\"") == std::string::npos) continue;
    EXPECT_EQ(lines[k].rfind("openat(", 0), 0u) << "a record looks at the file only by its open: " << lines[k];
  }

  // (A sanitizer's runtime reads it too, before the library starts.)
  size_t start = log.find("presence.mem");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_EQ(count_of(log.substr(start), "readlink(\"/proc/self/exe\""), 1) << log;
  int cfgreads = 0;
  for (const std::string& l : lines)
    if (l.rfind("openat(", 0) == 0 && l.find("/c/qobos.cfg\", O_RDONLY") != std::string::npos && !fd_of(l).empty())
      cfgreads++;
  EXPECT_EQ(cfgreads, 1) << "the configuration is read once, after the start has written it\n" << log;
  std::string progdir = fs::path(CONV_MCCONV).parent_path().string();
  std::string above = fs::path(progdir).parent_path().string();
  EXPECT_EQ(count_of(log, "\"" + above + "\""), 0) << "the folders above the program's are not looked at\n" << log;
  int fonts = 0;
  for (const std::string& l : lines)
    if (l.find(progdir + "/sysfontb.raw\"") != std::string::npos) {
      fonts++;
      EXPECT_EQ(l.rfind("openat(", 0), 0u) << "the font sheet is looked at only by opening it: " << l;
    }
  EXPECT_GT(fonts, 0) << log;

  std::string tmpfd;
  int tmpopens = 0, syncs = 0;
  for (const std::string& l : lines) {
    if (l.rfind("openat(", 0) == 0 && l.find("\".pic.bmp.") != std::string::npos) {
      tmpopens++;
      tmpfd = fd_of(l);
    }
    if (l.rfind("fsync(", 0) != 0) continue;
    if (syncs++ == 0) {
      EXPECT_EQ(l.rfind("fsync(" + tmpfd + ")", 0), 0u) << "the writer's descriptor: " << l;
    }
  }
  EXPECT_EQ(tmpopens, 1) << log;
  EXPECT_EQ(syncs, 2) << "the file, then its folder\n" << log;
}

}  // namespace
