// volp program runs: byte-exact VOLP files, the probe and report lines, and bad input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pcxfiles.h"
#include "progrun.h"
#include "volpmodel.h"

namespace {

struct VolpProgTest : ::testing::Test {
  std::string cwd, root;

  void SetUp() override {
    cwd = tmpdir_make();
    root = tmpdir_make();
  }
  void TearDown() override {
    tmpdir_remove(cwd);
    tmpdir_remove(root);
  }
  void put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(cwd + "/" + name).parent_path());
    ASSERT_TRUE(file_write(cwd + "/" + name, bytes)) << name;
  }
  progresult run(const std::vector<std::string>& args) {
    return prog_run(VOLP_PROGRAM, args, cwd, root);
  }
  std::string out(const std::string& name) {
    std::string s;
    EXPECT_TRUE(file_read(cwd + "/" + name, s)) << name << " was not written";
    return s;
  }
  bool exists(const std::string& name) { return std::filesystem::exists(cwd + "/" + name); }
};

// Reads the file back and checks every frame covers exactly 4000 bytes.
std::vector<vbytes> frames_of(const std::string& file) {
  std::vector<vbytes> frames;
  std::string why;
  EXPECT_TRUE(stream_read(file, &frames, &why)) << why;
  return frames;
}

std::string hex_of(const std::string& s) {
  std::string h;
  char b[4];
  for (unsigned char c : s) {
    snprintf(b, sizeof b, "%02x ", c);
    h += b;
  }
  return h;
}

greypic gradient(int w, int h, int phase) {
  greypic p;
  p.w = w;
  p.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.px.push_back((uint8_t)((x * 255 / (w - 1) + y + phase) & 0xFF));
  return p;
}

// A flat picture with a bright block that moves with the phase.
greypic shapes(int phase) {
  greypic p = grey_flat(320, 200, 40);
  for (int y = 50; y < 120; ++y)
    for (int x = 20 + phase * 16; x < 90 + phase * 16; ++x) p.px[(size_t)y * 320 + x] = 230;
  for (int y = 150; y < 190; ++y)
    for (int x = 0; x < 320; ++x) p.px[(size_t)y * 320 + x] = (uint8_t)(x * 3 % 256);
  return p;
}

const vbytes kBlack(64000, 0);

vbytes model_of(const greypic& p, bool dither) {
  return model_frame(model_canvas(p, 0, 0, 320, 200, kBlack), dither);
}

