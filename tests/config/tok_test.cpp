// Token and line readers: quoted strings and their escapes, skips, the guarded line readers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <string>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "dosfiles.h"
#include "qobtest.h"

namespace {

std::string rest_of(FILE* f) {
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

enum Reader { kGet, kGet2 };

struct QuotedCase {
  const char* name;
  Reader reader;
  std::string in;
  std::string want;   // the text up to its terminating zero, plus bytes hidden behind a \0
  std::string rest;   // what the stream still holds
};

const QuotedCase kQuoted[] = {
    {"quoted then line end", kGet, "\"abc\"\r\nx", "abc\r", "\nx"},
    {"quoted then ;", kGet, "\"abc\";skip me\r\nx", "abc", "\nx"},
    {"blanks then word", kGet, "   readme.txt next", "readme.txt", " next"},
    {"tab then quote is a word", kGet, "\t\"a b\"", "\"a", " b\""},
    {"backslash x keeps both", kGet, "\"a\\xb\" ", "a\\xb\r", ""},
    {"backslash quote closes in getquoted", kGet, "\"a\\\"b\" ", "a\\\r", "\" "},
    {"backslash quote is a quote in getquoted2", kGet2, "\"a\\\"b\" ", "a\"b\r", ""},
    {"n r escapes", kGet2, "\"\\n\\r\" ", "\r\x0e\r", ""},
    {"zero escape ends the visible text", kGet, "\"a\\0b\" ", std::string("a\0b\r", 4), ""},
    {"end of file inside the string", kGet, "\"abc", "abc\r", ""},
    {"backslash at the very end", kGet, "\"ab\\", "ab\\\r", ""},
    {"empty stream", kGet, "", "", ""},
    {"long quoted string is cut", kGet, "\"" + std::string(400, 'z') + "\"x rest", std::string(255, 'z'), " rest"},
    {"long word is cut", kGet, std::string(400, 'w') + " rest", std::string(255, 'w'), " rest"},
};

TEST(Tok, QuotedReaders) {
  for (const QuotedCase& c : kQuoted) {
    SCOPED_TRACE(c.name);
    FILE* f = stream_of(c.in);
    char buf[kTokSize];
    memset(buf, 0x55, sizeof buf);
    if (c.reader == kGet)
      tok_getquoted(f, buf);
    else
      tok_getquoted2(f, buf);
    EXPECT_EQ(std::string(buf, c.want.size()), c.want);
    EXPECT_EQ(buf[c.want.size()], 0);
    EXPECT_EQ(rest_of(f), c.rest);
    fclose(f);
  }
}

TEST(Tok, SkipReaders) {
  FILE* f = stream_of("junk \"a\\\"b\" tail");
  tok_skipstr(f);   // the escaped quote closes the string; nothing read behind it
  EXPECT_EQ(rest_of(f), "b\" tail");
  fclose(f);
  f = stream_of("junk \"a\\\"b\" tail");
  tok_skipstr2(f);
  EXPECT_EQ(rest_of(f), " tail");
  fclose(f);
  f = stream_of("\"q\"; comment\rnext");
  tok_skipquoted(f);
  EXPECT_EQ(rest_of(f), "next");
  fclose(f);
  f = stream_of("no quote at all");
  tok_skipstr(f);
  EXPECT_EQ(rest_of(f), "");
  fclose(f);
}

TEST(Tok, SkipToAndLines) {
  FILE* f = stream_of("a;b");
  EXPECT_EQ(tok_skiptoany(",;", f), 0);
  EXPECT_EQ(rest_of(f), "b");
  EXPECT_EQ(tok_skiptoany(",;", f), -1);
  fclose(f);
  f = stream_of("xyz");
  EXPECT_EQ(tok_skipto('y', f), 0);
  EXPECT_EQ(tok_peekc(f), 'z');
  EXPECT_EQ(tok_peekc(f), 'z');
  EXPECT_EQ(tok_skipto('q', f), -1);
  EXPECT_EQ(tok_peekc(f), 255);
  fclose(f);
  f = stream_of("one\r\ntwo");
  EXPECT_EQ(tok_skipline(f), 13);
  EXPECT_EQ(rest_of(f), "\ntwo");   // the line feed belongs to the next line
  fclose(f);
  f = stream_of("no carriage return\n");
  EXPECT_EQ(tok_skipline(f), EOF);
  fclose(f);
  f = stream_of("  word next");
  EXPECT_EQ(tok_peekword(f), 0);
  EXPECT_EQ(rest_of(f), "  word next");
  fclose(f);
}

TEST(Tok, GetToken) {
  FILE* f = stream_of("abc,def");
  char buf[8];
  tok_gettoken(f, buf, ',', sizeof buf);
  EXPECT_STREQ(buf, "abc");
  tok_gettoken(f, buf, ',', sizeof buf);
  EXPECT_STREQ(buf, "def");   // end of file: only the file's bytes
  fclose(f);
  f = stream_of("0123456789ABC,x");
  tok_gettoken(f, buf, ',', sizeof buf);
  EXPECT_STREQ(buf, "0123456");   // bounded by the buffer; the rest is consumed
  EXPECT_EQ(rest_of(f), "x");
  fclose(f);
}

// Words as "%s" reads them: a piece reader leaves a long word's rest in the
// stream, the word reader consumes it; both leave the blank behind the word.
TEST(Tok, WordsAndPieces) {
  FILE* f = stream_of(" \v\fabcdefg\thi\n");
  char buf[4];
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "g");
  EXPECT_EQ(fgetc(f), '\t');
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "hi");
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
  fclose(f);
  f = stream_of("abc");
  EXPECT_EQ(tok_readpiece(f, buf, sizeof buf), 0);   // exactly full at the end of the file
  EXPECT_STREQ(buf, "abc");
  fclose(f);
  f = stream_of("abcdefg hi");
  EXPECT_EQ(tok_readword(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(rest_of(f), " hi");
  fclose(f);
}

class TokFile : public QobTest {};

TEST_F(TokFile, FindKey) {
  FILE* f = dos_fopen("c:/keys.txt", "wb");
  ASSERT_NE(f, nullptr);
  fputs("name=x size= 12 colour= red\n", f);
  fclose(f);
  EXPECT_STREQ(tok_findkey("c:/keys.txt", "size="), "12");
  EXPECT_STREQ(tok_findkey("c:/keys.txt", "colour="), "red");
  EXPECT_EQ(tok_findkey("c:/keys.txt", "name="), nullptr);   // "name=x" is not the key word
  EXPECT_EQ(tok_findkey("c:/keys.txt", "none="), nullptr);
  EXPECT_EQ(tok_findkey("c:/missing.txt", "size="), nullptr);
}

TEST(Tok, GuardedLinesOfUpTo255Characters) {
  FILE* f = stream_of(std::string(255, 'a') + "\r\nnext");
  tok_skipline255(f);
  EXPECT_EQ(rest_of(f), "next");
  fclose(f);
  f = stream_of("    \r\nnext");
  tok_getline255(f);
  EXPECT_EQ(rest_of(f), "next");
  fclose(f);
  f = stream_of(std::string("ab\0cd", 5));
  tok_skipline255(f);   // a zero byte ends the line too; one more byte is read
  EXPECT_EQ(rest_of(f), "d");
  fclose(f);
}

class TokDeathTest : public QobTest {};

TEST_F(TokDeathTest, LineOf256CharactersEndsTheProgramWithAFailure) {
  EXPECT_EXIT(
      {
        pc_bios_pushkey(0x011B);   // the abnormal end waits for a key
        FILE* f = stream_of(std::string(256, 'a') + "\r\n");
        tok_skipline255(f);
        exit(0);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
  EXPECT_EXIT(
      {
        pc_bios_pushkey(0x011B);
        FILE* f = stream_of("   " + std::string(300, 'b'));
        tok_getline255(f);
        exit(0);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
}

}  // namespace
