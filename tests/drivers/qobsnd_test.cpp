// Sound Blaster player on the simulated card and the manual clock: transfers, the three modes, the
// completion interrupt, the waits, "no card", refusals and bad files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// The step of 31 is odd, so any 256 bytes in a row within one block hold every value once, and i
// >> 8 shifts each block of 256 by one. With seed 1 byte 0 is 1 and byte 256 is 2. Blocks repeat
// only after 65536 bytes, so a chunk sent twice, dropped or out of order shows up in a comparison.
std::string sample(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 31 + seed + (i >> 8)) & 0xFF);
  return s;
}

std::string played() {
  std::vector<uint8_t> v = pc_sb_output();
  return std::string(v.begin(), v.end());
}

// Each test starts with a card in place and the task master on. The vector and the interrupt mask
// are kept so that a test can tell whether a finished stream put them back.
class QobsndTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    pc_sb_insert(true);
    TaskMasterON();
    // With the idle tick on, code that waits moves the manual clock itself. Without it a wait
    // inside the player would see no time pass.
    pc_clock_idletick(true);
    // Both values are read after TaskMasterON, so what that call changes is part of the state to
    // return to. IRQ 5 arrives at vector 0x0D, 8 + 5.
    vec13 = dpmi_getvect(0x0D);
    mask = pc_pic_mask();
  }
  // Ticks until the stream's transfers end (bounded).
  static int drain() {
    // At 10000 ticks the loop gives up without failing, so a stream that hangs is caught by the
    // caller's checks on output and mode.
    int ticks = 0;
    while (qobsnd_running() && ticks < 10000) {
      pc_tick();
      ticks++;
    }
    return ticks;
  }
  pc_handler vec13 = nullptr;
  uint8_t mask = 0;
};

// At 22025 Hz a sample lasts 1000000 / 22025 = 45 whole microseconds, and the card takes 256 - 45
// = 211, which is 0xD3 in the DSP bytes below.
TEST_F(QobsndTest, HundredByteFileIsOneTransferAtTimeConstant211) {
  std::string file = sample(100, 1);
  dosfile_put("c:/s.raw", file);
  pc_portlog_clear();
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 1), 0);
  ASSERT_EQ(pc_sb_transfers().size(), 1u);
  EXPECT_EQ(pc_sb_transfers()[0].count, 100u);
  EXPECT_EQ(pc_sb_transfers()[0].tc, 211);
  // The DMA controller takes the length less one, low byte first: 100 bytes give 99, 0. The DSP's
  // 0x14 command takes its length the same way.
  EXPECT_EQ(pc_portlog_writes(0x03), std::vector<uint16_t>({99, 0}));
  EXPECT_EQ(pc_portlog_writes(0x0B), std::vector<uint16_t>({0x49}));
  std::vector<uint16_t> dsp = pc_portlog_writes(0x22C);
  // Only the last five DSP writes are compared, so what the start sends before them may change
  // without breaking this test.
  std::vector<uint16_t> tail(dsp.end() - 5, dsp.end());
  EXPECT_EQ(tail, std::vector<uint16_t>({0x40, 0xD3, 0x14, 99, 0}));
  EXPECT_EQ(pc_pic_mask() & 0x20, 0) << "IRQ 5 open while the stream runs";
  EXPECT_NE(dpmi_getvect(0x0D), vec13);
  EXPECT_EQ(qobsnd.used, 255);
  EXPECT_NE(std::string(errbuf.text).find("QOBSND: Playing \"c:/s.raw\".\n"), std::string::npos);
  // A hundred samples of 45 us last 4.5 ms, far less than one timer tick of about 55 ms.
  pc_tick();
  EXPECT_EQ(played(), file);
  // Mode 1 ends with the card stopped, the block given back and the interrupt put back.
  EXPECT_EQ(qobsnd.mode, 0);
  EXPECT_EQ(dosbuf.allocated, 0);
  EXPECT_EQ(dpmi_getvect(0x0D), vec13);
  EXPECT_EQ(pc_pic_mask(), mask);
  EXPECT_EQ(pc_portlog_writes(0x22C).back(), 0xD0);
}

