// Application runtime: the library's main, start-up, shutdown and application information.
#pragma once

// Which library build a program links: the standard one (volp) or the converter one.
enum qobbuild : int {
  kBuildStandard = 0,   // library version 0.6205
  kBuildConverter = 1,  // library version 0.6204
};

// Fixed information of one program; a missing text reads "(undefined)".
struct appinfo {
  const char* name;
  double version;
  const char* author;
  const char* description;
  const char* usage;
  unsigned argsrequired;
  const char* flags;  // flag words, each followed by ','
  qobbuild build;
};

using qobapp_entryfn = int (*)(int argc, char** argv);

// The library's main: start-up, system commands, entry function, shutdown.
int qobapp_main(int argc, char** argv, const appinfo* info, qobapp_entryfn entry);
