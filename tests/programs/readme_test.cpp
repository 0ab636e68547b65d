// The README's examples, run as a person would paste them: in a fresh folder
// holding the build, the samples and the test fixtures, each section's
// commands in order, and what they promise checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "progrun.h"

namespace {

namespace fs = std::filesystem;

// The indented lines (four blanks) of the section whose heading line is
// heading, up to the next heading.
std::vector<std::string> readme_commands(const std::string& heading) {
  std::string readme;
  EXPECT_TRUE(file_read(README_MD, readme));
  std::vector<std::string> cmds;
  bool in = false;
  for (size_t p = 0; p < readme.size();) {
    size_t nl = readme.find('\n', p);
    std::string line = readme.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
    p = nl == std::string::npos ? readme.size() : nl + 1;
    if (line.rfind("#", 0) == 0) {
      in = line == heading;
      continue;
    }
    if (in && line.rfind("    ", 0) == 0) cmds.push_back(line.substr(4));
  }
  return cmds;
}

size_t file_size_of(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<size_t>(n);
}

class ReadmeExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tmpdir_make();
    ASSERT_FALSE(dir.empty());
    root = dir + "/root";
    fs::create_directories(root);
    fs::create_directory_symlink(BUILD_DIR, dir + "/build");
    fs::create_directory_symlink(std::string(SOURCE_DIR) + "/samples", dir + "/samples");
    fs::create_directory_symlink(std::string(SOURCE_DIR) + "/tests", dir + "/tests");
  }
  void TearDown() override { tmpdir_remove(dir); }
  // The section's commands in one shell, stopping at the first that fails.
  // The set-up and test scripts (apt-get, the whole build) are not run here.
  progresult section(const std::string& heading, size_t want) {
    std::vector<std::string> cmds = readme_commands(heading);
    std::string script = "set -e\n";
    size_t n = 0;
    for (const std::string& c : cmds) {
      if (c.rfind("bash scripts/", 0) == 0) continue;
      script += c + "\n";
      n++;
    }
    EXPECT_EQ(n, want) << heading << " has other commands now:\n" << script;
    progresult r = prog_run("/bin/bash", {"-c", script}, dir, root);
    EXPECT_EQ(r.status, 0) << heading << "\n" << script << "\n" << r.out << r.err;
    return r;
  }
  std::string dir, root;
};

TEST_F(ReadmeExamples, TwoCommands) {
  section("## Two commands", 1);
  EXPECT_EQ(file_size_of(dir + "/out/sample.bmp"), 8002u);
}

TEST_F(ReadmeExamples, VolpFrameNames) {
  progresult r = section("### volp's frame names", 2);
  EXPECT_NE(r.out.find("f0003.pcx [add]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("File: anim, size="), std::string::npos) << r.out;
  EXPECT_GT(file_size_of(dir + "/anim.anm"), 3u);
}

TEST_F(ReadmeExamples, ConvertersPictures) {
  progresult r = section("### The converters' pictures", 5);
  EXPECT_EQ(r.err, "") << "the recipes make pictures of the sizes read";
  EXPECT_EQ(file_size_of(dir + "/half.bmp"), 4002u);
  std::string hires;
  ASSERT_TRUE(file_read(dir + "/hires.bmp", hires));
  ASSERT_EQ(hires.size(), 8002u);
  // Dithered: set and clear pixels both, not a bitmap nearly all set.
  size_t full = 0;
  for (size_t i = 2; i < hires.size(); i++) full += static_cast<unsigned char>(hires[i]) == 0xFF ? 1 : 0;
  EXPECT_LT(full, 6000u);
  EXPECT_EQ(file_size_of(dir + "/wide.64a"), 8002u);
  EXPECT_EQ(file_size_of(dir + "/wide.64b"), 8002u);
}

// From a picture with alpha, the recipes make frames and a raw picture that
// the programs read without a word on standard error.
TEST_F(ReadmeExamples, MakingInputPictures) {
  progresult r = prog_run("/bin/bash", {"-c", "convert -size 400x300 gradient:black-white -alpha set photo.png"},
                          dir, root);
  ASSERT_EQ(r.status, 0) << r.err;
  section("### Making input pictures", 4);
  EXPECT_EQ(file_size_of(dir + "/pic.raw"), 64000u);
  r = prog_run(BUILD_DIR "/tools/volp/volp", {"pic", "p.anm"}, dir, root);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  fs::remove(dir + "/pic0.pcx");
  r = prog_run(BUILD_DIR "/tools/volp/volp", {"pic", "b.anm"}, dir, root);
  EXPECT_NE(r.out.find("pic0.bmp [add]"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  r = prog_run(BUILD_DIR "/tools/converters/mcconv", {"pic"}, dir, root);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(ReadmeExamples, Screenshots) {
  section("### Screenshots", 4);
  bool png = false;
  for (const auto& e : fs::directory_iterator(dir + "/shots")) png = png || e.path().extension() == ".png";
  EXPECT_TRUE(png);
  EXPECT_GT(file_size_of(dir + "/clip0.png"), 0u);
}

}  // namespace
