// Scripted keys for the key waits: handed over one at a time whenever the machine
// waits for one, then ESC for ever, as the end of standard input gives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct keyscript {
  std::string bios;                          // BIOS keys: one character each
  std::vector<std::vector<uint8_t>> scans;   // with the driver: scan codes of each key
  size_t pos = 0;
  bool driver = false;
  int escs = 0;              // ESCs given after the script
  std::vector<int> cursor;   // cursor type seen at each key
  std::string firstrows;     // text rows 8 to 18 when the first key was asked for
  void (*atkey)() = nullptr; // called as each key of the script is handed over
};
extern keyscript ks;

// From now on (until the platform's reset) the machine's input comes from ks.
void keyscript_start();
void keyscript_bios(const std::string& keys);
void keyscript_scans(const std::vector<std::vector<uint8_t>>& keys);
