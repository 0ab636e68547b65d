// HTML writer: a golden page as volp would write it, the colour forms and the generator line of both builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Captures what the HTML writers print and compares it with a golden page, with the expected tail
// of the output, and with the returned length. The writers take the program's name from
// qobsys.info, so a test that depends on it sets that pointer before html_begin.
const appinfo kVolpInfo = {"VOLP - Make Animation", 1.0, "", "", "", 3, "novidra,", kBuildStandard};
const appinfo kConvInfo = {"mcconv", 1.0, "", "", "", 1, "", kBuildConverter};

class HtmlTest : public QobTest {};

// Texts are markup and go out as they are.
TEST_F(HtmlTest, GoldenPageForVolp) {
  qobsys.info = &kVolpInfo;
  testing::internal::CaptureStdout();
  html_begin("VOLP <i>report</i>");
  html_body(0);
  html_font(0xff8000);
  html_strong();
  html_center("12 frames & <br> 1 gap");
  html_strong_end();
  html_table(1, 0xffffff);
  html_center("sample.anm");
  html_table_end();
  html_end();
  std::string page = testing::internal::GetCapturedStdout();
  std::string golden;
  ASSERT_TRUE(file_read(std::string(QOBOS_FIXTURES) + "/html/volp.html", golden));
  EXPECT_EQ(page, golden);
}

TEST_F(HtmlTest, ColoursAndResults) {
  struct Case {
    int (*write)();
    const char* text;
  };
  // Colours are printed with at least six hex digits and are not masked: 0 gives 000000, while
  // 0x1000000 keeps its seventh digit.
  const Case cases[] = {
      {[] { return html_body(0); }, "<body bgcolor=\"#000000\">\n"},
      {[] { return html_font((255 << 16) | (128 << 8)); }, "<font color=\"#ff8000\">\n"},
      {[] { return html_table(1, 0xffffff); }, "<table border=\"1\" bgcolor=\"#ffffff\">\n"},
      {[] { return html_font(0x1000000); }, "<font color=\"#1000000\">\n"},
      {[] { return html_strong(); }, "<strong>"},
      {[] { return html_strong_end(); }, "</strong>"},
      {[] { return html_table_end(); }, "</table>\n"},
      {[] { return html_end(); }, "</html>\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    int n = c.write();
    std::string out = testing::internal::GetCapturedStdout();
    // Only the tail is compared, so a writer may print something before it. The size is tested
    // first because the subtraction would wrap on shorter output.
    EXPECT_TRUE(out.size() >= strlen(c.text) && out.compare(out.size() - strlen(c.text), std::string::npos, c.text) == 0)
        << out;
    EXPECT_EQ(n, static_cast<int>(strlen(c.text))) << c.text;
  }
}

TEST_F(HtmlTest, GeneratorNamesTheProgramInBothBuilds) {
  struct Case {
    const appinfo* info;
    const char* line;
  };
  // A null info is allowed and gives the name (undefined).
  for (Case c : {Case{&kConvInfo, "content=\"QOBOS & mcconv\">\n"},
                 Case{nullptr, "content=\"QOBOS & (undefined)\">\n"}}) {
    qobsys.info = c.info;
    testing::internal::CaptureStdout();
    // The result counts only the last piece printed, here the closing head tag, and not the whole
    // head.
    EXPECT_EQ(html_begin("t"), static_cast<int>(strlen("</head>\n")));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

}  // namespace
