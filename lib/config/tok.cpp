// Token readers: words, quoted strings with escapes, skips and guarded line reads.
#include "qobos/tok.h"

#include <cstring>

#include "platform.h"
#include "qobos/qobapp.h"  // up: an over-long line ends the program

// White space as the "%s" conversion knows it.
static bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int tok_readpiece(FILE* f, char* buf, size_t size) {
  size_t k = 0;
  int c;
  do {
    c = fgetc(f);
  } while (c != EOF && is_space(c));
  if (c == EOF) {
    if (size > 0) buf[0] = 0;
    return -1;
  }
  while (c != EOF && !is_space(c) && k + 1 < size) {
    buf[k++] = static_cast<char>(c);
    c = fgetc(f);
  }
  if (c != EOF) ungetc(c, f);
  if (size > 0) buf[k] = 0;
  return c != EOF && !is_space(c) ? 1 : 0;
}

int tok_readword(FILE* f, char* buf, size_t size) {
  int r = tok_readpiece(f, buf, size);
  if (r < 0) return -1;
  if (r == 1) {
    int c;
    while ((c = fgetc(f)) != EOF && !is_space(c)) {
    }
    if (c != EOF) ungetc(c, f);
  }
  return 0;
}

// Escape rules of the quoted-string readers.
enum quotemode {
  kQuoteGet,    // tok_getquoted: \" keeps the backslash and the quote closes
  kQuoteGet2,   // tok_getquoted2: \" is a quote
  kQuoteSkip,   // tok_skipstr: \r is the letter r, \" closes, \x is x
  kQuoteSkip2,  // tok_skipstr2: as tok_skipstr, \" is a quote
};

// Reads the text of a quoted string (the opening quote already read) into buf,
// keeping at most kTokSize - 1 bytes; stops behind the closing quote or at the
// end of the file. Result: the number of bytes stored.
static int read_quoted(FILE* f, char* buf, quotemode mode) {
  int k = 0;
  auto put = [&](int c) {
    if (buf && k < kTokSize - 1) buf[k++] = static_cast<char>(c);
  };
  bool skipmode = mode == kQuoteSkip || mode == kQuoteSkip2;
  bool quoteescape = mode == kQuoteGet2 || mode == kQuoteSkip2;
  for (;;) {
    int c = fgetc(f);
    if (c == EOF || c == '"') break;
    if (c != '\\') {
      put(c);
      continue;
    }
    int e = fgetc(f);
    if (e == EOF) {
      // A backslash at the very end is ordinary text.
      if (!skipmode) put('\\');
      break;
    }
    if (e == '0') {
      put(0);
    } else if (e == 'n') {
      put(13);
    } else if (e == 'r') {
      put(skipmode ? 'r' : 14);
    } else if (e == '"' && quoteescape) {
      put('"');
    } else if (skipmode) {
      if (e == '"') break;
      put(e);
    } else {
      // Not an escape: the backslash is text and the byte is read again.
      put('\\');
      ungetc(e, f);
    }
  }
  if (buf) buf[k] = 0;
  return k;
}

static void getquoted(FILE* f, char* buf, quotemode mode) {
  char scratch[kTokSize];
  if (!buf) buf = scratch;
  int c;
  do {
    c = fgetc(f);
  } while (c == ' ');
  if (c != '"') {
    if (c != EOF) ungetc(c, f);
    tok_readword(f, buf, kTokSize);
    return;
  }
  int k = read_quoted(f, buf, mode);
  c = fgetc(f);
  if (c == ';') {
    tok_skipline(f);
    return;
  }
  if (k < kTokSize - 1) {
    buf[k++] = 13;
    buf[k] = 0;
  }
}

void tok_getquoted(FILE* f, char* buf) { getquoted(f, buf, kQuoteGet); }
void tok_getquoted2(FILE* f, char* buf) { getquoted(f, buf, kQuoteGet2); }
void tok_skipquoted(FILE* f) { getquoted(f, nullptr, kQuoteGet); }

void tok_skipstr(FILE* f) {
  if (tok_skipto('"', f) == 0) read_quoted(f, nullptr, kQuoteSkip);
}

void tok_skipstr2(FILE* f) {
  if (tok_skipto('"', f) == 0) read_quoted(f, nullptr, kQuoteSkip2);
}

int tok_skipto(int ch, FILE* f) {
  int c;
  while ((c = fgetc(f)) != EOF)
    if (c == static_cast<unsigned char>(ch)) return 0;
  return -1;
}

int tok_skiptoany(const char* set, FILE* f) {
  int c;
  while ((c = fgetc(f)) != EOF)
    if (c != 0 && strchr(set, c)) return 0;
  return -1;
}

int tok_skipline(FILE* f) {
  int c;
  do {
    c = fgetc(f);
  } while (c != EOF && c != 13);
  return c;
}

int tok_peekc(FILE* f) {
  int c = fgetc(f);
  if (c == EOF) return 255;
  ungetc(c, f);
  return c;
}

int tok_peekword(FILE* f) {
  char word[kTokSize];
  long at = ftell(f);
  tok_readword(f, word, sizeof word);
  if (at >= 0) {
    clearerr(f);
    fseek(f, at, SEEK_SET);
  }
  return 0;
}

struct tokstate_rec {
  char found[kTokSize] = {};
};
static tokstate_rec tokstate;

const char* tok_findkey(const char* path, const char* key) {
  FILE* f = path && key ? dos_fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  char word[kTokSize];
  const char* result = nullptr;
  size_t keylen = strlen(key);
  while (tok_readword(f, word, sizeof word) == 0) {
    size_t n = strlen(word);
    if (n == 0 || word[n - 1] != '=' || n != keylen || strcmp(word, key) != 0) continue;
    if (tok_readword(f, tokstate.found, sizeof tokstate.found) == 0) result = tokstate.found;
    break;
  }
  fclose(f);
  return result;
}

void tok_gettoken(FILE* f, char* buf, int delim, size_t size) {
  size_t k = 0;
  int c;
  while ((c = fgetc(f)) != EOF && c != static_cast<unsigned char>(delim))
    if (k + 1 < size) buf[k++] = static_cast<char>(c);
  if (size > 0) buf[k] = 0;
}

constexpr int kLineGuard = 256;   // a line of this many characters ends the program

static void skipline_guarded(FILE* f) {
  int n = 0;
  int c;
  while ((c = fgetc(f)) != EOF && c != 13 && c != 0) {
    if (++n >= kLineGuard) {
      fclose(f);
      qobapp_terminate();
      return;
    }
  }
  fgetc(f);
}

void tok_skipline255(FILE* f) { skipline_guarded(f); }

void tok_getline255(FILE* f) {
  int c;
  do {
    c = fgetc(f);
  } while (c == ' ');
  if (c != EOF) ungetc(c, f);
  skipline_guarded(f);
}
