// Message-file records in both builds and the error buffer's 255-character rule.
#include "qobos/msb.h"

#include <sys/stat.h>

#include <string>

#include "platform_test.h"
#include "progrun.h"
#include "qobos/con.h"
#include "qobos/drv.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobos/tm.h"
#include "qobtest.h"

// Writes records through the message layer and reads the file back from the test's own drive
// folder. The build in qobsys.build picks the record's form, and systemtimer.counter9 supplies the
// number in the standard one. Because records append and the error buffer, the tracked handles and
// the print door are shared global state, SetUp resets everything before each test.
class MsbTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    qobos_reset_all();
    // On the manual clock counter9 stays at what a test put there; a tick in between would change
    // the record's number.
    pc_clock_manual(true);
    mkdir(at("c").c_str(), 0755);
  }
  std::string msb() { return msb_read(root); }
};

TEST_F(MsbTest, RecordFormatStandard) {
  // The tick is printed in hex without padding, so 26 becomes 1a. The last text shows that quotes
  // and newlines are not escaped and that a percent sign is not taken as a format.
  struct Case {
    int tick;
    const char* text;
    const char* record;
  } cases[] = {
      {0, "", "msg0: \"\" \n"},
      {26, "abc", "msg1a: \"abc\" \n"},
      {0x12345, "two\nlines \"quoted\" 100%s", "msg12345: \"two\nlines \"quoted\" 100%s\" \n"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since the records would otherwise pile up.
    file_write(at("c/qobos.msb"), "");
    systemtimer.counter9 = c.tick;
    EXPECT_EQ(msb_write(c.text), 0);
    EXPECT_EQ(msb(), c.record) << c.text;
  }
}

TEST_F(MsbTest, RecordFormatConverterHasNoTick) {
  qobsys.build = kBuildConverter;
  systemtimer.counter9 = 26;
  EXPECT_EQ(msb_write("abc"), 0);
  EXPECT_EQ(msb(), "message: \"abc\" \n");
}

TEST_F(MsbTest, RecordsAppendAndNeverTruncate) {
  file_write(at("c/qobos.msb"), "older run\n");
  msb_write("a");
  msb_write("b");
  EXPECT_EQ(msb(), "older run\nmsg0: \"a\" \nmsg0: \"b\" \n");
}

TEST_F(MsbTest, UnopenableFileDropsTheRecord) {
  file_write(at("c/qobos.msb"), "kept\n");
  // Only opening for writing is refused, so the old content can still be read back below.
  pc_fail_path("c:/qobos.msb", false, true);
  EXPECT_EQ(msb_write("lost"), -1);
  EXPECT_EQ(msb(), "kept\n");
}

TEST_F(MsbTest, ErrorBufferRuleAtTheLimit) {
  // The rule looks at the length already in the buffer and not at the new text: at 255 characters
  // one more text of any length goes in, at 256 nothing does.
  std::string s255(255, 'x'), s256(256, 'y');
  msb_erradd(s255.c_str());
  msb_erradd("and one more text of any length");
  EXPECT_EQ(std::string(errbuf.text), s255 + "and one more text of any length");
  msb_erradd("dropped");
  EXPECT_EQ(std::string(errbuf.text), s255 + "and one more text of any length");

  msb_reset();
  msb_erradd(s256.c_str());
  msb_erradd("dropped");
  EXPECT_EQ(std::string(errbuf.text), s256);
}

TEST_F(MsbTest, ErrorBufferCutsAnAppendToFit) {
  std::string huge(kErrBufSize * 2, 'z');
  msb_erradd("a");
  msb_erradd(huge.c_str());
  // The last byte is kept for the terminating zero.
  EXPECT_EQ(std::string(errbuf.text).size(), static_cast<size_t>(kErrBufSize - 1));
  EXPECT_EQ(errbuf.text[0], 'a');
}

TEST_F(MsbTest, FlushWritesOneRecordAndKeepsTheBuffer) {
  msb_erradd("line 1\n");
  msb_erradd("line 2\n");
  EXPECT_EQ(msb_errflush(), 0);
  EXPECT_EQ(msb(), "msg0: \"line 1\nline 2\n\" \n");
  EXPECT_EQ(std::string(errbuf.text), "line 1\nline 2\n");
}

static int answer42() { return 42; }

TEST_F(MsbTest, LogcallRecordsTheAddressThenCalls) {
  EXPECT_EQ(qobapp_logcall(answer42), 42);
  std::string s = msb();
  // The address differs from run to run, so only the text around it is checked. Calling rfind with
  // position 0 tests for a prefix.
  EXPECT_EQ(s.rfind("msg0: \"CALLING 0x", 0), 0u) << s;
  EXPECT_NE(s.find("\n\" \n"), std::string::npos);
}

TEST_F(MsbTest, SayCutsTheLineTo255Characters) {
  testing::internal::CaptureStdout();
  qobapp_say("hello");
  qobapp_say(std::string(400, 'w').c_str());
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  // The prefix counts towards the limit: 7 characters of it leave 248 for the text. No newline is
  // added, so the two lines run together.
  EXPECT_EQ(out, "QOBOS: hello" + ("QOBOS: " + std::string(248, 'w')));
}

// The layers below the console reach it, and the tracked handles, only through
// the system layer's doors, which the start fills in.
static std::string door_seen;
static int door_record(const char* text) {
  door_seen += text;
  return 0;
}

TEST_F(MsbTest, LowerLayersPrintThroughTheDoor) {
  EXPECT_EQ(qobdoor.print, &con_print);
  // The replacement collects the text in door_seen, which is static and therefore has to be
  // cleared before use.
  qobdoor.print = door_record;
  door_seen.clear();
  QDLL_LOAD("a.dll");  // the files layer
  qobsys_printf("%s=%d\n", "x", 5);
  EXPECT_EQ(door_seen, "QDLL_LOAD: Amount = 1\nx=5\n");
  qobdoor.print = nullptr;  // a door not filled in does nothing
  EXPECT_EQ(qobsys_print("lost"), 0);
  EXPECT_EQ(door_seen, "QDLL_LOAD: Amount = 1\nx=5\n");
}

// A converter record takes the slot its open would take: none when the open
// fails, and with the table used up the record is dropped unopened.
TEST_F(MsbTest, ConverterRecordsTakeATrackedSlot) {
  qobsys.build = kBuildConverter;
  file_write(at("c/qobos.msb"), "");
  int handles = qobstdio.handles;
  EXPECT_EQ(msb_write("one"), 0);
  // The count of handles stays one higher after the file is closed, while files returns to 0: a
  // slot is used up by a record, not lent to it.
  EXPECT_EQ(qobstdio.handles, handles + 1);
  EXPECT_EQ(qobstdio.files, 0);
  EXPECT_EQ(msb(), "message: \"one\" \n");

  pc_fail_path("c:/qobos.msb", false, true);
  EXPECT_EQ(msb_write("refused"), -1);
  EXPECT_EQ(qobstdio.handles, handles + 1);
  pc_fail_path("c:/qobos.msb", false, false);

  qobstdio.handles = kMaxTracked;
  pc_fail_opens(1);  // an open would use it up
  EXPECT_EQ(msb_write("dropped"), -1);
  // Takes the table back from full, so that the next record gets as far as opening the file and
  // meets the waiting fault.
  qobstdio.handles = handles + 1;
  EXPECT_EQ(msb_write("faulted"), -1);  // nothing was opened before: the fault is still there
  EXPECT_EQ(msb_write("two"), 0);
  EXPECT_EQ(msb(), "message: \"one\" \nmessage: \"two\" \n");
}
