// GUI settings record and its file "qobguic.cfg".
#pragma once
#include <cstdint>

constexpr int kGuicfgWords = 100;     // words of the record
constexpr int kGuicfgFileBytes = 100; // bytes "qobguic.cfg" holds: words 0 .. 24
constexpr int kGuicfgSel = 16;        // word holding the index the editing keys change

// Zeroes the record, then loads at most its 400 bytes from "qobguic.cfg".
// 0, or -1 when the file exists but cannot be read.
int guicfg_load(int32_t* record);
// Words 0 .. 24 into "qobguic.cfg", little-endian. 0 saved; 1 cannot create.
int guicfg_save(const int32_t* record);
// Edits the record by the key and the key-state table (by scan code). Result: the key.
int guicfg_key(int key, int32_t* record, const uint8_t* keys);
