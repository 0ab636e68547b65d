// PCX decoder: tool-made files against the tools' own decoding, run codes, bounds and results.
#include "qobos/pcx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "imgtest.h"
#include "platform.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobtest.h"

namespace {

struct PcxTest : QobTest {
  void SetUp() override {
    QobTest::SetUp();
    pcx_reset();
  }
  std::string write(const std::string& name, const bytes& b) {
    EXPECT_TRUE(save_bytes(at(name), b));
    return at(name);
  }
};

// Files written by ImageMagick and netpbm decode to the pixels those tools decode:
// our palette indexes looked up in the file's palette give the tools' colours.
TEST_F(PcxTest, ToolFilesDecodeAsTheToolsDecodeThem) {
  const char* names[] = {"pcx_nb_ramp33x17", "pcx_nb_flat130x5", "pcx_im_rose70x46",
                         "pcx_im_odd31x19"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ppm ref;
    ASSERT_TRUE(ppm_read(fixture(std::string(name) + ".ppm"), &ref));
    bytes file = load_bytes(fixture(std::string(name) + ".pcx"));
    ASSERT_GT(file.size(), 768u);
    const uint8_t* pal = file.data() + file.size() - 768;
    bytes px(size_t(ref.w) * ref.h, 0xEE);
    ASSERT_EQ(pcx_load(fixture(std::string(name) + ".pcx").c_str(), px.data(), px.size()), 0);
    EXPECT_EQ(imgsize.w, ref.w);
    EXPECT_EQ(imgsize.h, ref.h);
    int bad = 0;
    for (size_t i = 0; i < px.size(); i++)
      for (int k = 0; k < 3; k++) bad += pal[3 * px[i] + k] != ref.rgb[3 * i + k];
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(PcxTest, SizesOfThisAndThePreviousPicture) {
  bytes pic(64000);
  for (size_t i = 0; i < pic.size(); i++) pic[i] = uint8_t(i / 320);
  std::string big = write("big.pcx", pcx_make(320, 200, pcx_encode(pic)));
  std::string small = write("small.pcx", pcx_make(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  bytes out(64000 + 16, 0xEE);
  ASSERT_EQ(pcx_load(small.c_str(), out.data(), out.size()), 0);
  ASSERT_EQ(pcx_load(big.c_str(), out.data(), out.size()), 0);
  EXPECT_TRUE(std::equal(pic.begin(), pic.end(), out.begin()));
  EXPECT_EQ(out[64000], 0xEE);  // exactly 64000 bytes
  EXPECT_EQ(imgsize.w, 320);
  EXPECT_EQ(imgsize.h, 200);
  EXPECT_EQ(imgsize.pw, 4);
  EXPECT_EQ(imgsize.ph, 3);
}

TEST_F(PcxTest, RunCodes) {
  struct { bytes codes; bytes want; } cases[] = {
      {{0xC0, 0x55, 0x01}, {0x01}},                       // count 0: nothing, value consumed
      {{0xC3, 0xC7}, {0xC7, 0xC7, 0xC7}},
      {{0x3F, 0xC2, 0x00}, {0x3F, 0x00, 0x00}},
  };
  for (auto& c : cases) {
    bytes out(c.want.size(), 0xEE);
    ASSERT_EQ(pcx_decode_mem(pcx_make(int(c.want.size()), 1, c.codes).data(),
                             128 + c.codes.size(), out.data(), out.size(), 0), 0);
    EXPECT_EQ(out, c.want);
  }
  bytes codes = {0xFF, 0x07};
  bytes out(63, 0);
  bytes f = pcx_make(63, 1, codes);
  ASSERT_EQ(pcx_decode_mem(f.data(), f.size(), out.data(), out.size(), 0), 0);
  EXPECT_EQ(out, bytes(63, 7));
}

// A run past the end of the picture is cut, later runs are dropped, and a literal
// after the picture ends the decoding; nothing lands past the picture.
TEST_F(PcxTest, DecodingStopsAtThePictureEnd) {
  bytes f = pcx_make(5, 2, {0xC7, 0x09, 0xC3, 0x01, 0x0C, 0xC5, 0x02});
  bytes buf(16, 0xEE);
  ASSERT_EQ(pcx_decode_mem(f.data(), f.size(), buf.data(), buf.size(), 0), 0);
  EXPECT_EQ(bytes(buf.begin(), buf.begin() + 10), bytes({9, 9, 9, 9, 9, 9, 9, 1, 1, 1}));
  EXPECT_EQ(buf[10], 0xEE);
}

TEST_F(PcxTest, ShortDataLeavesTheRestOfTheBuffer) {
  std::string p = write("short.pcx", pcx_make(4, 4, {0xC5, 0x03, 0xC9}));  // run without value
  bytes out(16, 0xAA);
  ASSERT_EQ(pcx_load(p.c_str(), out.data(), out.size()), 0);
  EXPECT_EQ(bytes(out.begin(), out.begin() + 5), bytes(5, 3));
  EXPECT_EQ(bytes(out.begin() + 5, out.end()), bytes(11, 0xAA));
  EXPECT_EQ(imgsize.w, 4);
  EXPECT_EQ(pcxstate.stored, 5);
}

// Odd-width files whose lines are padded to an even length: the pad is no pixel.
TEST_F(PcxTest, PaddedLinesDropThePadByte) {
  bytes f = pcx_make(3, 2, {1, 2, 3, 0x0E, 4, 5, 6, 0x0E}, 4);
  bytes out(6, 0);
  ASSERT_EQ(pcx_decode_mem(f.data(), f.size(), out.data(), out.size(), 0), 0);
  EXPECT_EQ(out, bytes({1, 2, 3, 4, 5, 6}));
}

TEST_F(PcxTest, RefusalsLeaveBufferAndSizes) {
  imgsize = {7, 8, 9, 10};
  write("empty.pcx", {});
  bytes hdr = pcx_make(320, 200, {});
  write("header.pcx", bytes(hdr.begin(), hdr.begin() + 100));
  write("huge.pcx", pcx_make(65536, 65536, {0xC1, 0x05}));
  write("fits.pcx", pcx_make(10, 10, {0x05}));
  struct { const char* name; size_t size; int rc; } cases[] = {
      {"missing.pcx", 100, 1}, {"empty.pcx", 100, 1}, {"header.pcx", 100, 3},
      {"huge.pcx", 1 << 20, 2}, {"fits.pcx", 99, 2},
  };
  for (auto& c : cases) {
    bytes out(c.size, 0xAA);
    EXPECT_EQ(pcx_load(at(c.name).c_str(), out.data(), out.size()), c.rc) << c.name;
    EXPECT_EQ(out, bytes(c.size, 0xAA)) << c.name;
    EXPECT_EQ(imgsize.w, 7);
    EXPECT_EQ(imgsize.pw, 9);
  }
}

// The converter build's decoder clears 64 KB and lets the palette section follow.
TEST_F(PcxTest, Load64kDecodesPastThePictureUntilTheBufferIsFull) {
  bytes codes = {0xC4, 0x11};  // a 2 x 2 picture
  codes.push_back(0x0C);
  for (int i = 0; i < 768; i++) codes.push_back(uint8_t(i % 192));  // literals only
  std::string p = write("pal.pcx", pcx_make(2, 2, codes));
  bytes out(kPcx64k, 0xAA);
  ASSERT_EQ(pcx_load64k(p.c_str(), out.data(), out.size()), 0);
  EXPECT_EQ(bytes(out.begin(), out.begin() + 5), bytes({0x11, 0x11, 0x11, 0x11, 0x0C}));
  EXPECT_EQ(out[5 + 200], 200 % 192);
  EXPECT_EQ(out[4 + 768 + 1], 0);  // cleared
  EXPECT_EQ(out[65535], 0);

  // A picture larger than the buffer fills it and stops there.
  bytes big = pcx_make(1000, 1000, bytes(40000, 0xFF) /* runs of 63 x 0xFF */);
  std::string q = write("big.pcx", big);
  bytes exact(kPcx64k);
  ASSERT_EQ(pcx_load64k(q.c_str(), exact.data(), exact.size()), 0);
  EXPECT_EQ(exact, bytes(kPcx64k, 0xFF));
  EXPECT_EQ(imgsize.w, 1000);
}

TEST_F(PcxTest, ToRawWritesThePixelsAndOptionallyThePalette) {
  bytes pic(64000);
  for (size_t i = 0; i < pic.size(); i++) pic[i] = uint8_t(i * 13);
  bytes f = pcx_make(320, 200, pcx_encode(pic));
  f.push_back(0x0C);
  for (int i = 0; i < 768; i++) f.push_back(uint8_t(255 - i % 256));
  std::string p = write("frame.pcx", f);
  ASSERT_EQ(pcx_toraw(p.c_str(), at("a.raw").c_str(), 0), 0);
  EXPECT_EQ(load_bytes(at("a.raw")), pic);
  ASSERT_EQ(pcx_toraw(p.c_str(), at("b.raw").c_str(), 1), 0);
  bytes withpal = pic;
  std::copy(f.end() - 768, f.end(), withpal.end() - 768);
  EXPECT_EQ(load_bytes(at("b.raw")), withpal);

  // Fewer pixels than a palette: the length stays, the palette's first bytes fill it.
  bytes small = pcx_make(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  small.push_back(0x0C);
  for (int i = 0; i < 768; i++) small.push_back(uint8_t(i));
  ASSERT_EQ(pcx_toraw(write("s.pcx", small).c_str(), at("s.raw").c_str(), 1), 0);
  EXPECT_EQ(load_bytes(at("s.raw")), bytes({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PcxTest, ToRawFailures) {
  write("empty.pcx", {});
  EXPECT_EQ(pcx_toraw(at("none.pcx").c_str(), at("x.raw").c_str(), 0), 1);
  EXPECT_FALSE(dos_exists(at("x.raw").c_str()));
  EXPECT_EQ(pcx_toraw(at("empty.pcx").c_str(), at("e.raw").c_str(), 0), 1);
  EXPECT_TRUE(dos_exists(at("e.raw").c_str()));
  EXPECT_EQ(load_bytes(at("e.raw")).size(), 0u);
  write("ok.pcx", pcx_make(2, 1, {1, 2}));
  EXPECT_EQ(pcx_toraw(at("ok.pcx").c_str(), at("nodir/x.raw").c_str(), 0), 1);
  // A raw name that cannot take a file fails before the PCX is looked at.
  write("short.pcx", {10, 5});
  ASSERT_EQ(mkdir(at("d.raw").c_str(), 0755), 0);
  EXPECT_EQ(pcx_toraw(at("short.pcx").c_str(), at("d.raw").c_str(), 0), 1);
}

TEST_F(PcxTest, PaletteIsTheLast768BytesDividedBy4) {
  bytes f = pcx_make(2, 1, {1, 2});
  f.push_back(0x0C);
  for (int i = 0; i < 768; i++) f.push_back(uint8_t(i));
  uint8_t pal[768];
  ASSERT_EQ(pcx_palette(write("p.pcx", f).c_str(), pal), 0);
  for (int i = 0; i < 768; i++) ASSERT_EQ(pal[i], (i & 0xFF) / 4) << i;
  EXPECT_EQ(pcx_palette(at("none.pcx").c_str(), pal), 1);
}

// Pixel codes from a small generator: literals, runs of every count (0 included)
// and run bytes as run values, in the mix a fuzzer would try.
bytes pcx_randomcodes(uint32_t seed, size_t n, int maxcount = 63) {
  bytes c;
  while (c.size() < n) {
    seed = seed * 1103515245u + 12345u;
    uint32_t r = seed >> 8;
    if (r % 3 == 0 || maxcount < 4) {
      c.push_back(uint8_t(0xC0 | (r >> 4) % (maxcount + 1)));
      c.push_back(uint8_t(r >> 12));
    } else {
      c.push_back(uint8_t((r >> 4) % 0xC0));
    }
  }
  return c;
}

// What the fast loops made of a file, the buffer's bytes before and after.
struct pcxdecoded {
  int rc = 0;
  int64_t stored = 0;
  bytes before, out;
};

// Decodes f through the fast and the line-tracking loops into copies of one
// patterned buffer of room bytes; they must agree in result, count and every
// byte, and in mode 0 every byte past those decoded stays as it was.
pcxdecoded pcx_decode_both(const bytes& f, size_t room, int mode) {
  pcxdecoded r;
  r.before.resize(room);
  for (size_t i = 0; i < room; i++) r.before[i] = uint8_t(i * 7 + 3);
  r.out = r.before;
  bytes b = r.before;
  r.rc = pcx_decode_mem(f.data(), f.size(), r.out.data(), r.out.size(), mode);
  r.stored = pcxstate.stored;
  int rb = pcx_decode_mem_general(f.data(), f.size(), b.data(), b.size(), mode);
  EXPECT_EQ(r.rc, rb);
  EXPECT_EQ(r.stored, pcxstate.stored);
  EXPECT_EQ(r.out, b);
  size_t kept = mode == 0 ? size_t(r.stored) : std::min(room, kPcx64k);
  EXPECT_TRUE(std::equal(r.out.begin() + long(kept), r.out.end(), r.before.begin() + long(kept)));
  return r;
}

// The bulk loop gives the same pixels, results and counts as the line-tracking
// loop, for streams that end early, exactly or late; bytes past the decoded ones
// stay as they were.
TEST_F(PcxTest, FastAndGeneralLoopsAgree) {
  struct scase {
    int w, h;
    size_t codes;
    uint32_t seed;
    int maxcount;  // of the runs; small ones make code bytes follow one another
  } cases[] = {{320, 200, 200, 1, 63},   {320, 200, 9000, 2, 63}, {320, 200, 90000, 3, 63},
               {17, 5, 40, 4, 63},       {1, 1, 3, 5, 63},        {640, 100, 30000, 6, 63},
               {320, 200, 4000, 7, 63},  {100, 100, 100000, 8, 63}, {320, 200, 30000, 9, 1},
               {320, 200, 30000, 10, 2}, {320, 200, 60000, 11, 3},
               // Dense in codes, as img_bench's frame: short runs among literals.
               {320, 200, 20000, 12, 7}, {320, 200, 45000, 13, 7}, {320, 200, 80000, 14, 7}};
  for (const scase& c : cases)
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " codes " << c.codes << " mode " << mode);
      bytes codes = pcx_randomcodes(c.seed, c.codes, c.maxcount);
      // Runs of count 1 and 0 at the end: blocks of codes that write few bytes, then
      // nothing more written.
      for (int k = 0; k < 60 && c.seed % 2; k++) codes.insert(codes.end(), {uint8_t(0xC0 | (k & 1)), 0xC7});
      for (int k = 0; k < 9 && c.seed % 2; k++) codes.insert(codes.end(), {0xC0, 0x00});
      bytes f = pcx_make(c.w, c.h, codes);
      pcxdecoded r = pcx_decode_both(f, mode == 0 ? size_t(c.w) * c.h + 80 : kPcx64k, mode);
      // From a file: read whole (pcx_load) or through the 4096-byte reader
      // (pcx_load64k), whose refills fall inside runs.
      std::string path = write("r.pcx", f);
      bytes d = r.before;
      int rd = mode == 0 ? pcx_load(path.c_str(), d.data(), d.size())
                         : pcx_load64k(path.c_str(), d.data(), d.size());
      EXPECT_EQ(rd, r.rc);
      EXPECT_EQ(pcxstate.stored, r.stored);
      EXPECT_EQ(d, r.out);
    }
}

// Near the end of the buffer a block of codes that write little must not look past
// the buffer (the sanitizer build sees it).
TEST_F(PcxTest, BlocksNearTheBufferEndStayInside) {
  bytes codes;
  for (int k = 0; k < 32; k++) codes.insert(codes.end(), {0xC1, uint8_t(k)});
  for (int k = 0; k < 40; k++) codes.insert(codes.end(), {0xC0, 0x00});
  bytes f = pcx_make(80, 1, codes);
  bytes out(80, 0xEE);
  ASSERT_EQ(pcx_decode_mem(f.data(), f.size(), out.data(), out.size(), 0), 0);
  EXPECT_EQ(pcxstate.stored, 32);
  for (int k = 0; k < 32; k++) EXPECT_EQ(out[size_t(k)], k);
  for (size_t i = 32; i < out.size(); i++) EXPECT_EQ(out[i], 0xEE);
}

// Streams cut after every byte: wherever the codes stop (inside a literal span, on
// a run code without its value, between empty runs, on a run of 63 that ends the
// picture) the fast loops store what the line-tracking loop stores, and nothing
// past it.
TEST_F(PcxTest, StreamsCutAnywhereLeaveTheRestAsItWas) {
  bytes spans;  // literal spans of 1 to 40 bytes between runs, some of them empty
  for (int k = 1; spans.size() < 1200; k = k % 40 + 1) {
    for (int i = 0; i < k; i++) spans.push_back(uint8_t((k * 5 + i) % 0xC0));
    spans.insert(spans.end(), {uint8_t(0xC0 | (k % 3 == 0 ? 0 : k)), uint8_t(k)});
  }
  bytes long_runs;  // runs of 63 that fill a 63 x 40 picture, then more runs
  for (int k = 0; k < 44; k++) long_runs.insert(long_runs.end(), {0xFF, uint8_t(k * 5)});
  struct {
    const char* what;
    int w, h;
    bytes codes;
  } cases[] = {
      {"mixed", 40, 30, pcx_randomcodes(21, 1500)},
      {"short runs among literals", 40, 30, pcx_randomcodes(22, 1500, 7)},
      {"literal spans and empty runs", 40, 30, spans},
      {"runs of 63 to the picture's end", 63, 40, long_runs},
  };
  for (const auto& c : cases)
    for (size_t len = 0; len <= c.codes.size(); len++) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << len << " code bytes");
      bytes f = pcx_make(c.w, c.h, bytes(c.codes.begin(), c.codes.begin() + long(len)));
      pcx_decode_both(f, size_t(c.w) * c.h + 100, 0);
      pcx_decode_both(f, 1500, 1);
      ASSERT_FALSE(HasFailure());
    }
}

// The converter build's bound: runs of 63 that pass 64 KB, cut near it, fill the
// buffer up to 64 KB and leave what lies past it.
TEST_F(PcxTest, StreamsCutNearThe64kBoundStopThere) {
  bytes runs;
  for (int k = 0; k < 1100; k++) runs.insert(runs.end(), {0xFF, uint8_t(k)});
  size_t full = 2 * ((kPcx64k + 62) / 63);  // code bytes that reach 64 KB
  for (size_t len = full - 9; len <= full + 3; len++) {
    SCOPED_TRACE(testing::Message() << len << " code bytes");
    bytes f = pcx_make(320, 200, bytes(runs.begin(), runs.begin() + long(len)));
    pcx_decode_both(f, kPcx64k + 100, 1);
    ASSERT_FALSE(HasFailure());
  }
}

// The converter build opens every picture file through the tracked handles.
TEST_F(PcxTest, ConverterBuildTakesTrackedHandles) {
  std::string p = write("t.pcx", pcx_make(2, 1, {1, 2}));
  bytes out(kPcx64k);
  uint8_t pal[768];
  qobsys.build = kBuildStandard;
  int before = qobstdio.handles;
  pcx_load(p.c_str(), out.data(), out.size());
  EXPECT_EQ(qobstdio.handles, before);
  qobsys.build = kBuildConverter;
  pcx_load64k(p.c_str(), out.data(), out.size());
  EXPECT_EQ(qobstdio.handles, before + 1);
  pcx_toraw(p.c_str(), at("t.raw").c_str(), 0);
  EXPECT_EQ(qobstdio.handles, before + 3);
  pcx_palette(p.c_str(), pal);
  EXPECT_EQ(qobstdio.handles, before + 4);
  EXPECT_EQ(qobstdio.files, 0);
}

}  // namespace