TEST_F(VolpProgTest, BlackFrameGivesHandDerivedFile) {
  put("pic0.pcx", pcx_make(grey_flat(320, 200, 0)));
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string expect = {0x00, 0x40, 0x00, 0x53};
  for (int i = 0; i < 15; ++i) expect += "\x54\xFA";
  expect += std::string("\x54\xF9\x00", 3) + "SS";
  EXPECT_EQ(hex_of(out("out.anm")), hex_of(expect));
  EXPECT_NE(r.out.find("VOLP ** Creating animation file from PCX/BMP file(s) ** Options: "
                       "MAXI = 0, DITHER = 1."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("pic0.pcx [check]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pic0.pcx [add]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pic1.pcx [add]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("** Result **\nFile: out, size=39 bytes, 0 kb, 0 blocks.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(VolpProgTest, WhiteThenBlackFramesGiveHandDerivedCodes) {
  put("pic0.pcx", pcx_make(grey_flat(320, 200, 255)));
  put("pic1.pcx", pcx_make(grey_flat(320, 200, 255)));
  put("pic2.pcx", pcx_make(grey_flat(320, 200, 0)));
  progresult r = run({"pic", "out.anm", "#d0"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string white = "S", same = "S", black = "S";
  for (int i = 0; i < 15; ++i) white += "\x56\xFF\xFF";
  white += "\x56\xAD\xFF\xFF\xFF";
  for (int i = 0; i < 15; ++i) same += "\x54\xFA";
  same += std::string("\x54\xF9\xFF");
  for (int i = 0; i < 15; ++i) black += std::string("\x56\xFF\x00", 3);
  black += std::string("\x56\xAD\x00\x00\x00", 5);
  EXPECT_EQ(hex_of(out("out.anm")), hex_of(std::string("\x00\x40\x00", 3) + white + same + black +
                                           "SS"));
  EXPECT_NE(r.out.find("File: out, size=" + std::to_string(3 + 51 + 34 + 51 + 2) +
                       " bytes, 0 kb, 0 blocks."),
            std::string::npos)
      << r.out;
}

// Series checked against the model, file by file.
TEST_F(VolpProgTest, SeriesMatchModel) {
  struct seriescase {
    const char* what;
    std::vector<std::string> opts;
    int force;
    bool dither;
    uint8_t fill;
    bool bmp8, bmp24;
  };
  const seriescase cases[] = {
      {"gradient, dithered", {}, 0, true, 0, false, false},
      {"gradient, no dither", {"#d0"}, 0, false, 0, false, false},
      {"forced runs", {"#f3", "#d0"}, 3, false, 0, false, false},
      {"fill byte", {"#g1f"}, 0, true, 0x1F, false, false},
      {"8-bit BMP series", {}, 0, true, 0, true, false},
      {"24-bit BMP series", {"#d0"}, 0, false, 0, false, true},
  };
  for (const seriescase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(cwd);
    std::filesystem::create_directories(cwd);
    std::vector<vbytes> frames;
    for (int i = 0; i < 4; ++i) {
      greypic p = i % 2 ? shapes(i) : gradient(320, 200, i * 9);
      std::string name = "frames/pic" + std::to_string(i);
      if (c.bmp8)
        put(name + ".bmp", bmp8_make(p));
      else if (c.bmp24)
        put(name + ".bmp", bmp24_make(p));
      else
        put(name + ".pcx", pcx_make(p));
      frames.push_back(model_of(p, c.dither));
    }
    std::vector<std::string> args = {"frames/pic", "anim.vol"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    progresult r = run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string file = out("anim.vol");
    EXPECT_EQ(file, model_file(frames, c.force, c.fill));
    std::vector<vbytes> back = frames_of(file);
    EXPECT_EQ(back.size(), 4u);
    if (c.force == 0) {
      EXPECT_EQ(back, frames);
    }
    if (c.bmp8 || c.bmp24) {
      EXPECT_NE(r.out.find("frames/pic0.pcx [check]\nframes/pic0.bmp [check]\n"),
                std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("frames/pic3.bmp [add]"), std::string::npos) << r.out;
    }
  }
}

TEST_F(VolpProgTest, BeginNumberAndNameStyle) {
  for (int i = 4; i < 8; ++i) {
    char name[32];
    snprintf(name, sizeof name, "pic%04d.pcx", i);
    put(name, pcx_make(shapes(i - 4)));
  }
  progresult r = run({"pic", "out.anm", "#n1", "#b5"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("pic0005.pcx [check]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pic0004.pcx [add]"), std::string::npos) << r.out;
  std::vector<vbytes> expect = {model_of(shapes(1), true), model_of(shapes(2), true),
                                model_of(shapes(3), true)};
  EXPECT_EQ(out("out.anm"), model_file(expect, 0, 0));
}

TEST_F(VolpProgTest, PictureOptions) {
  // Two colours, maximise and zoom, each against the model's canvas.
  greypic dim = gradient(320, 200, 0);
  for (uint8_t& b : dim.px) b = (uint8_t)(b / 4);
  put("pic0.pcx", pcx_make(dim));
  put("pic1.pcx", pcx_make(dim));
  struct optcase {
    std::vector<std::string> opts;
    int zoom;
    bool twocols, maxi;
  };
  const optcase cases[] = {{{"#2cols"}, 0, true, false},
                           {{"#m1"}, 0, false, true},
                           {{"#z20"}, 20, false, false},
                           {{"#2COLS"}, 0, false, false}};
  for (const optcase& c : cases) {
    std::vector<std::string> args = {"pic", "out.anm"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    progresult r = run(args);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<vbytes> expect;
    int x1 = 0, y1 = 0, x2 = 320, y2 = 200;
    for (int i = 0; i < 2; ++i) {
      vbytes canvas = model_canvas(dim, x1, y1, x2, y2, kBlack);
      if (c.twocols)
        for (uint8_t& b : canvas) b = b ? 255 : 0;
      if (c.maxi) {
        int mx = 1;
        for (uint8_t b : canvas) mx = b > mx ? b : mx;
        float f = 255.0f / (float)mx;
        for (uint8_t& b : canvas) b = (uint8_t)(int)((float)b * f);
      }
      x1 += c.zoom, y1 += c.zoom, x2 -= c.zoom, y2 -= c.zoom;
      expect.push_back(model_frame(canvas, true));
    }
    EXPECT_EQ(out("out.anm"), model_file(expect, 0, 0)) << c.opts[0];
  }
}

TEST_F(VolpProgTest, RectangleAndFillOptions) {
  greypic p = gradient(320, 200, 0);
  put("pic0.pcx", pcx_make(p));
  struct rectcase {
    std::vector<std::string> opts;
    int x1, y1, x2, y2;
    uint8_t fill;
  };
  const rectcase cases[] = {
      {{"#tx200"}, 40, 0, 360, 200, 0},          // the centre, not the width
      {{"#x200"}, 60, 0, 260, 200, 0},
      {{"#ty50", "#y101"}, 0, 0, 320, 100, 0},   // 101 halves to 50
      {{"#x100", "#x200"}, 60, 0, 260, 200, 0},  // the last value holds
      {{"#gff"}, 0, 0, 320, 200, 0xFF},
      {{"#g"}, 0, 0, 320, 200, 0},
      {{"out.anm", "#x100"}, 110, 0, 210, 200, 0},  // plain arguments are not options
  };
  for (const rectcase& c : cases) {
    std::vector<std::string> args = {"pic", "out.anm"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    progresult r = run(args);
    ASSERT_EQ(r.status, 0) << r.out;
    vbytes canvas = model_canvas(p, c.x1, c.y1, c.x2, c.y2, kBlack);
    EXPECT_EQ(out("out.anm"), model_file({model_frame(canvas, true)}, 0, c.fill)) << c.opts[0];
  }
}

TEST_F(VolpProgTest, BackgroundPicture) {
  greypic bg = shapes(3);
  put("bg.pcx", pcx_make(bg));
  put("pic0.pcx", pcx_make(gradient(320, 200, 5)));
  progresult r = run({"pic", "out.anm", "#pbg.pcx", "#x160", "#y100"});
  EXPECT_EQ(r.status, 0) << r.out;
  vbytes canvas = model_canvas(gradient(320, 200, 5), 80, 50, 240, 150, bg.px);
  EXPECT_EQ(out("out.anm"), model_file({model_frame(canvas, true)}, 0, 0));

  // A background that cannot be read leaves black around the picture, with the message.
  r = run({"pic", "out.anm", "#pnone.pcx", "#x160", "#y100"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("File not available.\n"), std::string::npos) << r.out;
  canvas = model_canvas(gradient(320, 200, 5), 80, 50, 240, 150, kBlack);
  EXPECT_EQ(out("out.anm"), model_file({model_frame(canvas, true)}, 0, 0));

  // Larger than the 76,800-byte buffer: refused with a message, never decoded.
  put("huge.pcx", pcx_make(grey_flat(400, 200, 200)));
  r = run({"pic", "out.anm", "#phuge.pcx", "#x160", "#y100"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Background picture larger than 76800 pixels"), std::string::npos)
      << r.out;
  EXPECT_EQ(out("out.anm"), model_file({model_frame(canvas, true)}, 0, 0));

  // Given twice, the second is decoded over the first; one that fails keeps the first.
  greypic small = grey_flat(320, 100, 250);
  put("small.pcx", pcx_make(small));
  vbytes both = bg.px;
  std::copy(small.px.begin(), small.px.end(), both.begin());
  for (const char* second : {"#psmall.pcx", "#pnone.pcx"}) {
    r = run({"pic", "out.anm", "#pbg.pcx", second, "#x160", "#y100"});
    EXPECT_EQ(r.status, 0) << r.out;
    canvas = model_canvas(gradient(320, 200, 5), 80, 50, 240, 150,
                          std::string(second) == "#psmall.pcx" ? both : bg.px);
    EXPECT_EQ(out("out.anm"), model_file({model_frame(canvas, true)}, 0, 0)) << second;
  }
}

TEST_F(VolpProgTest, SmoothingChangesTheFrames) {
  put("pic0.pcx", pcx_make(shapes(0)));
  put("pic1.pcx", pcx_make(shapes(1)));
  progresult r = run({"pic", "out.anm", "#s2"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<vbytes> frames = frames_of(out("out.anm"));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NE(frames[0], model_of(shapes(0), true)) << "two passes soften the block's edges";
}

TEST_F(VolpProgTest, NoMatchingFile) {
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("pic0.pcx [check]\npic0.bmp [check]\nCouldn't find any matching file.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("File: out, size=0 bytes, 0 kb, 0 blocks.\n"), std::string::npos) << r.out;
  EXPECT_FALSE(exists("out.anm"));
}

// Bad frames inside a series: a message each, and every frame that was read is in the file.
TEST_F(VolpProgTest, BadFramesInASeries) {
  put("pic0.pcx", pcx_make(shapes(0)));
  put("pic1.pcx", "");  // empty: cannot be decoded
  std::string cut = pcx_make(shapes(2));
  put("pic2.pcx", cut.substr(0, 128 + 400));  // truncated: the rest stays black
  std::string big = pcx_make(grey_flat(16, 16, 9));
  big[8] = (char)0xCF, big[9] = 0x07, big[10] = (char)0xFF, big[11] = 0x03;  // 2000 x 1024
  put("pic3.pcx", big);
  put("pic4.pcx", pcx_make(gradient(160, 100, 3)));  // another size: fitted
  put("pic5.pcx", "not a picture at all");
  put("pic6.pcx", pcx_make(shapes(1)));
  put("pic8.pcx", pcx_make(shapes(3)));  // after the gap: not part of the series
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("pic1.pcx [add]\nCannot decode the picture: the file is empty.\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("pic3.pcx [add]\nPicture larger than 1048576 pixels, frame skipped.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("pic2.pcx [add]\nPicture data ends early.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pic5.pcx [add]\nUnknown image format.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pic0.pcx [add]\nPicture data ends early."), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("volp: pic7.pcx is missing: the series ends before it.\n"), std::string::npos)
      << r.err;

  // The truncated frame: its first pixel codes decoded, then black.
  greypic part = shapes(2);
  std::string data = cut.substr(128, 400);
  greypic shown = grey_flat(320, 200, 0);
  std::string decoded = pcx_decode(data, shown.px.size());
  std::copy(decoded.begin(), decoded.end(), shown.px.begin());
  std::vector<vbytes> expect = {model_of(shapes(0), true), model_of(shown, true),
                                model_of(gradient(160, 100, 3), true), model_of(shapes(1), true)};
  std::string file = out("out.anm");
  EXPECT_EQ(frames_of(file).size(), 4u);
  EXPECT_EQ(file, model_file(expect, 0, 0));
}

TEST_F(VolpProgTest, BadFramesInABmpSeries) {
  put("pic0.bmp", bmp8_make(shapes(0)));
  std::string four = bmp8_make(shapes(1));
  four[28] = 4;  // a depth the reader does not take
  put("pic1.bmp", four);
  std::string ba = bmp8_make(shapes(1));
  ba[1] = 'A';
  put("pic2.bmp", ba);
  std::string big = bmp24_make(grey_flat(4, 4, 1));
  big[18] = (char)0xD0, big[19] = 0x07, big[22] = (char)0xE8, big[23] = 0x03;  // 2000 x 1000
  put("pic3.bmp", big);
  std::string cut = bmp8_make(shapes(2));
  put("pic4.bmp", cut.substr(0, 1078 + 32000));
  put("pic5.bmp", bmp24_make(shapes(3)));
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("pic1.bmp [add]\nUnknown image format.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pic2.bmp [add]\nUnknown image format.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pic3.bmp [add]\nPicture larger than 1048576 pixels, frame skipped.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("pic4.bmp [add]\nPicture data ends early.\n"), std::string::npos) << r.out;
  std::vector<vbytes> frames = frames_of(out("out.anm"));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], model_of(shapes(0), true));
  // The cut frame's bottom half (its file rows come first) is as in the picture: cell
  // rows 13 to 24, canvas rows 104 to 199.
  vbytes whole = model_of(shapes(2), true);
  EXPECT_EQ(vbytes(frames[1].begin() + 13 * 160, frames[1].end()),
            vbytes(whole.begin() + 13 * 160, whole.end()));
  EXPECT_EQ(frames[2], model_of(shapes(3), true));
}

// Layouts the BMP reader takes whole are whole frames: 8-bit pixels that start
// before the full palette's end (a 16-entry palette, none at all), as the data
// offset says, and a 24-bit file whose depth byte is followed by a stray byte.
TEST_F(VolpProgTest, BmpLayoutsTheReaderTakesAreWhole) {
  auto le32 = [](std::string& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[(size_t)at + i] = (char)(v >> (8 * i));
  };
  auto palette = [&](int entries, const greypic& p) {
    std::string full = bmp8_make(p);
    std::string b = full.substr(0, 54) + full.substr(54, (size_t)entries * 4) + full.substr(1078);
    le32(b, 2, (uint32_t)b.size());
    le32(b, 10, 54 + (uint32_t)entries * 4);
    le32(b, 46, (uint32_t)entries);
    return b;
  };
  struct layoutcase {
    const char* what;
    std::string bytes;
    int phase;
  };
  std::string stray = bmp24_make(shapes(2));
  stray[29] = 1;  // the depth is the byte at offset 28
  const layoutcase cases[] = {
      {"16-entry palette", palette(16, shapes(0)), 0},
      {"no palette", palette(0, shapes(1)), 1},
      {"24-bit, stray byte behind the depth", stray, 2},
  };
  for (const layoutcase& c : cases) {
    put("pic0.bmp", c.bytes);
    progresult r = run({"pic", "out.anm"});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("Picture data ends early."), std::string::npos) << c.what << r.out;
    EXPECT_EQ(out("out.anm"), model_file({model_of(shapes(c.phase), true)}, 0, 0)) << c.what;
  }
}

TEST_F(VolpProgTest, BadCommandLines) {
  put("pic0.pcx", pcx_make(shapes(0)));
  struct badcase {
    std::vector<std::string> args;
    int status;
    const char* message;
    bool output;
  };
  std::string longname(300, 'x');
  const badcase cases[] = {
      {{"pic", "out.anm", "#n5"}, 3, "Name style 5 is not known: use 0 to 4.\n", false},
      {{"pic", "out.anm", "#x"}, 0, "Option #x has no value, ignored.\n", true},
      {{"pic", "out.anm", "#p"}, 0, "Option #p has no value, ignored.\n", true},
      {{"pic", "out.anm", "#p" + longname}, 3, "Background picture name longer than 255", false},
      {{longname, "out.anm"}, 3, "Frame file name longer than 255 characters.\n", false},
      {{"pic", longname + ".anm"}, 3, "Output file name longer than 255 characters.\n", false},
      {{"pic", "nofolder/out.anm"}, 1, "Cannot create output file nofolder/out.anm.\n", false},
      {{"pic", "out.anm", "#x4294967295"}, 3, "Target rectangle out of range.\n", false},
      {{"pic", "/dev/full"}, 1, "Cannot write output file /dev/full.\n", false},
  };
  for (const badcase& c : cases) {
    std::filesystem::remove(cwd + "/out.anm");
    progresult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(exists("out.anm"), c.output) << c.args.back();
    if (c.output) {
      EXPECT_EQ(out("out.anm"), model_file({model_of(shapes(0), true)}, 0, 0));
    }
  }
}

// Names as a DOS user types them: backslashes, other letter case, a drive letter.
TEST_F(VolpProgTest, DosStyleNames) {
  std::filesystem::create_directories(root + "/c/FRAMES");
  ASSERT_TRUE(file_write(root + "/c/FRAMES/PIC0.PCX", pcx_make(shapes(0))));
  ASSERT_TRUE(file_write(root + "/c/FRAMES/PIC1.PCX", pcx_make(shapes(1))));
  // Frames a DOS program saved in capitals are found in any folder; the
  // output keeps the name given.
  put("Frames/PIC0.PCX", pcx_make(shapes(0)));
  put("Frames/PIC1.PCX", pcx_make(shapes(1)));
  EXPECT_EQ(run({"frames/pic", "Out.anm"}).status, 0);
  EXPECT_EQ(out("Out.anm"), model_file({model_of(shapes(0), true), model_of(shapes(1), true)}, 0, 0));
  std::filesystem::create_directories(root + "/c/anim");
  progresult r = run({"c:\\frames\\pic", "C:\\ANIM\\OUT.ANM"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("c:\\frames\\pic1.pcx [add]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("File: C:\\ANIM\\OUT, size="), std::string::npos) << r.out;
  std::string file;
  ASSERT_TRUE(file_read(root + "/c/anim/OUT.ANM", file));
  EXPECT_EQ(file, model_file({model_of(shapes(0), true), model_of(shapes(1), true)}, 0, 0));
}

// Fewer than two arguments: the library shows volp's usage banner from its application information.
TEST_F(VolpProgTest, UsageBanner) {
  put("pic0.pcx", pcx_make(shapes(0)));
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"pic"}}) {
    progresult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("VOLP - Make Animation version 1.0000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Usage: volp [source] [output] [#xWIDTH] [#yHEIGHT] [#nSOURCE FILENAME "
                         "STYLE] [#bBEGINFRAME] [#fFORCESIZE] [#dDITHER] [#mMAXIMIZE] "
                         "[#gBACKGROUND FILLBYTE] [#sSMOOTHING VALUE] [#pBACKGROUND "
                         "PICTURE.PCX]\nArguments required = 3\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("but exactly either one. \n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[check]"), std::string::npos) << "volp_main is not called";
  }
}

// The bundled sample, made with ImageMagick and netpbm: twelve frames, each 4000 bytes.
TEST_F(VolpProgTest, BundledSample) {
  std::string sample = VOLP_SAMPLES;
  progresult r = run({sample + "/pic", "sample.anm"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string file = out("sample.anm");
  EXPECT_EQ(frames_of(file).size(), 12u);
  EXPECT_NE(r.out.find(sample + "/pic11.pcx [add]"), std::string::npos) << r.out;
}

}  // namespace

namespace {

int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

// A frame costs an open, a fstat, one read and a close, nothing more; the
// output is told apart from the frames once, not at every frame; the
// configuration is read once. Counted with
// strace where it is installed.
TEST_F(VolpProgTest, FramesAreReadWithFourCalls) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  for (int i = 0; i < 6; i++) put("f/pic" + std::to_string(i) + ".pcx", pcx_make(shapes(i % 4)));
  // The leak checker of a sanitizer build cannot run under a tracer.
  const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
  progresult r = prog_run(strace, {"-o", cwd + "/calls.txt", VOLP_PROGRAM, "f/pic", "out.anm"}, cwd, root,
                          nullptr, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string log = out("calls.txt");
  std::vector<std::string> lines;
  for (size_t at = 0, nl; at < log.size(); at = nl + 1) {
    nl = log.find('\n', at);
    if (nl == std::string::npos) nl = log.size();
    lines.push_back(log.substr(at, nl - at));
  }
  for (int i = 1; i < 6; i++) {
    std::string name = "f/pic" + std::to_string(i) + ".pcx";
    EXPECT_EQ(count_of(log, "\"" + name + "\""), 1) << name << " named once, by its open\n" << log;
    size_t k = 0;
    while (k < lines.size() && lines[k].find("\"" + name + "\"") == std::string::npos) k++;
    ASSERT_LT(k + 3, lines.size()) << name;
    size_t eq = lines[k].rfind("= ");
    ASSERT_NE(eq, std::string::npos) << lines[k];
    std::string fd = lines[k].substr(eq + 2);
    EXPECT_EQ(lines[k].rfind("openat(", 0), 0u) << lines[k];
    EXPECT_TRUE(lines[k + 1].rfind("newfstatat(" + fd + ",", 0) == 0 || lines[k + 1].rfind("fstat(" + fd + ",", 0) == 0)
        << lines[k + 1];
    EXPECT_EQ(lines[k + 2].rfind("read(" + fd + ",", 0), 0u) << lines[k + 2];
    EXPECT_EQ(lines[k + 3].rfind("close(" + fd + ")", 0), 0u) << lines[k + 3];
  }
  // Two frames look at the output as often as six.
  for (int i = 0; i < 2; i++) put("g/pic" + std::to_string(i) + ".pcx", pcx_make(shapes(i)));
  std::remove((cwd + "/out.anm").c_str());
  r = prog_run(strace, {"-o", cwd + "/calls2.txt", VOLP_PROGRAM, "g/pic", "out.anm"}, cwd, root, nullptr, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::remove((cwd + "/out.anm").c_str());
  r = prog_run(strace, {"-o", cwd + "/calls.txt", VOLP_PROGRAM, "f/pic", "out.anm"}, cwd, root, nullptr, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count_of(out("calls.txt"), "\"out.anm\""), count_of(out("calls2.txt"), "\"out.anm\""));
  // The start reads the configuration it found once, the drive table included.
  EXPECT_EQ(count_of(out("calls.txt"), "/c/qobos.cfg\", O_RDONLY"), 1) << out("calls.txt");
}

// The help and pager commands end at the end of standard input and page as they should.
TEST_F(VolpProgTest, HelpAndPagerCommands) {
  std::string lines;
  for (int i = 1; i <= 30; i++) lines += "line " + std::to_string(i) + "\r\n";
  put("thirty.txt", lines);
  progresult r = run({"cat?", "thirty.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_of(r.out, "Press any key to continue"), 2) << r.out;

  r = run({"syshelp?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(count_of(r.out, "Press any key to continue"), 1) << r.out;
  std::string msb;
  ASSERT_TRUE(file_read(root + "/c/qobos.msb", msb));
  EXPECT_NE(msb.find("vorna/allcmds.txt"), std::string::npos) << msb;

  put("doc.txt", "a page\r\n");
  r = run({"page?", "doc.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Couldn't find"), std::string::npos) << r.out;
  r = run({"page?", "nosuch.txt"});
  EXPECT_NE(r.out.find("VIEWDOCPAGE: Couldn't find document anywhere(nosuch.txt)."), std::string::npos) << r.out;
  r = run({"cat?", "nosuch.txt"});
  EXPECT_NE(r.out.find("cat?: Couldn't open nosuch.txt."), std::string::npos) << r.out;
}

// The names in the run's folder that volp may have left behind (temporary files start with '.').
std::vector<std::string> dotfiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string n = e.path().filename();
    if (n[0] == '.') names.push_back(n);
  }
  return names;
}

// An end signal in the middle of a long run takes the emergency exit, whose
// shutdown removes the animation's temporary file: the older output and the
// frames stay exactly as they were, and nothing is left beside them.
TEST_F(VolpProgTest, EndSignalMidRunLeavesNoTemporaryFile) {
  std::string frame = pcx_make(shapes(0));
  for (int i = 0; i < 3000; i++) put("pic" + std::to_string(i) + ".pcx", frame);
  put("out.anm", "older animation");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int in = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(inotify_add_watch(in, cwd.c_str(), IN_CREATE), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      if (chdir(cwd.c_str()) != 0) _exit(127);
      setenv("QOBOS_ROOT", root.c_str(), 1);
      // A smoothing pass a frame makes the run last about a second, far longer
      // than the exit takes (up to a timer tick): the signal always meets it under way.
      execl(VOLP_PROGRAM, VOLP_PROGRAM, "pic", "out.anm", "#s1", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits for the temporary file of the animation: the run is under way.
    bool begun = false;
    alignas(inotify_event) char buf[4096];
    pollfd pf = {in, POLLIN, 0};
    while (!begun && poll(&pf, 1, 20000) == 1) {
      ssize_t n = read(in, buf, sizeof buf);
      for (char* q = buf; n > 0 && q < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(q);
        if (e->len && std::string(e->name).rfind(".out.anm.", 0) == 0) begun = true;
        q += sizeof(inotify_event) + e->len;
      }
    }
    close(in);
    kill(pid, sig);
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(begun) << "no temporary file was seen";
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + sig) << sig << " status " << st;
    EXPECT_EQ(out("out.anm"), "older animation") << sig;
    EXPECT_EQ(out("pic0.pcx"), frame) << sig;
    EXPECT_EQ(dotfiles(cwd), std::vector<std::string>{}) << sig;
  }
}

// The output is written whole and put in place at the end: a link there is
// replaced, never followed; an output that is a frame or the background is
// refused before anything is written; a refused or failed run leaves the old
// output as it was and no temporary file.
TEST_F(VolpProgTest, OutputNeverDestroysAnotherFile) {
  const std::string one = model_file({model_of(shapes(0), true), model_of(shapes(1), true)}, 0, 0);
  struct outcase {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
    const char* written;  // the file that holds the animation afterwards, "" none
  };
  const outcase cases[] = {
      {"link to another file", {"pic", "link.anm"}, 0, "** Result **", "link.anm"},
      {"a frame of the series", {"pic", "pic1.pcx"}, 3, "The output file pic1.pcx is frame pic1.pcx", ""},
      {"a frame under another name", {"pic", "./pic0.pcx"}, 3, "is frame pic0.pcx of the series", ""},
      {"the background", {"pic", "bg.pcx", "#pbg.pcx"}, 3, "Background picture bg.pcx is the output file", ""},
      {"a name that differs in case", {"pic", "result.anm"}, 0, "** Result **", "result.anm"},
      {"a frame in other letter case", {"pic", "PIC1.PCX"}, 3, "is frame pic1.pcx", ""},
      {"a read-only output", {"pic", "ro.anm"}, 1, "Cannot create output file ro.anm.", ""},
      {"a folder that takes no files", {"pic", "locked/out.anm"}, 1, "Cannot create output file locked/out.anm.", ""},
  };
  for (const outcase& c : cases) {
    tmpdir_remove(cwd);
    cwd = tmpdir_make();
    put("pic0.pcx", pcx_make(shapes(0)));
    put("pic1.pcx", pcx_make(shapes(1)));
    put("bg.pcx", pcx_make(shapes(2)));
    put("victim", "victim");
    put("Result.anm", "older animation");
    put("ro.anm", "read-only animation");
    put("locked/out.anm", "locked animation");
    std::filesystem::permissions(cwd + "/ro.anm", std::filesystem::perms::owner_read);
    std::filesystem::permissions(cwd + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::create_symlink(cwd + "/victim", cwd + "/link.anm");
    progresult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    if (c.written[0]) {
      EXPECT_EQ(out(c.written), one) << c.what;
    }
    // A refused or failed run reports no file's size: none holds its animation.
    if (c.status != 0) {
      EXPECT_NE(r.out.find("** Result **\nNo animation was written.\n"), std::string::npos) << c.what << r.out;
      EXPECT_EQ(r.out.find("size="), std::string::npos) << c.what << r.out;
    }
    EXPECT_EQ(out("victim"), "victim") << c.what;
    EXPECT_EQ(out("Result.anm"), "older animation") << c.what;
    EXPECT_EQ(out("ro.anm"), "read-only animation") << c.what;
    EXPECT_EQ(out("locked/out.anm"), "locked animation") << c.what;
    EXPECT_EQ(out("pic1.pcx"), pcx_make(shapes(1))) << c.what;
    EXPECT_EQ(out("bg.pcx"), pcx_make(shapes(2))) << c.what;
    EXPECT_EQ(dotfiles(cwd), std::vector<std::string>{}) << c.what;
    std::filesystem::permissions(cwd + "/locked", std::filesystem::perms::owner_all);
  }
}

// A gap in the numbering ends the series: the frames before it make a whole
// animation (status 0); the frames after it are noted on standard error.
TEST_F(VolpProgTest, GapEndsTheSeriesWithSuccess) {
  put("pic0.pcx", pcx_make(shapes(0)));
  put("pic1.pcx", pcx_make(shapes(1)));
  put("pic3.pcx", pcx_make(shapes(3)));
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "volp: pic2.pcx is missing: the series ends before it.\n");
  EXPECT_EQ(out("out.anm"), model_file({model_of(shapes(0), true), model_of(shapes(1), true)}, 0, 0));
}

// The report cuts the output's name at the first '.' of its last component only.
TEST_F(VolpProgTest, ReportNameKeepsTheFolders) {
  put("pic0.pcx", pcx_make(shapes(0)));
  std::filesystem::create_directories(cwd + "/dir.v2");
  for (const char* o : {"./out.anm", "dir.v2/out.anm", "dir.v2/noext"}) {
    progresult r = run({"pic", o});
    std::string want = std::string(o).substr(0, std::string(o).rfind(".anm"));
    EXPECT_NE(r.out.find("File: " + want + ", size="), std::string::npos) << o << "\n" << r.out;
  }
}

// A FIFO (or a folder) where a frame is expected is refused at once; an open
// of it would wait for a writer for ever (bounded here).
TEST_F(VolpProgTest, SpecialFilesAreNoFrames) {
  put("pic0.pcx", pcx_make(shapes(0)));
  ASSERT_EQ(mkfifo((cwd + "/pic1.pcx").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((cwd + "/fifo0.pcx").c_str(), 0644), 0);
  std::filesystem::create_directories(cwd + "/dir0.pcx");
  progresult r = prog_run("/usr/bin/timeout", {"20", VOLP_PROGRAM, "pic", "out.anm"}, cwd, root);
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("pic1.pcx is not a regular file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(out("out.anm"), model_file({model_of(shapes(0), true)}, 0, 0));
  for (const char* prefix : {"fifo", "dir"}) {
    r = prog_run("/usr/bin/timeout", {"20", VOLP_PROGRAM, prefix, "x.anm", "#pfifo0.pcx"}, cwd, root);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(std::string(prefix) + "0.pcx is not a regular file.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fifo0.pcx is not a regular file.\n"), std::string::npos) << r.out;  // the background
  }
}

// The README's commands for making input pictures, as written there.
std::vector<std::string> readme_picture_commands() {
  std::string readme;
  EXPECT_TRUE(file_read(std::string(VOLP_SAMPLES) + "/../../README.md", readme));
  size_t at = readme.find("### Making input pictures");
  size_t end = readme.find("\n#", at + 1);
  std::vector<std::string> cmds;
  if (at == std::string::npos) return cmds;
  std::string sec = readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
  for (size_t p = 0; p < sec.size();) {
    size_t nl = sec.find('\n', p);
    std::string line = sec.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
    if (line.rfind("    ", 0) == 0) cmds.push_back(line.substr(4));
    p = nl == std::string::npos ? sec.size() : nl + 1;
  }
  return cmds;
}

// Pictures made with the tools' defaults are named on standard error with what
// they hold; the README's commands make frames that need no word.
TEST_F(VolpProgTest, PicturesOfTheUsualTools) {
  auto sh = [&](const std::string& cmd) {
    progresult r = prog_run("/bin/bash", {"-c", cmd}, cwd, root);
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err;
  };
  sh("convert -size 320x200 gradient:black-white photo.png");
  std::vector<std::string> cmds = readme_picture_commands();
  ASSERT_FALSE(cmds.empty());
  for (const std::string& c : cmds) sh(c);
  progresult r = run({"pic", "out.anm"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("pic0.pcx [add]"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  std::filesystem::remove(cwd + "/pic0.pcx");
  r = run({"pic", "out2.anm"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("pic0.bmp [add]"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");

  sh("convert photo.png im0.pcx");
  sh("convert photo.png ppm:- | ppmtopcx -8bit > nb0.pcx 2>/dev/null");
  const std::string kSee = " (see \"Making input pictures\" in the README).\n";
  struct {
    const char* prefix;
    std::string warning;
  } cases[] = {{"im", "volp: im0.pcx: 3 planes; its palette indexes are read as grey levels" + kSee},
               {"nb", "volp: nb0.pcx: palette is not the grey ramp; its palette indexes are read as grey levels" + kSee}};
  for (const auto& c : cases) {
    r = run({c.prefix, "x.anm"});
    EXPECT_EQ(r.err, c.warning) << r.out;
  }
  r = run({"pic", "x.anm", "#pnb0.pcx"});
  EXPECT_EQ(r.err, "volp: nb0.pcx: palette is not the grey ramp; its palette indexes are read as grey levels" + kSee);

  // ImageMagick writes a picture with alpha as a 32-bit BMP with bit fields:
  // each such frame is named on standard error, with what volp reads.
  sh("convert photo.png -alpha set f0.bmp && cp f0.bmp f1.bmp");
  r = run({"f", "f.anm"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("f1.bmp [add]\nUnknown image format.\n"), std::string::npos) << r.out;
  std::string says = ": 32 bits per pixel, compression 3; volp reads 8-bit grey and uncompressed 24-bit BMP frames" + kSee;
  EXPECT_EQ(r.err, "volp: f0.bmp" + says + "volp: f1.bmp" + says);
}

}  // namespace

namespace {

// volp stays in text mode: its report is text on standard output and on the text screen.
TEST_F(VolpProgTest, VersionReportStaysText) {
  std::string shots = root + "/shots";
  std::filesystem::create_directories(shots);
  progresult r = prog_run(VOLP_PROGRAM, {"version?"}, cwd, root, nullptr, {"QOBOS_SCREENSHOT=" + shots});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("QOBOS version 0.6205, (C) 1999 "), std::string::npos) << r.out;
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(shots)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  ASSERT_TRUE(files[0].ends_with(".txt")) << files[0];
  std::string screen;
  ASSERT_TRUE(file_read(files[0], screen));
  EXPECT_NE(screen.find("Configuration state [SAFEMODE]."), std::string::npos) << screen;
}

}  // namespace
