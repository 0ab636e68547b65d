// String helpers: trimming, padding, paths and extensions, words, hex dumps, text cells.
#include "qobos/txt.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"  // up: txt_printquoted clears the console and homes its cursor
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

// Strips trailing spaces only; a tab or line end stops it.
void txt_rtrim(char* text) {
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

int txt_lacks(const char* text, int ch) { return txt_has(text, ch) ? 0 : 1; }

// The loop ends at the terminator, so ch 0 is never found.
int txt_has(const char* text, int ch) {
  for (; *text; text++)
    if (*text == static_cast<char>(ch)) return 1;
  return 0;
}

int txt_cutpath(char* path) {
  size_t n = strlen(path);
  // Index 0 is not examined, so "/abc" stays as it is and returns 1, while "c:/a/b.txt" becomes
  // "c:/a/".
  for (size_t i = n; i-- > 1;) {
    if (path[i] == '/') {
      path[i + 1] = 0;
      return 0;
    }
  }
  return 1;
}

// buf must hold n + 1 bytes; n of 0 or less leaves an empty string.
void txt_fill(char* buf, int ch, int n) {
  int i = 0;
  for (; i < n; i++) buf[i] = static_cast<char>(ch);
  buf[i] = 0;
}

// Overwrites in place and never lengthens dst: "XY" at 2 turns "abcdef" into "abXYef", and a start
// behind the end changes nothing.
void txt_over(char* dst, const char* src, int start) {
  if (start < 0) return;
  size_t len = strlen(dst);
  for (size_t i = static_cast<size_t>(start), j = 0; i < len && src[j]; i++, j++) dst[i] = src[j];
}

// Writes character and attribute pairs without a terminator, so cells needs two bytes per
// character; the result counts characters, not bytes.
int txt_cells(const char* text, uint8_t* cells, int attr) {
  int n = 0;
  for (; text[n]; n++) {
    cells[n * 2] = static_cast<uint8_t>(text[n]);
    cells[n * 2 + 1] = static_cast<uint8_t>(attr);
  }
  return n;
}

constexpr int kVputsMax = 256;
constexpr uint32_t kTextMemEnd = 0xB8000 + 32768;   // eight 4 KB text pages

// The text runs on into the next row; it stops at the end of text memory.
void txt_vputs(const char* text, int x, int y, int attr) {
  uint8_t cells[kVputsMax * 2];
  char part[kVputsMax + 1];
  // Cuts the text to kVputsMax characters, which is what cells can hold.
  snprintf(part, sizeof part, "%s", text);
  int n = txt_cells(part, cells, attr);
  if (x < 1 || y < 1 || n == 0) return;
  // Rows are 160 bytes and positions count from 1: x 3, y 2 gives 0xB8000 + 160 + 4. The 64-bit
  // sum keeps a large y from wrapping back below the end check.
  uint64_t at = 0xB8000ull + static_cast<uint64_t>(y - 1) * 160 + static_cast<uint64_t>(x - 1) * 2;
  if (at >= kTextMemEnd) return;
  uint64_t bytes = static_cast<uint64_t>(n) * 2;
  if (at + bytes > kTextMemEnd) bytes = kTextMemEnd - at;
  dpmi_copyto(static_cast<uint32_t>(at), cells, static_cast<uint32_t>(bytes));
}

char* txt_pad(char* buf, int n) {
  if (n < 0) n = 0;
  int len = static_cast<int>(strlen(buf));
  // In the converter build a text of n or more characters stays whole and its own end is returned;
  // otherwise it is cut, so "abc" with n 2 becomes "ab".
  if (qob_converter() && len >= n) return buf + len;
  for (int i = len; i < n; i++) buf[i] = ' ';
  buf[n] = 0;
  return buf + n;
}

void txt_driveletters(const char* src, char* dst) {
  size_t k = 0;
  // Starts at 1 because the letter stands before the colon; the src[0] test keeps an empty text
  // from being read past its terminator. "c:/a;d:/b" gives "cd".
  for (size_t i = 1; src[0] && src[i]; i++)
    if (src[i] == ':' && isalpha(static_cast<unsigned char>(src[i - 1]))) dst[k++] = src[i - 1];
  dst[k] = 0;
}

// Each byte prints as at least three hex digits: "AB" gives "041,042." and an empty text just the
// line end.
void txt_hexdump(const char* text) {
  size_t n = strlen(text);
  for (size_t i = 0; i < n; i++)
    printf(i + 1 < n ? "%1.3x," : "%1.3x.", static_cast<unsigned>(static_cast<unsigned char>(text[i])));
  printf("\n");
}

void txt_cutnl(char* text) { text[strcspn(text, "\r\n")] = 0; }

// With to 0 the scan still runs on to the old terminator, so each match becomes the end of a
// piece.
void txt_replace(char* buf, int from, int to) {
  for (; *buf; buf++)
    if (*buf == static_cast<char>(from)) *buf = static_cast<char>(to);
}

void txt_getext(const char* src, char* dst) {
  // The first dot counts, even one in a folder name: "a.tar.gz" gives "tar". dst needs four bytes.
  const char* dot = strchr(src, '.');
  int k = 0;
  if (dot)
    for (const char* p = dot + 1; *p && k < 3; p++) dst[k++] = *p;
  dst[k] = 0;
}

void txt_cutext(char* text) {
  char* dot = strchr(text, '.');
  if (dot) *dot = 0;
}

// Counts bytes of value 13, so a last line without one is not counted; -1 means the file is absent
// or cannot be opened.
long txt_countlines(const char* path) {
  if (!qexist(path)) return -1;
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return -1;
  long count = 0;
  int c;
  while ((c = fgetc(f)) != EOF)
    if (c == 13) count++;
  qtfclose_build(f);
  return count;
}

int32_t txt_safemod(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return 0;   // INT32_MIN % -1 traps; the remainder is 0 anyway
  return a % b;
}

void txt_lerp(uint8_t* buf, int start, int end, int n) {
  if (n <= 0) return;
  // Dividing by n, not n - 1, leaves end itself out: 0 to 100 in 4 steps stores 0, 25, 50, 75.
  float step = static_cast<float>(end > start ? end - start : start - end) / static_cast<float>(n);
  if (end < start) step = -step;
  float v = static_cast<float>(start);
  for (int i = 0; i < n; i++) {
    buf[i] = static_cast<uint8_t>(static_cast<int>(v));
    v += step;
  }
}

int txt_splitwords(const char* text, char (*words)[kTxtScratch], int nbuf) {
  if (nbuf < 1) return 0;
  int count = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // One entry is kept back for the empty word that closes the list, so nbuf 4 takes at most three
  // words.
  while (*p && count < nbuf - 1) {
    while (*p == ' ') p++;
    if (!*p) break;
    int k = 0;
    while (*p && *p != ' ') {
      // Characters beyond the limit are read but dropped, so the rest of a long word does not
      // become the next word.
      if (k < kTxtScratch - 1) words[count][k++] = static_cast<char>(*p);
      p++;
    }
    words[count][k] = 0;
    count++;
  }
  words[count][0] = 0;
  return count;
}

void txt_after(int ch, const char* src, char* dst) {
  const char* p = strchr(src, ch);
  size_t k = 0;
  // strchr finds the terminator for ch 0, and stepping behind it would leave the string.
  if (p && ch != 0) {
    for (p++; *p; p++) {
      // Behind the first ch, a further one is dropped and the character after it taken as it is:
      // with '=', "a=b==c" gives "b=c".
      if (*p == static_cast<char>(ch)) {
        if (!p[1]) break;
        p++;
      }
      dst[k++] = *p;
    }
  }
  dst[k] = 0;
}

void txt_printquoted(const char* text, int delim) {
  int inside = 0;
  for (const char* p = text; *p; p++) {
    // Escapes act outside the quotes too, and since they are handled before the delimiter test, an
    // escaped delimiter does not switch inside.
    if (*p == '\\') {
      if (!p[1]) break;
      p++;
      if (*p == 'n')
        con_print("\n");
      else if (*p == 'r')
        con_print("\r");
      else if (*p == 'c')
        con_clrscr();
      else if (*p == 'h')
        con_homecursor();
      continue;
    }
    if (*p == static_cast<char>(delim)) {
      inside = !inside;
      continue;
    }
    if (inside) con_putch(static_cast<unsigned char>(*p));
  }
}

void txt_unquote(const char* text, int delim, char* out) {
  int inside = 0;
  int k = 0;
  // The bound leaves room for the terminator, so out needs at most kTxtScratch bytes.
  for (const char* p = text; *p && k < kTxtScratch - 1; p++) {
    if (*p == static_cast<char>(delim)) {
      inside = !inside;
      continue;
    }
    if (!inside) continue;
    // Reached only inside quotes; an escape other than \\, \n or \r, an escaped delimiter
    // included, stores a space.
    if (*p == '\\') {
      if (!p[1]) break;
      p++;
      out[k++] = *p == '\\' ? '\\' : *p == 'n' ? 10 : *p == 'r' ? 13 : ' ';
      continue;
    }
    out[k++] = *p;
  }
  out[k] = 0;
}

int txt_freearray(void** array, int n) {
  for (int i = 0; array && i < n; i++) {
    free(array[i]);
    // Clearing the entry lets a second call pass over it, as free accepts null. The array itself
    // is not freed.
    array[i] = nullptr;
  }
  return n;
}

int txt_countwords(const char* text) {
  int count = 0;
  // Starting as a space makes a word at the very beginning count.
  char prev = ' ';
  for (const char* p = text; *p; p++) {
    if (*p != ' ' && prev == ' ') count++;
    prev = *p;
  }
  return count;
}

void txt_lowercopy(const char* src, char* dst) {
  size_t i = 0;
  for (; src[i]; i++) dst[i] = static_cast<char>(tolower(static_cast<unsigned char>(src[i])));
  dst[i] = 0;
}

void txt_uppercopy(const char* src, char* dst) {
  size_t i = 0;
  for (; src[i]; i++) dst[i] = static_cast<char>(toupper(static_cast<unsigned char>(src[i])));
  dst[i] = 0;
}

// Stops only at delim or when size - 1 characters are stored; the source has no other way to end
// the read.
void txt_readcb(int (*source)(), char* buf, int delim, int size) {
  if (size < 1) return;
  int k = 0;
  while (k < size - 1) {
    int c = source();
    buf[k] = static_cast<char>(c);
    if (static_cast<char>(c) == static_cast<char>(delim)) break;
    k++;
  }
  // Overwrites the delimiter stored just before the break, so it is not part of the result.
  buf[k] = 0;
}
