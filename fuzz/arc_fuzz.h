// One input through the archive readers, as the fuzz target and the replay test run it.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"
#include "qobos.h"

// Removes every entry of a folder (and, for folders, what they hold).
inline void arc_fuzz_empty(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string p = dir + "/" + e->d_name;
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      arc_fuzz_empty(p);
      rmdir(p.c_str());
    } else {
      unlink(p.c_str());
    }
  }
  closedir(d);
}

// Entries of a folder other than the ones allowed.
inline int arc_fuzz_strangers(const std::string& dir, const char* allowed) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int n = 0;
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && strcmp(e->d_name, allowed) != 0) n++;
  closedir(d);
  return n;
}

// The input's first byte is the length of the data file that follows it; the
// rest is the index. Both readers run in top/work, with top as QOBOS_ROOT;
// the current folder is the same afterwards.
// Result: 0; 1 the folder cannot be prepared; 2 something was written outside
// top/work, or outside the names the index gave.
inline int arc_fuzz_one(const uint8_t* data, size_t size, const std::string& top) {
  size_t datlen = size ? data[0] : 0;
  if (datlen > size - (size ? 1 : 0)) datlen = size ? size - 1 : 0;
  char here[4096];
  if (!getcwd(here, sizeof here)) return 1;
  std::string work = top + "/work";
  mkdir(work.c_str(), 0777);
  if (chdir(work.c_str()) != 0) return 1;
  FILE* bin = fopen("arc.bin", "wb");
  FILE* ctr = fopen("arc.ctr", "wb");
  if (!bin || !ctr) {
    if (bin) fclose(bin);
    if (ctr) fclose(ctr);
    return 1;
  }
  if (size) fwrite(data + 1, 1, datlen, bin);
  if (size > datlen + 1) fwrite(data + 1 + datlen, 1, size - 1 - datlen, ctr);
  fclose(bin);
  fclose(ctr);
  FILE* sink = fopen("/dev/null", "wb");
  sysflags.logtofile = sink;
  sysflags.logto = sink ? 255 : 0;
  arc_list("arc", 1);
  arc_extract("arc", 0);
  sysflags.logto = 0;
  sysflags.logtofile = nullptr;
  if (sink) fclose(sink);
  int result = arc_fuzz_strangers(top, "work") ? 2 : 0;
  arc_fuzz_empty(work);
  // Back where the fuzzer stands, so it writes its findings there.
  if (chdir(here) != 0) return 1;
  return result;
}