// The completion interrupt sends every chunk: a file's bytes reach the DSP whole and in order.
TEST_F(QobsndTest, EveryChunkReachesTheDspInOrder) {
  // With chunks of 9216 bytes these sizes give exactly one chunk, three chunks and a rest of 2352
  // bytes, and seven chunks and a rest of 1024 bytes.
  for (size_t n : {size_t(9216), size_t(30000), size_t(65536)}) {
    pc_sb_clear();
    std::string file = sample(n, static_cast<unsigned>(n));
    dosfile_put("c:/s.raw", file);
    ASSERT_EQ(qobsnd_playfile("c:/s.raw", 1), 0);
    drain();
    EXPECT_EQ(played(), file) << n;
    std::vector<pc_sbxfer> x = pc_sb_transfers();
    // The division rounds up, so a short rest counts as a transfer of its own. The loop below
    // leaves out the last transfer, the one that may be short.
    ASSERT_EQ(x.size(), (n + kSndChunk - 1) / kSndChunk) << n;
    for (size_t i = 0; i + 1 < x.size(); i++) EXPECT_EQ(x[i].count, static_cast<uint32_t>(kSndChunk));
    EXPECT_EQ(qobsnd.mode, 0);
    EXPECT_EQ(dosbuf.allocated, 0);
  }
}

TEST_F(QobsndTest, IrqAcknowledgesThroughReadStatusAndEndsTheInterrupt) {
  dosfile_put("c:/s.raw", sample(20000, 2));
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 1), 0);
  // Clearing the log after the start keeps the port accesses of the reset and the first transfer
  // out of the checks.
  pc_portlog_clear();
  // The second transfer can only come from the completion interrupt, which makes it the sign that
  // the handler has run. One chunk takes under 8 ticks, so nine are enough.
  for (int i = 0; i < 9 && pc_sb_transfers().size() < 2; i++) pc_tick();
  ASSERT_EQ(pc_sb_transfers().size(), 2u);
  bool ack = false, eoi = false, readdata = false;
  for (const pc_portio& a : pc_portlog()) {
    if (!a.out && a.port == 0x22E) ack = true;
    if (!a.out && a.port == 0x22A) readdata = true;
    // An end of interrupt counts only after the status port has been read, because the card's
    // request is to be dropped first.
    if (a.out && a.port == 0x20 && a.value == 0x20 && ack) eoi = true;
  }
  EXPECT_TRUE(ack);
  EXPECT_FALSE(readdata);
  EXPECT_TRUE(eoi);
}

TEST_F(QobsndTest, LoopModeStartsAgainAtTheFirstByte) {
  std::string file = sample(100, 3);
  dosfile_put("c:/s.raw", file);
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 2), 0);
  for (int i = 0; i < 3; i++) pc_tick();
  // Three whole passes must be there, then as much of a fourth as has been played: 320 bytes would
  // need the first 20 again. With fewer than 300 bytes the subtraction wraps, substr returns the
  // whole file and the comparison fails.
  EXPECT_EQ(played(), file + file + file + file.substr(0, played().size() - 300));
  EXPECT_GE(played().size(), 300u);
  EXPECT_EQ(qobsnd_running(), 1);
  qobsnd_stop();
  EXPECT_EQ(qobsnd_running(), 0);
  EXPECT_EQ(dosbuf.allocated, 0);
  EXPECT_EQ(dpmi_getvect(0x0D), vec13);
}

// Mode 4 differs from mode 1 at the end of the file: the mode goes to 0 as well, but the DOS block
// stays allocated and no 0xD0 goes to the DSP.
TEST_F(QobsndTest, KeepModeEndsWithoutStoppingTheCard) {
  dosfile_put("c:/s.raw", sample(100, 4));
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 4), 0);
  pc_portlog_clear();
  pc_tick();
  EXPECT_EQ(qobsnd.mode, 0);
  EXPECT_EQ(dosbuf.allocated, 255);
  for (uint16_t v : pc_portlog_writes(0x22C)) EXPECT_NE(v, 0xD0);
  EXPECT_EQ(played().size(), 100u);
}

TEST_F(QobsndTest, EachPlayStartsAtTheFirstByteAndKeepsOneChunkBlock) {
  std::string a = sample(30000, 5), b = sample(200, 6);
  dosfile_put("c:/a.raw", a);
  dosfile_put("c:/b.raw", b);
  ASSERT_EQ(qobsnd_playfile("c:/a.raw", 1), 0);
  uint8_t* chunk = qobsnd.chunk;
  // One tick leaves the first file in the middle of its first chunk, so the second play has to
  // take over from a running transfer. The output is cleared so that only bytes sent after that
  // count.
  pc_tick();
  pc_sb_clear();
  ASSERT_EQ(qobsnd_playfile("c:/b.raw", 1), 0);
  EXPECT_EQ(qobsnd.chunk, chunk);
  drain();
  EXPECT_EQ(played(), b);
}

