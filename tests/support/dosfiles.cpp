// Whole files at DOS paths and temporary streams, for unit tests.
#include "dosfiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform.h"
#include "progrun.h"

// Moves whole files between strings and DOS paths, lists host folders and makes temporary streams
// without a lasting name. Paths go through dos_fopen, while folder_names and stream_of work on the
// host's file system directly.
void dosfile_put(const char* dospath, const std::string& bytes) {
  FILE* f = dos_fopen(dospath, "wb");
  ASSERT_NE(f, nullptr) << dospath;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string dosfile_get(const char* dospath) {
  FILE* f = dos_fopen(dospath, "rb");
  if (!f) return "<missing>";
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  fclose(f);
  return s;
}

std::vector<std::string> folder_names(const std::string& hostdir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(hostdir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

FILE* stream_of(const std::string& bytes) {
  std::string name = tmp_folder() + "/qobstream.XXXXXX";
  // mkstemp overwrites the X's in place, so it needs a writable copy, terminator included.
  std::vector<char> buf(name.c_str(), name.c_str() + name.size() + 1);
  int fd = mkstemp(buf.data());
  if (fd < 0) return nullptr;
  // The name goes at once; the data lives until the stream is closed, so nothing is left in the
  // folder.
  unlink(buf.data());
  FILE* f = fdopen(fd, "w+b");
  if (!f) {
    // A failed fdopen leaves the descriptor open and still owned here.
    close(fd);
    return nullptr;
  }
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}
