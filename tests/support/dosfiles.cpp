// Whole files at DOS paths and temporary streams, for unit tests.
#include "dosfiles.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform.h"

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

FILE* stream_of(const std::string& bytes) {
  FILE* f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}