TEST_F(QobsndTest, WaitChunkEndsOnAFeedOrAfterItsLimit) {
  uint32_t before = pc_timer_raised();
  // No stream runs, so no feed can end the wait and it uses up its whole limit of 241 ticks.
  EXPECT_EQ(qobsnd_waitchunk(), -1);
  EXPECT_EQ(pc_timer_raised() - before, 241u);
  dosfile_put("c:/s.raw", sample(30000, 7));
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 1), 0);
  before = pc_timer_raised();
  EXPECT_EQ(qobsnd_waitchunk(), 0);
  EXPECT_LE(pc_timer_raised() - before, 9u);  // 9216 samples at 45 us: under 8 ticks
  qobsnd_stop();
  // This one reading serves both checks below: with the guard set, and later with the task master
  // off, the wait must return without a single tick.
  before = pc_timer_raised();
  tasktab.irqguard = 255;  // the emergency exit's shutdown runs inside the timer handler
  EXPECT_EQ(qobsnd_waitchunk(), -1);
  EXPECT_EQ(pc_timer_raised(), before);
  tasktab.irqguard = 0;
  tm_off();
  EXPECT_EQ(qobsnd_waitchunk(), -1) << "nothing counts without the task master";
  EXPECT_EQ(pc_timer_raised(), before);
}

// Each call has to come back with its failure value instead of waiting for an answer from the
// card.
TEST_F(QobsndTest, NoCardEveryCallEndsAndPlayFails) {
  pc_sb_insert(false);
  dosfile_put("c:/s.raw", sample(100, 8));
  EXPECT_EQ(qobsnd_reset(), 0);
  EXPECT_EQ(qobsnd_dspwrite(0xD1), 0);
  EXPECT_EQ(qobsnd_dspread(), 0xFF);
  EXPECT_EQ(qobsnd_playfile("c:/s.raw", 1), 1);
  EXPECT_NE(dosfile_get("c:/qobos.msb").find("QOBSND: No sound card answers at 220h.\n"), std::string::npos);
  EXPECT_EQ(qobsnd_running(), 0);
  // The return values differ between the two players. qobsnd_playfile gives 0 for success and 1
  // for failure; qobsnd_playblock gives 1 when started, 0 without a card, -1 for a missing or
  // empty file and -2 for one over 65535 bytes.
  EXPECT_EQ(qobsnd_playblock("c:/s.raw", 22025), 0);
  qobsnd_stopplay();
  EXPECT_TRUE(pc_sb_output().empty());
  // The stop is logged before and after, card or none.
  std::string log = dosfile_get("c:/qobos.msb");
  size_t at = log.find("qobsnd_stopplay: Attempting to stop audio.\n");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("qobsnd_stopplay: Done.\n", at), std::string::npos) << log;
}

TEST_F(QobsndTest, BadFilesAreRefusedWithALine) {
  dosfile_put("c:/empty.raw", "");
  ASSERT_EQ(mkdir(at("c/folder.raw").c_str(), 0755), 0);
  std::string huge = at("c/huge.raw");
  dosfile_put("c:/huge.raw", "");
  // truncate needs an existing file, hence the empty one first. It sets the size one byte over the
  // limit without writing any data.
  ASSERT_EQ(truncate(huge.c_str(), kSndMaxFile + 1), 0);
  struct Case {
    const char* name;
    const char* line;
  };
  for (Case c : {Case{"c:/missing.raw", "Cannot play: c:/missing.raw, file not found!\n"},
                 Case{"c:/folder.raw", "Cannot play: c:/folder.raw, file not found!\n"},
                 Case{"c:/empty.raw", "Cannot play: c:/empty.raw, file is empty!\n"},
                 Case{"c:/huge.raw", "Cannot play: c:/huge.raw, file too large!\n"}}) {
    msb_reset();
    EXPECT_EQ(qobsnd_playfile(c.name, 1), 1) << c.name;
    EXPECT_NE(std::string(errbuf.text).find(c.line), std::string::npos) << errbuf.text;
  }
  EXPECT_TRUE(pc_sb_transfers().empty());
  EXPECT_EQ(qobsnd_playblock("c:/empty.raw", 22025), -1);
  EXPECT_EQ(qobsnd_playblock("c:/missing.raw", 22025), -1);
}

