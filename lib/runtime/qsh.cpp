// Script host: the main() block reader and its statements (write, PlayAudio, labels, comments).
#include "qobos/qsh.h"

#include <cstring>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/con.h"
#include "qobos/msb.h"
#include "qobos/qobsys.h"
#include "qobos/qobsnd.h"
#include "qobos/tok.h"

// Runs a small script: qsh_startup takes its path from the configuration, and qsh_run opens it,
// finds the "main()" word and hands the stream to qsh_statement one statement at a time. The
// stream's position is the only script state, so a reader must leave it behind what it used.
// Statements answer 0 to go on, 1 at the closing brace, 2 on a syntax error and 3 when no word is
// left; qsh_run turns these into result codes of its own.
static const char* qsh_cfgvalue(const char* group, const char* var) {
  const char* v = qob_converter() ? cfg_get_strict(group, var) : cfg_get(group, var);
  return v ? v : "";
}

int32_t qsh_findfunc(FILE* f, const char* name) {
  char func[kQshWordSize];
  snprintf(func, sizeof func, "%s()", name);
  if (cfg_findtoken(f, func) != 0) return 1;
  char brace[kQshWordSize];
  tok_readword(f, brace, sizeof brace);  // the opening brace, not compared
  return 0;
}

// <group>.<key>% into the configured value. 0 replaced; 1 malformed.
static int32_t qsh_lookuparg(const char* arg, char* word, size_t size) {
  size_t n = strlen(arg);
  const char* dot = strchr(arg, '.');
  // With '%' as the last byte, a dot found at all stands before it, so the search for '%' behind
  // the dot below cannot fail. "snd.intro%" gives the group "snd" and the key "intro=".
  if (n == 0 || arg[n - 1] != '%' || !dot) return 1;
  char group[kQshWordSize], key[kQshWordSize + 1];
  snprintf(group, sizeof group, "%.*s", static_cast<int>(dot - arg), arg);
  const char* pct = strchr(dot + 1, '%');
  snprintf(key, sizeof key, "%.*s=", static_cast<int>(pct - dot - 1), dot + 1);
  snprintf(word, size, "%s", qsh_cfgvalue(group, key));
  return 0;
}

int32_t qsh_cfgarg(FILE* f, char* word, size_t size) {
  char arg[kQshWordSize];
  if (tok_readword(f, arg, sizeof arg) != 0) return 1;
  return qsh_lookuparg(arg, word, size);
}

static int32_t qsh_syntax(const char* word) {
  char line[kQshWordSize + 64];
  snprintf(line, sizeof line, "QOBOS Scriting Host: Syntax error \"%s\".\n", word);
  msb_erradd(line);
  return 2;
}

int32_t qsh_statement(FILE* f) {
  char word[kQshWordSize];
  if (tok_readword(f, word, sizeof word) != 0) return 3;
  size_t n = strlen(word);
  // A '}' anywhere in the word ends the script, and this test comes before the label test: "x}:"
  // ends it too.
  if (strchr(word, '}')) return 1;
  if (n > 0 && word[n - 1] == ':') return 0;
  if (strcmp(word, "PlayAudio") == 0) {
    // A malformed or missing argument leaves the word itself as the name: its
    // play fails harmlessly and the script goes on.
    qsh_cfgarg(f, word, sizeof word);
    char line[kQshWordSize + 80];
    snprintf(line, sizeof line, "QOBOS Scripting Host: Attempting to play audiofile \"%s\".\n", word);
    msb_write(line);
    qobsnd_playfile(word, 1);
    return 0;
  }
  if (strcmp(word, "//") == 0) {
    tok_skipline(f);
    return 0;
  }
  if (strcmp(word, "write") == 0) {
    char text[kTokSize];
    tok_getquoted(f, text);
    con_print(text);
    return 0;
  }
  return qsh_syntax(word);
}

int32_t qsh_run(const char* path) {
  if (!path) path = "";
  char line[kDosMaxPath * 2 + 80];
  snprintf(line, sizeof line, "QOBOS Scripting Host event: Now attempting to execute script %s.", path);
  msb_write(line);
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 1;
  // Stays 4 when the file runs out before a closing brace; 2 means no main() and 3 a syntax error.
  int32_t result = 4;
  if (qsh_findfunc(f, "main") != 0) {
    result = 2;
  } else {
    while (!feof(f)) {
      int32_t r = qsh_statement(f);
      if (r == 0) continue;
      if (r == 1) result = 0;
      if (r == 2) {
        // qsh_syntax has already offered the offending word to the error buffer; this line only
        // follows it.
        msb_erradd("QOBOS Scripting Host: Syntax error.\n");
        result = 3;
      }
      break;
    }
  }
  fclose(f);
  return result;
}

void qsh_startup() {
  char path[kCfgValueSize];
  snprintf(path, sizeof path, "%s", qsh_cfgvalue("startup", "startscript="));
  int32_t r = qsh_run(path);
  if (r != 0) {
    char line[80];
    snprintf(line, sizeof line, "QOBOS Scripting Host: Error number %u occured.\n", static_cast<unsigned>(r));
    con_print(line);
    msb_erradd(line);
  } else {
    msb_erradd("QOBOS Scripting Host: Script successfully executed.\n");
  }
}
