// BMP reader and writers: tool-made files, the library's own files byte by byte, refused layouts.
#include "qobos/bmp.h"

#include <gtest/gtest.h>

#include "imgtest.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobtest.h"

namespace {

// Checks the BMP reader, writers and viewer against tool-made files, hand-built headers and frames
// that the fixture hands to the library through glsystem. Most writer tests save a known frame,
// compare the file's bytes at fixed offsets, and several load it again to close the circle. The
// reader gives 0 for 8-bit indexes and 1 for 24-bit pixels turned to grey, while bmpstate and
// imgsize tell what it found. Library state such as the header templates and the palette outlives
// a call, so every test starts from the resets in SetUp.
struct BmpTest : QobTest {
  bytes frame;
  void SetUp() override {
    QobTest::SetUp();
    bmp_reset();
    pcx_reset();
    gl_reset();
  }
  // glsystem.fb may point into this object's frame, so it is cleared before the frame is
  // destroyed.
  void TearDown() override {
    glsystem = {};
    QobTest::TearDown();
  }
  // A frame of w x h pixels of the given depth, pattern by place.
  void make_frame(int w, int h, int bpp) {
    // bpp / 8 bytes a pixel, so depths must be whole bytes.
    frame.assign(size_t(w) * h * (bpp / 8), 0);
    // i * 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern, so that
    // misplaced rows show up.
    for (size_t i = 0; i < frame.size(); i++) frame[i] = uint8_t(i * 7 + i / 251);
    // Taken after the assign, which may move the storage. Each later make_frame points the library
    // at the new data in the same way.
    glsystem.fb = frame.data();
    glsystem.width = w;
    glsystem.height = h;
    glsystem.bpp = uint8_t(bpp);
  }
};

// Files of ImageMagick and netpbm against their own decoding: 8-bit indexes through
// the file's palette, 24-bit pixels as the truncated mean of their three components.
TEST_F(BmpTest, ToolFilesDecodeAsTheToolsDecodeThem) {
  struct { const char* name; int rc; } cases[] = {
      {"bmp_nb_rose8", 0}, {"bmp_nb_grey8", 0}, {"bmp_im_odd8", 0},
      {"bmp_nb_rose24", 1}, {"bmp_im_odd24", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ppm ref;
    ASSERT_TRUE(ppm_read(fixture(std::string(c.name) + ".ppm"), &ref));
    bytes file = load_bytes(fixture(std::string(c.name) + ".bmp"));
    bytes px(size_t(ref.w) * ref.h, 0xEE);
    ASSERT_EQ(bmp_load(fixture(std::string(c.name) + ".bmp").c_str(), px.data(), px.size()), c.rc);
    EXPECT_EQ(imgsize.w, ref.w);
    EXPECT_EQ(imgsize.h, ref.h);
    // The palette follows the 14-byte file header and the info header, whose own length is stored
    // at offset 14: with 40 it starts at byte 54.
    const uint8_t* pal = file.data() + 14 + (file[14] | file[15] << 8);
    int bad = 0;
    for (size_t i = 0; i < px.size(); i++) {
      const uint8_t* rgb = &ref.rgb[3 * i];
      // The reference holds colours, not indexes, so each index is looked up in the file's
      // palette. BMP palette entries are stored blue, green, red, spare, hence + 2 for red.
      if (c.rc == 0)
        bad += pal[4 * px[i] + 2] != rgb[0] || pal[4 * px[i] + 1] != rgb[1] || pal[4 * px[i]] != rgb[2];
      else
        bad += px[i] != (rgb[0] + rgb[1] + rgb[2]) / 3;
    }
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(BmpTest, RunLengthFileIsRefused) {
  bytes px(31 * 19, 0xEE);
  // Marker values: a refused file must leave them as they are.
  imgsize = {1, 2, 3, 4};
  EXPECT_EQ(bmp_load(fixture("bmp_im_rle8.bmp").c_str(), px.data(), px.size()), 4);
  EXPECT_EQ(px, bytes(31 * 19, 0xEE));
  EXPECT_EQ(imgsize.w, 1);
}

TEST_F(BmpTest, HeaderTemplatesAreTheLibrarysOwn) {
  // Fields are little-endian: the pixel data starts at 0x0436 = 1078, which is 54 header bytes
  // plus 256 palette entries of 4; the width is 0x0140 = 320 and the height 0xC8 = 200.
  const uint8_t h8[54] = {'B', 'M', 0x38, 0xFE, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0,
                          0x40, 1, 0, 0, 0xC8, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Without a palette the pixel data starts right after the header, at 0x36 = 54.
  const uint8_t h24[54] = {'B', 'M', 0x38, 0xEE, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0, 0, 0,
                           0x40, 1, 0, 0, 0xC8, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(bmphdr8.begin(), bmphdr8.end(), h8));
  EXPECT_TRUE(std::equal(bmphdr24.begin(), bmphdr24.end(), h24));
}

TEST_F(BmpTest, Frame8IsWrittenExactlyAndReadsBack) {
  make_frame(320, 200, 8);
  // Three different ramps of 6-bit components, so that swapped colours in the file would be
  // noticed.
  for (int i = 0; i < 256; i++) gl_setpal(i, i & 63, (i >> 1) & 63, 63 - (i & 63));
  ASSERT_EQ(bmp_saveframe8(at("f.bmp").c_str(), frame.data()), 0);
  bytes f = load_bytes(at("f.bmp"));
  ASSERT_EQ(f.size(), 54u + 1024 + 64000);
  EXPECT_TRUE(std::equal(bmphdr8.begin(), bmphdr8.end(), f.begin()));
  // The 6-bit components are scaled by 4 and stored blue first. Entry 70 has red 6, green 35, blue
  // 57 and becomes the bytes 228, 140, 24, 0.
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(f[54 + 4 * i], uint8_t((63 - (i & 63)) << 2));
    EXPECT_EQ(f[55 + 4 * i], uint8_t(((i >> 1) & 63) << 2));
    EXPECT_EQ(f[56 + 4 * i], uint8_t((i & 63) << 2));
    EXPECT_EQ(f[57 + 4 * i], 0);
  }
  EXPECT_TRUE(std::equal(frame.begin() + 199 * 320, frame.end(), f.begin() + 1078));  // bottom row first
  // Loading turns the rows over again, so the buffer equals the frame from its top row down.
  bytes back(64000);
  EXPECT_EQ(bmp_load(at("f.bmp").c_str(), back.data(), back.size()), 0);
  EXPECT_EQ(back, frame);
  EXPECT_EQ(bmp_width(at("f.bmp").c_str()), 320u);
  EXPECT_EQ(bmp_height(at("f.bmp").c_str()), 200u);
}

TEST_F(BmpTest, Frame8Of640x480KeepsTheTemplateFileSize) {
  make_frame(640, 480, 8);
  ASSERT_EQ(bmp_saveframe(at("v.bmp").c_str()), 0);
  bytes f = load_bytes(at("v.bmp"));
  EXPECT_EQ(bytes(f.begin() + 2, f.begin() + 6), bytes({0x38, 0xFE, 0, 0}));
  // Width 0x0280 = 640 and height 0x01E0 = 480, four bytes each.
  EXPECT_EQ(bytes(f.begin() + 18, f.begin() + 26), bytes({0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0}));
  EXPECT_EQ(bmphdr8[18], 0x80);  // the template keeps the last size
}

TEST_F(BmpTest, Frame8x2DoublesEveryPixel) {
  make_frame(3, 2, 8);
  ASSERT_EQ(bmp_saveframe8x2(at("d.bmp").c_str(), frame.data()), 0);
  bytes f = load_bytes(at("d.bmp"));
  ASSERT_EQ(f.size(), 1078u + 24);
  EXPECT_EQ(f[18], 6);
  EXPECT_EQ(f[22], 4);
  // a is the top row and b the bottom one. The file starts with b, each pixel twice and each row
  // twice, in rows of 6 bytes with no padding: 6 * 4 = 24.
  const uint8_t* a = &frame[0];
  const uint8_t* b = &frame[3];
  bytes want = {b[0], b[0], b[1], b[1], b[2], b[2], b[0], b[0], b[1], b[1], b[2], b[2],
                a[0], a[0], a[1], a[1], a[2], a[2], a[0], a[0], a[1], a[1], a[2], a[2]};
  EXPECT_EQ(bytes(f.begin() + 1078, f.end()), want);
}

TEST_F(BmpTest, Frame32AsGreyReadBack) {
  make_frame(320, 200, 32);
  frame[0] = 30;  // top-left pixel: blue, green, red
  frame[1] = 60;
  frame[2] = 90;
  ASSERT_EQ(bmp_saveframe(at("t.bmp").c_str()), 0);
  bytes f = load_bytes(at("t.bmp"));
  ASSERT_EQ(f.size(), 54u + 192000);
  // The file's last 1280 * 3 / 4 = 960 bytes are the frame's top row, as rows are stored from the
  // bottom up. Each 4-byte pixel loses its fourth byte.
  EXPECT_EQ(bytes(f.end() - 1280 * 3 / 4, f.end() - 1280 * 3 / 4 + 3), bytes({30, 60, 90}));
  bytes grey(64000);
  EXPECT_EQ(bmp_load(at("t.bmp").c_str(), grey.data(), grey.size()), 1);
  // (30 + 60 + 90) / 3 = 60.
  EXPECT_EQ(grey[0], 60);
  // The second pixel of the second row, which would differ if the reader mixed up rows or the row
  // length.
  EXPECT_EQ(grey[321], (frame[4 * 321] + frame[4 * 321 + 1] + frame[4 * 321 + 2]) / 3);
  EXPECT_EQ(imgsize.w, 320);
  EXPECT_EQ(imgsize.h, 200);
}

TEST_F(BmpTest, SaveFrameOfAnotherDepthWritesNothing) {
  make_frame(4, 4, 16);
  // The result is the 16 set as the depth, not 0, and no file is created.
  EXPECT_EQ(bmp_saveframe(at("n.bmp").c_str()), 16);
  EXPECT_FALSE(dos_exists(at("n.bmp").c_str()));
}

// The library's own files of widths that are not a multiple of 4 have no row
// padding, and read back as written.
TEST_F(BmpTest, GreyCornerOfOddWidthReadsBack) {
  bytes pic(64000);
  // Column plus row, cut to a byte, so that a shifted row or column changes the values.
  for (size_t i = 0; i < pic.size(); i++) pic[i] = uint8_t(i % 320 + i / 320);
  ASSERT_EQ(bmp_savegrey(at("g.bmp").c_str(), pic.data(), 7, 5), 0);
  bytes f = load_bytes(at("g.bmp"));
  // 7 * 5 = 35 bytes: rows of 7 stored end to end, where the BMP standard would pad each to 8.
  ASSERT_EQ(f.size(), 1078u + 35);
  // Palette entries 0 and 1: grey i is written as i, i, i, 0.
  EXPECT_EQ(bytes(f.begin() + 54, f.begin() + 62), bytes({0, 0, 0, 0, 1, 1, 1, 0}));
  bytes back(35);
  ASSERT_EQ(bmp_load(at("g.bmp").c_str(), back.data(), back.size()), 0);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) EXPECT_EQ(back[y * 7 + x], pic[(195 + y) * 320 + x]);
  // One column more than the picture's 320 is refused before a file is created.
  EXPECT_EQ(bmp_savegrey(at("h.bmp").c_str(), pic.data(), 321, 5), 2);
  EXPECT_FALSE(dos_exists(at("h.bmp").c_str()));
}

TEST_F(BmpTest, Save24RawWritesPixelsMatchingItsHeader) {
  // 320 x 200 pixels of 4 bytes, so a row takes 1280 bytes.
  bytes data(256000);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 3 + i / 1280);
  ASSERT_EQ(bmp_save24raw(at("r.bmp").c_str(), data.data(), 4, 2), 0);
  bytes f = load_bytes(at("r.bmp"));
  ASSERT_EQ(f.size(), 54u + 24);
  EXPECT_EQ(f[18], 4);
  EXPECT_EQ(f[22], 2);
  for (int i = 0; i < 2; i++)
    for (int c = 0; c < 4; c++)
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(f[54 + i * 12 + c * 3 + k], data[(199 - i) * 1280 + 4 * c + k]);
}

TEST_F(BmpTest, ResultsOfTheReader) {
  // Pixel offset 118 is 54 header bytes plus a 16-colour palette of 64.
  bytes h4 = bmp_header(4, 4, 4, 118);
  h4.resize(200, 0x11);
  bytes ba = bmp_header(4, 4, 8, 1078);
  ba[1] = 'A';
  save_bytes(at("four.bmp"), h4);
  save_bytes(at("ba.bmp"), ba);
  // The 4-bit file gives 1, like a 24-bit one, but writes no pixels: the result alone does not
  // show that the buffer was filled.
  struct { const char* name; int rc; } cases[] = {{"none.bmp", 2}, {"ba.bmp", 3}, {"four.bmp", 1}};
  for (auto& c : cases) {
    bytes out(64, 0xAA);
    EXPECT_EQ(bmp_load(at(c.name).c_str(), out.data(), out.size()), c.rc) << c.name;
    EXPECT_EQ(out, bytes(64, 0xAA)) << c.name;
  }
  EXPECT_EQ(bmp_width(at("none.bmp").c_str()), 0u);
}

// Layouts outside what the reader takes give 4 and leave buffer and sizes alone.
TEST_F(BmpTest, RefusedLayouts) {
  // A good 4 x 2 file with its 8 pixel bytes, so that each case fails for its one changed field or
  // its room.
  auto base = [] { bytes b = bmp_header(4, 2, 8, 1078); b.resize(1078 + 8, 5); return b; };
  // width is the number of bytes to overwrite at field, 0 for none. The wide case gets a buffer of
  // 1 << 20 bytes, more than 70000 * 2, so it is the width that is refused and not the room; the
  // buffer case has 7 bytes for 8 pixels.
  struct { const char* what; int field; uint32_t value; int width; size_t room; } cases[] = {
      {"top-down", 22, uint32_t(-2), 4, 64},
      {"planes", 26, 2, 2, 64},
      {"rle8", 30, 1, 4, 64},
      {"core header", 14, 12, 4, 64},
      {"wide", 18, 70000, 4, 1 << 20},
      {"buffer", 0, 0, 0, 7},
  };
  for (auto& c : cases) {
    bytes f = base();
    if (c.width == 4) put32(f, size_t(c.field), c.value);
    if (c.width == 2) put16(f, size_t(c.field), c.value);
    bytes out(c.room, 0xAA);
    imgsize = {9, 9, 9, 9};
    EXPECT_EQ(bmp_decode_mem(f.data(), f.size(), out.data(), out.size()), 4) << c.what;
    EXPECT_EQ(out, bytes(c.room, 0xAA)) << c.what;
    EXPECT_EQ(imgsize.w, 9) << c.what;
  }
  bytes shorthdr = base();
  // Cut inside the 54 header bytes.
  shorthdr.resize(40);
  bytes out(8);
  EXPECT_EQ(bmp_decode_mem(shorthdr.data(), shorthdr.size(), out.data(), out.size()), 4);
}

// What the reader reports of a file: its depth, size and the pixel bytes it held.
TEST_F(BmpTest, ReaderReportsDepthAndStoredBytes) {
  // Builds a header, zeros up to the pixel offset, and then the given number of data bytes, which
  // may be fewer or more than the picture needs.
  auto file = [](int32_t w, int32_t h, int bpp, uint32_t offset, size_t data) {
    bytes b = bmp_header(w, h, bpp, offset);
    b.resize(offset > 54 ? offset : 54, 0);
    b.resize(b.size() + data, 0x40);
    return b;
  };
  // stored counts pixel bytes without padding: a 3 x 2 picture of 24 bits has rows of 9 padded to
  // 12, so 24 bytes in the file count as 18. It is -1 when the pixel offset lies past the end of
  // the file.
  struct rcase {
    const char* name;
    bytes f;
    int rc, depth;
    int32_t w, h;
    int64_t stored;
  } cases[] = {
      {"8-bit whole", file(4, 3, 8, 1078, 12), 0, 8, 4, 3, 12},
      {"8-bit short", file(4, 3, 8, 1078, 5), 0, 8, 4, 3, 5},
      {"24-bit padded rows", file(3, 2, 24, 54, 24), 1, 24, 3, 2, 18},
      {"24-bit short", file(4, 2, 24, 54, 7), 1, 24, 4, 2, 7},
      {"ends before its data", file(4, 3, 8, 1078, 0), 0, 8, 4, 3, 0},
      {"offset past the end", bmp_header(4, 3, 8, 5000), 0, 8, 4, 3, -1},
      {"other depth", file(4, 3, 4, 54, 12), 1, 4, 4, 3, 0},
      {"too large", file(400, 300, 8, 1078, 0), 4, 8, 400, 300, 0},
      {"short header", bytes{'B', 'M', 0, 0}, 4, 0, 0, 0, 0},
  };
  for (const rcase& c : cases) {
    SCOPED_TRACE(c.name);
    bytes px(64 * 64, 0);
    ASSERT_TRUE(save_bytes(at("r.bmp"), c.f));
    ASSERT_EQ(bmp_load(at("r.bmp").c_str(), px.data(), px.size()), c.rc);
    // Filled in even for a refused file if its header could be read: the 400 x 300 picture does
    // not fit 4096 bytes, yet its size is reported.
    EXPECT_EQ(bmpstate.depth, c.depth);
    EXPECT_EQ(bmpstate.w, c.w);
    EXPECT_EQ(bmpstate.h, c.h);
    EXPECT_EQ(bmpstate.stored, c.stored);
  }
  // The missing file is found out before the null buffer matters, and the values of the file
  // before it are cleared.
  EXPECT_EQ(bmp_load(at("missing.bmp").c_str(), nullptr, 0), 2);
  EXPECT_EQ(bmpstate.depth, 0);
  EXPECT_EQ(bmpstate.stored, 0);
}

TEST_F(BmpTest, ShortFileReadsTheEndValueAsPixels) {
  bytes f8 = bmp_header(4, 2, 8, 1078);
  f8.resize(1078 + 3, 0);
  f8[1078] = 1;
  f8[1079] = 2;
  f8[1080] = 3;
  bytes out(8, 0xAA);
  EXPECT_EQ(bmp_decode_mem(f8.data(), f8.size(), out.data(), out.size()), 0);
  // The three bytes present fill the bottom row from the left; the end value -1, stored as 0xFF,
  // stands for the rest.
  EXPECT_EQ(out, bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 0xFF}));
  bytes f24 = bmp_header(1, 1, 24, 54);
  f24.push_back(10);
  f24.push_back(20);
  EXPECT_EQ(bmp_decode_mem(f24.data(), f24.size(), out.data(), 1), 1);
  // The missing third component counts as -1 in the sum, not as 255: 29 / 3 = 9.
  EXPECT_EQ(out[0], (10 + 20 - 1) / 3);
}