TEST_F(QobsndTest, TransfersOfNothingOrAtRateZeroAreRefused) {
  qobsnd_dosalloc();
  uint8_t b[4] = {1, 2, 3, 4};
  pc_portlog_clear();
  EXPECT_EQ(qobsnd_dmastart(0x30000, 0, 22025), 0);
  EXPECT_EQ(qobsnd_dmastart(0x30000, 4, 0), 0);
  // A DMA transfer cannot leave its 64K page. 0x3FFFE + 4 is 0x40002, past the boundary at
  // 0x40000, while 0x3FFFC + 4 further down ends exactly on it and is accepted.
  EXPECT_EQ(qobsnd_dmastart(0x3FFFE, 4, 22025), 0) << "crosses a page";
  EXPECT_EQ(qobsnd_dmastart(0x30000, 65537, 22025), 0);
  // qobsnd_playbuf takes the rate before the length, the other way round from qobsnd_dmastart.
  EXPECT_EQ(qobsnd_playbuf(b, 0, 4), 0);
  EXPECT_EQ(qobsnd_playbuf(b, 22025, 0), 0);
  EXPECT_TRUE(pc_portlog_writes(0x03).empty());
  EXPECT_EQ(qobsnd_dmastart(0x3FFFC, 4, 22025), 1);
  EXPECT_EQ(pc_portlog_writes(0x03), std::vector<uint16_t>({3, 0}));
}

TEST_F(QobsndTest, PlayBlockTakesUpTo65535BytesInsideOnePage) {
  // Another block first, so that dosbuf starts in the middle of a page.
  uint16_t seg = 0, sel = 0;
  ASSERT_EQ(dpmi_dos_alloc(0x800, &seg, &sel), 0);
  std::string file = sample(65535, 9);
  dosfile_put("c:/b.raw", file);
  dosfile_put("c:/big.raw", sample(65536, 9));
  EXPECT_EQ(qobsnd_playblock("c:/big.raw", 22025), -2);
  ASSERT_EQ(qobsnd_playblock("c:/b.raw", 22025), 1);
  ASSERT_EQ(pc_sb_transfers().size(), 1u);
  uint32_t at = pc_sb_transfers()[0].linear;
  // For 65535 bytes to fit, the transfer may start only at offset 0 or 1 of its page.
  EXPECT_LE((at & 0xFFFF) + 65535u, 0x10000u);
  // 65535 samples at 45 us last 2.95 seconds, about 54 ticks.
  for (int i = 0; i < 60; i++) pc_tick();
  EXPECT_EQ(played(), file);
}

TEST_F(QobsndTest, DeltaSpread) {
  struct Case {
    std::string bytes;
    int32_t spread;
  };
  // The lengths are given because the literals hold zero bytes; without them each string would end
  // at its first zero. An empty file, a single value and a lone byte have a spread of 0, and only
  // a missing file gives -1.
  for (const Case& c : {Case{std::string("\x0a\0\x1e\0\x14\0", 6), 10}, Case{"", 0},
                        Case{std::string("\x05\0", 2), 0}, Case{"\x07", 0}}) {
    dosfile_put("c:/w.dat", c.bytes);
    EXPECT_EQ(qobsnd_deltaspread("c:/w.dat"), c.spread) << c.bytes.size();
  }
  EXPECT_EQ(qobsnd_deltaspread("c:/none.dat"), -1);
}

TEST_F(QobsndTest, DirectOutputAndInput) {
  qobsnd_reset();
  qobsnd_directout(0x33);
  EXPECT_EQ(played(), "\x33");
  EXPECT_EQ(qobsnd_directin(), 0x80);
}

// The shutdown waits only while a transfer runs: a looping stream is stopped in bounded time.
TEST_F(QobsndTest, ShutdownWaitsOnlyWhileATransferRuns) {
  dosfile_put("c:/s.raw", sample(20000, 10));
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 2), 0);
  uint32_t before = pc_timer_raised();
  qobapp_shutdown();
  EXPECT_EQ(pc_sb_active(), 0);
  EXPECT_EQ(qobsnd_running(), 0);
  EXPECT_LT(pc_timer_raised() - before, 100u);
  // The shutdown follows the start at once, so these 20000 bytes, about 17 ticks of sound, were
  // played while it waited. It lets the running pass be heard but does not follow the loop any
  // further.
  EXPECT_GE(played().size(), 20000u);
}

TEST_F(QobsndTest, ShutdownAfterAnEndedStreamDoesNotWait) {
  dosfile_put("c:/s.raw", sample(100, 11));
  ASSERT_EQ(qobsnd_playfile("c:/s.raw", 1), 0);
  drain();
  uint32_t before = pc_timer_raised();
  qobapp_shutdown();
  EXPECT_LT(pc_timer_raised() - before, 5u);
}

}  // namespace
