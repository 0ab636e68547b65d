// Frame-delta codec: the writer's codes against worked examples, the reader, round trips.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dosfiles.h"
#include "platform_test.h"
#include "qobos/cmp.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobtest.h"

namespace {

using bytes = std::string;

// Prepends the load address 0x2000, low byte first. The explicit length is needed because the
// literal begins with a NUL.
bytes prg(const bytes& body) { return bytes("\x00\x20", 2) + body; }

bytes times(int n, const bytes& b) {
  bytes s;
  for (int i = 0; i < n; i++) s += b;
  return s;
}

// Runs the writer on real files, so the tests compare the complete output, load address included.
class CmpTest : public QobTest {
 protected:
  // Writes the two frames (bodies without load address) and codes them; the .cmp bytes.
  bytes code(const bytes& prev, const bytes& cur, int tolerance) {
    dosfile_put("a.prg", prg(prev));
    dosfile_put("b.prg", prg(cur));
    EXPECT_EQ(cmp_write("a.prg", "b.prg", "out", tolerance), 0);
    return dosfile_get("out.cmp");
  }
};

TEST_F(CmpTest, WorkedExamples) {
  bytes frame(8000, '\x11');
  // 0x54 ('T') introduces a skip and is followed by its count, so a literal 'T' cannot be stored
  // as itself.
  frame[100] = 'T';
  struct {
    const char* what;
    bytes prev, cur;
    // At 0 nothing is skipped, at 1 a skip ends at the first difference, and at 2 it may run
    // across one. A skip costs two bytes and is used from four equal bytes on.
    int tolerance;
    bytes want;
  } cases[] = {
      {"identical frames skip in steps of 250", frame, frame, 1, bytes("\x00\x20", 2) + times(32, "\x54\xFA")},
      {"tolerance 0 writes every byte, 'T' as 'U'", frame, frame, 0,
       bytes("\x00\x20", 2) + bytes(100, '\x11') + "U" + bytes(7899, '\x11')},
      {"three equal bytes stay literals", "abcX", "abcY", 1, bytes("\x00\x20", 2) + "abcY"},
      {"four equal bytes are a skip", "abcdX", "abcdY", 1, bytes("\x00\x20\x54\x04", 4) + "Y"},
      {"tolerance 2 skips over one change", "aaaaXaaaa", "aaaaYaaaa", 2, bytes("\x00\x20\x54\x09", 4)},
      {"a longer current frame ends in literals", "aaaa", "aaaaZZ", 1, bytes("\x00\x20\x54\x04", 4) + "ZZ"},
      {"a shorter current frame codes its own bytes", "aaaaaaaa", "aaaaa", 1, bytes("\x00\x20\x54\x05", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(code(c.prev, c.cur, c.tolerance), c.want) << c.what;
}

TEST_F(CmpTest, EscapeTurnsTIntoUInBothFrames) {
  // The frames are set directly in the shared state that cmp_escape works on. A 'U' already
  // present stays, so the two letters cannot be told apart afterwards.
  cmpstate.prev = {'T', 'a', 'T'};
  cmpstate.cur = {'x', 'T', 'U'};
  cmp_escape();
  EXPECT_EQ(cmpstate.prev, (std::vector<uint8_t>{'U', 'a', 'U'}));
  EXPECT_EQ(cmpstate.cur, (std::vector<uint8_t>{'x', 'U', 'U'}));
}

TEST_F(CmpTest, ApplyWorkedExampleAndBounds) {
  // After the load address come a skip of 5 and the literal 0x41, which lands at index 5; the
  // result 6 counts positions covered, not bytes stored.
  dosfile_put("d.cmp", bytes("\x00\x20\x54\x05\x41", 5));
  std::vector<uint8_t> frame(8, 7);
  EXPECT_EQ(cmp_apply("d.cmp", frame.data(), frame.size()), 6);
  EXPECT_EQ(frame, (std::vector<uint8_t>{7, 7, 7, 7, 7, 0x41, 7, 7}));
  // Items past the frame are counted, never stored; a skip without its count ends the file.
  std::vector<uint8_t> small(5, 7);
  EXPECT_EQ(cmp_apply("d.cmp", small.data(), small.size()), 6);
  EXPECT_EQ(small, std::vector<uint8_t>(5, 7));
  dosfile_put("e.cmp", bytes("\x00\x20\x41\x54", 4));
  // Only the literal 0x41 counts; the lone 0x54 adds nothing.
  EXPECT_EQ(cmp_apply("e.cmp", frame.data(), frame.size()), 1);
}

TEST_F(CmpTest, MissingInputsAndFailingOutput) {
  dosfile_put("a.prg", prg("abcdef"));
  dosfile_put("short.prg", "\x00");
  EXPECT_EQ(cmp_write("nosuch.prg", "a.prg", "out", 1), 1);
  EXPECT_EQ(cmp_write("a.prg", "short.prg", "out", 1), 1);
  EXPECT_EQ(dosfile_get("out.cmp"), "<missing>");
  std::vector<uint8_t> frame(4);
  EXPECT_EQ(cmp_apply("nosuch.cmp", frame.data(), frame.size()), -1);
  // At tolerance 0 the output needs 2 + 6 bytes, more than the 3 free, so writing fails with 2 and
  // no partial file may remain.
  pc_set_freespace(3);
  EXPECT_EQ(cmp_write("a.prg", "a.prg", "out", 0), 2);
  EXPECT_EQ(dosfile_get("out.cmp"), "<missing>");
}

TEST_F(CmpTest, ConverterBuildOpensThroughTrackedTable) {
  qobsys.build = kBuildConverter;
  dosfile_put("a.prg", prg("abcdef"));
  int before = qobstdio.handles;
  EXPECT_EQ(cmp_write("a.prg", "a.prg", "out", 1), 0);
  // The writer must add at least two to the handle count, the reader exactly one. The count does
  // not drop on closing, while files must return to 0.
  EXPECT_GT(qobstdio.handles, before + 1);
  std::vector<uint8_t> frame(6);
  before = qobstdio.handles;
  EXPECT_EQ(cmp_apply("out.cmp", frame.data(), frame.size()), 6);
  EXPECT_EQ(qobstdio.handles, before + 1);
  EXPECT_EQ(qobstdio.files, 0);
}

// Applying the code of (a, b) onto a gives b, 'T's as 'U's, for exact skips.
TEST_F(CmpTest, RoundTripOverRandomFrames) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; round++) {
    size_t n = 1 + rng() % 3000;
    bytes a(n, 0), b(n, 0);
    for (size_t i = 0; i < n; i++) {
      // Few distinct values and many copied bytes make runs of equal bytes common, so both skips
      // and literals occur, with 'T' in either frame.
      a[i] = char(rng() % 4 == 0 ? 'T' : rng() % 6);
      b[i] = rng() % 3 == 0 ? char(rng() % 6) : a[i];
    }
    // Tolerance 1 is required: a higher one may skip over a changed byte, and the old value would
    // stay in the frame.
    code(a, b, 1);
    std::vector<uint8_t> frame(a.begin(), a.end());
    // Skipped positions keep what the frame holds, and the writer compares escaped frames, so the
    // starting frame must be escaped too.
    for (auto& c : frame)
      if (c == 'T') c = 'U';
    ASSERT_EQ(cmp_apply("out.cmp", frame.data(), frame.size()), long(n));
    for (size_t i = 0; i < n; i++) ASSERT_EQ(frame[i], b[i] == 'T' ? 'U' : uint8_t(b[i])) << i;
  }
}

}  // namespace
