// The drive folder of a fuzz run: made once under /tmp, never the user's QOBOS_ROOT, removed at exit.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& fuzz_rootpath() {
  static std::string path;
  return path;
}

inline void fuzz_rootremove() {
  std::error_code ec;
  if (!fuzz_rootpath().empty()) std::filesystem::remove_all(fuzz_rootpath(), ec);
}

// Points QOBOS_ROOT at a fresh folder "/tmp/<tag>XXXXXX" on the first call.
inline void fuzz_root(const char* tag) {
  if (!fuzz_rootpath().empty()) return;
  std::string tmpl = std::string("/tmp/") + tag + "XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  fuzz_rootpath() = tmpl;
  setenv("QOBOS_ROOT", tmpl.c_str(), 1);
  atexit(fuzz_rootremove);
}