// The viewer shows the library's own files in mode 0x13: an 8-bit file with its own
// palette, a 24-bit file as grey means in the grey palette; other files show nothing.
TEST_F(BmpTest, ViewShowsTheLibrarysOwnFiles) {
  make_frame(320, 200, 8);
  for (int i = 0; i < 256; i++) gl_setpal(i, i & 63, (i >> 1) & 63, 63 - (i & 63));
  ASSERT_EQ(bmp_saveframe8(at("v8.bmp").c_str(), frame.data()), 0);
  bytes px8 = frame;
  // Replaces the palette that was saved, so the entries checked below must have come from the
  // file.
  gl_setpal_grey();
  int before = qobstdio.handles;
  EXPECT_EQ(bmp_view(at("v8.bmp").c_str()), 0);
  EXPECT_EQ(qobstdio.handles, before + 1);  // tracked in both builds
  EXPECT_EQ(glvideo.mode, 0x13);
  EXPECT_EQ(pc_mem_read(kPcVideoWindow, 64000), px8);
  // The file's bytes are scaled back to 6 bits, which undoes the writer's shift exactly.
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(glpalshadow.ent[i][0], i & 63) << i;
    EXPECT_EQ(glpalshadow.ent[i][1], (i >> 1) & 63) << i;
    EXPECT_EQ(glpalshadow.ent[i][2], 63 - (i & 63)) << i;
  }

  make_frame(320, 200, 32);
  ASSERT_EQ(bmp_saveframe(at("v24.bmp").c_str()), 0);
  bytes grey(64000);
  for (size_t i = 0; i < grey.size(); i++)
    grey[i] = uint8_t((frame[4 * i] + frame[4 * i + 1] + frame[4 * i + 2]) / 3);
  gl_setpal(7, 1, 2, 3);
  EXPECT_EQ(bmp_view(at("v24.bmp").c_str()), 0);
  EXPECT_EQ(pc_mem_read(kPcVideoWindow, 64000), grey);
  EXPECT_EQ(glpalshadow.ent[7][0], 7 >> 2);
  // The first file left blue 55 in entry 200; the grey palette puts 200 >> 2 = 50 there.
  EXPECT_EQ(glpalshadow.ent[200][2], 200 >> 2);

  ASSERT_TRUE(save_bytes(at("foreign.bmp"), load_bytes(fixture("bmp_nb_rose8.bmp"))));
  // The reader accepts this file, as the tool test shows, but the viewer does not: the mode is set
  // and the screen stays empty.
  EXPECT_EQ(bmp_view(at("foreign.bmp").c_str()), 2);
  EXPECT_EQ(pc_mem_read(kPcVideoWindow, 64000), bytes(64000, 0));  // as the mode set it
  EXPECT_EQ(bmp_view(at("missing.bmp").c_str()), 1);
}

TEST_F(BmpTest, ConverterBuildTakesTrackedHandles) {
  make_frame(4, 4, 8);
  qobsys.build = kBuildConverter;
  int before = qobstdio.handles;
  bmp_saveframe8(at("c.bmp").c_str(), frame.data());
  bytes out(16);
  bmp_load(at("c.bmp").c_str(), out.data(), out.size());
  bmp_width(at("c.bmp").c_str());
  // Saving, loading and asking the width take one tracked handle each, and files is 0 once all
  // three are done.
  EXPECT_EQ(qobstdio.handles, before + 3);
  EXPECT_EQ(qobstdio.files, 0);
}

}  // namespace
