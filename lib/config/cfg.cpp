// Configuration lookup: groups and variables of c:/qobos.cfg, and the word scanners.
#include "qobos/cfg.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tok.h"

cfgstate_rec cfgstate;

// The configuration files as the lookups read them. A start makes dozens of
// lookups; each file is read once, and again only after the program has
// changed a file of its name or run another program (dos_unchanged).
constexpr int kCfgKept = 4;
constexpr size_t kCfgKeptMax = 1 << 20;  // read in one call up to this size
struct cfgkept {
  std::string path;  // as the lookup named it; empty: unused
  uint32_t changes = 0;  // dos_changes() when it was read
  bool there = false;
  std::string bytes;
};
struct cfgkeep_rec {
  int next = 0;  // the entry a new path takes when all are used
  std::array<cfgkept, kCfgKept> files;
};
static cfgkeep_rec cfgkeep;

void cfg_reset() {
  cfgstate = {};
  cfgkeep = {};
}

static const cfgkept& cfg_kept(const char* path) {
  cfgkept* k = nullptr;
  for (cfgkept& e : cfgkeep.files)
    if (!e.path.empty() && e.path == path) k = &e;
  if (k && dos_unchanged(k->changes, path)) return *k;
  if (!k) {
    k = &cfgkeep.files[static_cast<size_t>(cfgkeep.next)];
    cfgkeep.next = (cfgkeep.next + 1) % kCfgKept;
  }
  *k = {};
  k->path = path;
  k->changes = dos_changes();
  // One open, fstat, read and close where it can; the stream otherwise (an
  // empty file, a failure), which then says what the open does.
  std::vector<uint8_t> whole;
  size_t len = 0;
  dos_id id;
  if (dos_readfile(path, &whole, kCfgKeptMax, &len, &id) == 0) {
    k->there = true;
    k->bytes.assign(reinterpret_cast<const char*>(whole.data()), len);
    return *k;
  }
  FILE* f = dos_fopen(path, "rb");
  k->there = f != nullptr;
  if (f) {
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) k->bytes.append(block, n);
    fclose(f);
  }
  return *k;
}

// What opening the file would do, answered from its kept bytes. The converter
// build's opens are tracked, so each takes a slot as the real one would.
// The kept file, nullptr where the open would fail.
static const cfgkept* cfg_there(const char* path, bool tracked) {
  const cfgkept& k = cfg_kept(path);
  return k.there && (!tracked || qtfcharge()) ? &k : nullptr;
}

int cfg_exists(const char* path) {
  if (!path) return 0;
  return cfg_there(path, qob_converter()) != nullptr ? 1 : 0;
}

// A stream over the file's kept bytes (close it with fclose); nullptr where
// the open would fail.
static FILE* cfg_open(const char* path, bool tracked) {
  const cfgkept* k = cfg_there(path, tracked);
  if (!k) return nullptr;
  static char empty[1];
  return fmemopen(k->bytes.empty() ? empty : const_cast<char*>(k->bytes.data()), k->bytes.size(), "rb");
}

// qcfgfirstbyte from the kept bytes.
static int cfg_firstbyte(bool tracked) {
  const char* path = cfg_filepath();
  const cfgkept* k = cfg_there(path, tracked);
  return !k || k->bytes.empty() ? '%' : static_cast<uint8_t>(k->bytes[0]);
}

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

int cfg_readsection(const char* group, char** names, int capacity) {
  // The kept bytes, as every lookup of the start reads them.
  FILE* f = group ? cfg_open(kCfgPath, false) : nullptr;
  if (!f) return -1;
  if (cfg_findpair(f, "begin", group) != 0) {
    fclose(f);
    return -1;
  }
  int count = 0;
  char w[kCfgValueSize];
  while (tok_readword(f, w, sizeof w) == 0 && strcmp(w, "end.") != 0) {
    size_t n = strlen(w);
    if (n == 0 || w[n - 1] != '=') continue;
    if (names && count < capacity) {
      char* name = static_cast<char*>(calloc(kCfgValueSize, 1));
      if (name) memcpy(name, w, n - 1);
      names[count] = name;
    }
    count++;
  }
  fclose(f);
  return count;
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
  int firstbyte = cfg_firstbyte(false);
  FILE* f = path ? cfg_open(path, false) : nullptr;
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
  if (cfg_there(kCfgPath, false)) return 0;
  if (cfg_there(kCfgLocalPath, false)) {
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
  int firstbyte = cfg_firstbyte(true);
  const char* path = kCfgPathConverter;
  if (!cfg_there(path, true)) {
    path = kCfgLocalPath;
    if (!cfg_there(path, true)) {
      msb_write("Fatal error: System configuration file not found. (qobos.cfg)");
      return cfgstate.value;
    }
  }
  FILE* f = cfg_open(path, true);
  if (!f) return cfgstate.value;
  if (find_variable(f, group, var) != 0) {
    fclose(f);
    return cfgstate.value;
  }
  cfgstate.cfg_valuepos = static_cast<int32_t>(ftell(f));
  readword(f, cfgstate.value);
  cfgstate.cfg_valuelen = static_cast<int32_t>(strlen(cfgstate.value));
  fclose(f);
  percent_rule(firstbyte);
  return cfgstate.value;
}

const char* cfg_getpath(const char* name) {
  char key[kCfgValueSize];
  snprintf(key, sizeof key, "%s=", name ? name : "");
  return cfg_get("path", key);
}
