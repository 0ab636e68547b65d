// A private temporary folder for the file-backed fuzz targets, removed at exit.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& fuzz_tmpdir() {
  static std::string dir;
  if (dir.empty()) {
    const char* t = getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/qobosfuzzXXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    dir = tmpl;
    atexit([] {
      for (const char* name : {"/in", "/out"}) remove((dir + name).c_str());
      rmdir(dir.c_str());
    });
  }
  return dir;
}

// The bytes as the file DIR/in; its path.
inline std::string fuzz_putfile(const uint8_t* data, size_t size) {
  std::string path = fuzz_tmpdir() + "/in";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
  return path;
}
