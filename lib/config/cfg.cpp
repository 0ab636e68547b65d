// Configuration lookup: groups and variables of c:/qobos.cfg, and the word scanners.
#include "qobos/cfg.h"

#include <cstring>

#include "platform.h"
#include "qobos/msb.h"  // up: records a missing group in the message file
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tok.h"

cfgstate_rec cfgstate;

void cfg_reset() { cfgstate = {}; }

static int readword(FILE* f, char* buf) { return tok_readword(f, buf, kCfgValueSize); }

int cfg_findtriple(FILE* f, const char* a, const char* b, const char* c) {
  char w[kCfgValueSize];
  while (!feof(f)) {
    readword(f, w);
    if (strcmp(w, a) != 0) continue;
    readword(f, w);
    if (strcmp(w, b) != 0) continue;
    readword(f, w);
    if (strcmp(w, c) == 0) return 0;
  }
  return 1;
}

int cfg_findpair(FILE* f, const char* a, const char* b) {
  char w[kCfgValueSize];
  while (!feof(f)) {
    readword(f, w);
    if (strcmp(w, a) != 0) continue;
    readword(f, w);
    if (strcmp(w, b) == 0) return 0;
  }
  return 1;
}

int cfg_findtoken(FILE* f, const char* word) {
  char w[kCfgValueSize];
  while (!feof(f)) {
    if (readword(f, w) != 0) break;
    if (strcmp(w, word) == 0) return 0;
  }
  return 1;
}

// Group search, then variable search inside the group. 0 the stream stands
// behind the variable word; 1 group missing (logged); 2 variable missing.
static int find_variable(FILE* f, const char* group, const char* var) {
  char w[kCfgValueSize];
  for (;;) {
    readword(f, w);
    if (strcmp(w, "begin") == 0) {
      readword(f, w);
      if (strcmp(w, group) == 0) break;
    }
    if (feof(f)) {
      char line[kCfgValueSize + 40];
      snprintf(line, sizeof line, "?Cannot find specified group(%s)", group);
      msb_write(line);
      return 1;
    }
  }
  for (;;) {
    readword(f, w);
    if (strcmp(w, "end.") == 0 || strcmp(w, "end") == 0 || feof(f)) return 2;
    if (strcmp(w, var) == 0) return 0;
  }
}

// The byte of c:/qobos.cfg's first byte takes the place of a value's leading '%'.
static void percent_rule(int firstbyte) {
  if (cfgstate.value[0] == '%') cfgstate.value[0] = static_cast<char>(firstbyte);
}

const char* cfg_read(const char* path, const char* group, const char* var) {
  if (!group || !var) return nullptr;
  int firstbyte = qcfgfirstbyte();
  FILE* f = path ? dos_fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  cfgstate.value[0] = 0;
  if (find_variable(f, group, var) != 0) {
    fclose(f);
    return cfgstate.value;
  }
  long pos = ftell(f);
  cfgstate.cfg_valuepos = static_cast<int32_t>(pos);
  // Line start: walk back from the byte behind the '=' to the previous line end.
  long p = pos;
  while (p > 0) {
    if (fseek(f, p, SEEK_SET) != 0) break;
    int c = fgetc(f);
    if (c == 10 || c == 13) {
      p++;
      break;
    }
    p--;
  }
  cfgstate.cfg_linepos = static_cast<int32_t>(p + 1);
  fseek(f, pos, SEEK_SET);
  int c;
  do {
    c = fgetc(f);
  } while (c == ' ');
  if (c != EOF) ungetc(c, f);
  if (c == '"') {
    tok_getquoted2(f, cfgstate.value);
    fclose(f);
    return cfgstate.value;
  }
  readword(f, cfgstate.value);
  cfgstate.cfg_valuelen = static_cast<int32_t>(strlen(cfgstate.value));
  fclose(f);
  percent_rule(firstbyte);
  return cfgstate.value;
}

const char* cfg_filepath() { return qob_converter() ? kCfgPathConverter : kCfgPath; }

int cfg_locate(char* buf) {
  snprintf(buf, kCfgPathSize, "%s", kCfgPath);
  if (qexist(kCfgPath)) return 0;
  if (qexist(kCfgLocalPath)) {
    snprintf(buf, kCfgPathSize, "%s", kCfgLocalPath);
    return 0;
  }
  return 1;
}

const char* cfg_get(const char* group, const char* var) {
  if (qob_converter()) return cfg_get_strict(group, var);
  char path[kCfgPathSize];
  if (cfg_locate(path) != 0) return nullptr;
  return cfg_read(path, group, var);
}

const char* cfg_get_strict(const char* group, const char* var) {
  cfgstate.value[0] = 0;
  if (!group || !var) return cfgstate.value;
  int firstbyte = qcfgfirstbyte();
  const char* path = kCfgPathConverter;
  if (!qexist(path)) {
    path = kCfgLocalPath;
    if (!qexist(path)) {
      msb_write("Fatal error: System configuration file not found. (qobos.cfg)");
      return cfgstate.value;
    }
  }
  FILE* f = qtfopen(path, "rb");
  if (!f) return cfgstate.value;
  if (find_variable(f, group, var) != 0) {
    qtfclose(f);
    return cfgstate.value;
  }
  cfgstate.cfg_valuepos = static_cast<int32_t>(ftell(f));
  readword(f, cfgstate.value);
  cfgstate.cfg_valuelen = static_cast<int32_t>(strlen(cfgstate.value));
  qtfclose(f);
  percent_rule(firstbyte);
  return cfgstate.value;
}

const char* cfg_getpath(const char* name) {
  char key[kCfgValueSize];
  snprintf(key, sizeof key, "%s=", name ? name : "");
  return cfg_get("path", key);
}
