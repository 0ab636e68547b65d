// Configuration writer and group listing: edits as whole-file rewrites, and the variable names of a group.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tok.h"

// The whole file; false when it cannot be opened or read.
static bool cfg_slurp(const char* path, std::string& out) {
  FILE* f = qtfopen_build(path, "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !ferror(f);
  qtfclose_build(f);
  return ok;
}

// The new bytes go into a file of their own in the same folder, which replaces
// the old one only when it is complete: a failure leaves the old file whole.
static bool cfg_replacefile(const char* path, const std::string& bytes) {
  char tmp[kQPathSize];
  FILE* f = dos_tmpfile(path, tmp, sizeof tmp);
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (dos_tmpclose(f) != 0) ok = false;
  if (ok && dos_replace(tmp, path) == 0) return true;
  dos_remove(tmp);
  return false;
}

// Removes count bytes at offset (fewer at the end of the file) and puts text
// there. 0 done; 1 the file is shorter than offset, or cannot be read or rewritten.
static int cfg_splice(const char* path, long offset, long count, const char* text) {
  std::string s;
  if (!path || offset < 0 || !cfg_slurp(path, s) || s.size() < static_cast<size_t>(offset)) return 1;
  size_t at = static_cast<size_t>(offset);
  size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  if (n > s.size() - at) n = s.size() - at;
  s.replace(at, n, text ? text : "");
  return cfg_replacefile(path, s) ? 0 : 1;
}

int cfg_fileinsert(const char* path, long offset, const char* text) { return cfg_splice(path, offset, 0, text); }

int cfg_filedelete(const char* path, long offset, long count) { return cfg_splice(path, offset, count, ""); }

static bool cfg_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A text the file can hold as one word that a lookup reads back whole.
static bool cfg_oneword(const char* w) {
  size_t n = strlen(w);
  if (n == 0 || n >= static_cast<size_t>(kCfgValueSize) - 1) return false;
  for (const char* c = w; *c; c++)
    if (cfg_space(*c)) return false;
  return w[0] != '"';
}

// End of the value that a lookup found behind pos: a quoted string through its
// closing quote and a ';' behind it (standard build), else the next word. pos itself when the next
// word is the group's closing word, which is no value.
static size_t cfg_valueend(const std::string& s, size_t pos, bool quotes) {
  size_t p = pos;
  while (p < s.size() && s[p] == ' ') p++;
  if (quotes && p < s.size() && s[p] == '"') {
    for (p++; p < s.size(); p++) {
      if (s[p] == '\\' && p + 1 < s.size())
        p++;
      else if (s[p] == '"')
        return p + 1 < s.size() && s[p + 1] == ';' ? p + 2 : p + 1;  // the ';' belongs to the quotes
    }
    return s.size();
  }
  while (p < s.size() && cfg_space(s[p])) p++;
  size_t w = p;
  while (p < s.size() && !cfg_space(s[p])) p++;
  std::string word = s.substr(w, p - w);
  if (word == "end." || word == "end") return pos;
  return p;
}

// The bytes of a variable and its value, with its whole line when nothing else stands on it.
static void cfg_varrange(const std::string& s, size_t from, size_t to, size_t* start, size_t* count) {
  size_t ls = from;
  while (ls > 0 && (s[ls - 1] == ' ' || s[ls - 1] == '\t')) ls--;
  size_t le = to;
  while (le < s.size() && (s[le] == ' ' || s[le] == '\t')) le++;
  bool linestart = ls == 0 || s[ls - 1] == '\n' || s[ls - 1] == '\r';
  bool lineend = le == s.size() || s[le] == '\n' || s[le] == '\r';
  if (linestart && lineend) {
    if (le < s.size()) le += (s[le] == '\r' && le + 1 < s.size() && s[le + 1] == '\n') ? 2 : 1;
    *start = ls;
    *count = le - ls;
    return;
  }
  *start = from;
  *count = to - from;
}

static int cfg_write_at(const char* path, const char* group, const char* name, const char* value) {
  bool conv = qob_converter();
  if (!value) value = "";
  FILE* f = path ? qtfopen_build(path, "rb") : nullptr;
  if (!f) return 1;
  bool missing = !group || cfg_findpair(f, "begin", group) != 0;
  long groupend = ftell(f);
  qtfclose_build(f);
  if (!group || !name || !cfg_oneword(name) || (*value && !cfg_oneword(value))) return 2;
  char text[2 * kCfgValueSize + 40];
  if (missing) {
    if (!*value && !conv) return 0;
    std::string s;
    if (!cfg_slurp(path, s) || s.size() < 4 || !cfg_oneword(group)) return 2;
    // Behind the "rem " of a generated file, else before everything, so no group is split.
    long at = s.compare(0, 4, "rem ") == 0 ? 4 : 0;
    snprintf(text, sizeof text, "begin %s\n%s= %s\nend.\n", group, name, value);
    return cfg_splice(path, at, 0, text) ? 2 : 0;
  }
  char var[kCfgValueSize + 1];
  snprintf(var, sizeof var, "%s=", name);
  cfgstate.cfg_valuepos = -1;
  if (conv)
    cfg_get_strict(group, var);
  else
    cfg_read(path, group, var);
  if (cfgstate.cfg_valuepos < 0) {
    if (!*value && !conv) return 0;
    snprintf(text, sizeof text, "\n%s= %s", name, value);
    return cfg_splice(path, groupend, 0, text) ? 2 : 0;
  }
  // The positions of the lookup just made, on the bytes it read.
  std::string s;
  size_t pos = static_cast<size_t>(cfgstate.cfg_valuepos);
  if (!cfg_slurp(path, s) || pos > s.size() || pos < strlen(var)) return 2;
  size_t end = cfg_valueend(s, pos, !conv);
  if (*value || conv) {
    snprintf(text, sizeof text, " %s", value);
    return cfg_splice(path, static_cast<long>(pos), static_cast<long>(end - pos), text) ? 2 : 0;
  }
  size_t start, count;
  cfg_varrange(s, pos - strlen(var), end, &start, &count);
  return cfg_splice(path, static_cast<long>(start), static_cast<long>(count), "") ? 2 : 0;
}

// The read, the edits and their renames under the lock beside the file, so two
// programs setting variables at once both keep their edit. A configuration
// that is a link is edited where the link leads, its temporary file beside
// that file, so the link stays and the file it names gets the edit.
int cfg_write(const char* path, const char* group, const char* name, const char* value) {
  if (qob_converter()) path = kCfgPathConverter;
  if (!path) return 1;
  char real[kCfgPathSize];
  int link = dos_linktarget(path, real, sizeof real);
  if (link < 0) return 1;
  const char* at = link == 0 ? real : path;
  int lock = dos_lock(at);
  if (lock < 0) return dos_filekind(at) == 1 ? 2 : 1;
  int r = cfg_write_at(at, group, name, value);
  dos_unlock(lock);
  return r;
}

int cfg_write(const char* group, const char* name, const char* value) {
  return cfg_write(kCfgPathConverter, group, name, value);
}

int cfg_set(const char* group, const char* name, const char* value) {
  char path[kCfgPathSize];
  if (cfg_locate(path) != 0) return 1;
  return cfg_write(path, group, name, value);
}
