// Runtime utilities: byte operations, driver addresses, the fatal end and the "%s" copy.
#include <string>

#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qobapp.h"
#include "qobos/qobsnd.h"
#include "qobtest.h"

class QobappUtilTest : public QobTest {};

TEST_F(QobappUtilTest, ByteOperations) {
  EXPECT_EQ(qobapp_mkword(0x1234, 0xAB56), 0x5634);
  EXPECT_EQ(qobapp_lobyte(0x1234), 0x34);
  EXPECT_EQ(qobapp_hibyte(0x1234), 0x12);
  EXPECT_EQ(qobapp_hibyte(-1), 0xFF);
  struct {
    int a, bits;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {0x7FFFFFFF, 31}, {-1, 32}, {-256, 32}};
  for (auto& c : cases) EXPECT_EQ(qobapp_bitlength(c.a), c.bits) << c.a;
}

TEST_F(QobappUtilTest, PointersNameTheDriverGlobals) {
  EXPECT_EQ(qobapp_kbflag_ptr(), &qobkeyb.irqseen);
  EXPECT_EQ(qobapp_sndbuf_ptr(), &dosbuf);
  EXPECT_EQ(qobapp_titlecolour_ptr(), &gltextwin.titlecol);
}

TEST_F(QobappUtilTest, FatalByVideoMode) {
  // Text mode 3: the text on the screen, and the program goes on.
  glvideo.mode = 3;
  cio_clrscr();
  testing::internal::CaptureStderr();
  qobapp_fatal("disk on fire");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(pc_textrow(0), "disk on fire");
  EXPECT_EQ(glvideo.mode, 3);
  // 640 x 480 x 16: back to text mode 3, the text, status 255.
  glvideo.mode = 0x12;
  EXPECT_EXIT(
      {
        qobapp_fatal("disk on fire");
        exit(glvideo.mode == 3 && pc_textrow(0) == "disk on fire" ? 7 : 8);
      },
      ::testing::ExitedWithCode(255), "");
  // Any other mode keeps its screen; the text reaches standard error only.
  for (int mode : {0x13, 7, 0x101}) {
    glvideo.mode = mode;
    cio_clrscr();
    testing::internal::CaptureStderr();
    qobapp_fatal("disk on fire");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "disk on fire\n") << mode;
    EXPECT_EQ(glvideo.mode, mode);
    EXPECT_EQ(pc_textrow(0), "") << mode;
  }
}

TEST_F(QobappUtilTest, FmtnullCopiesTheTextBounded) {
  EXPECT_STREQ(qobapp_fmtnull("a %d b"), "a %d b");
  EXPECT_STREQ(qobapp_fmtnull(nullptr), "");
  EXPECT_EQ(std::string(qobapp_fmtnull(std::string(400, 'x').c_str())).size(), 255u);
}
