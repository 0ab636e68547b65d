// GUI settings record: "qobguic.cfg" and the keys that edit the record.
#include "qobos/guicfg.h"

#include <cstring>

#include "qobos/kb.h"
#include "qobos/le.h"
#include "qobos/ms.h"
#include "qobos/qfile.h"

static const char kGuicfgFile[] = "qobguic.cfg";

// Words wrap as the 32-bit registers they were.
static void guicfg_add(int32_t* word, int32_t n) {
  *word = static_cast<int32_t>(static_cast<uint32_t>(*word) + static_cast<uint32_t>(n));
}

int guicfg_load(int32_t* record) {
  if (!record) return -1;
  std::memset(record, 0, kGuicfgWords * sizeof(int32_t));
  if (!qexist(kGuicfgFile)) return 0;
  // The file is read from the record's first byte, never past its 400 bytes.
  uint8_t bytes[kGuicfgWords * 4] = {};
  if (qloadfile(kGuicfgFile, bytes, sizeof bytes) != 0) return -1;
  for (int i = 0; i < kGuicfgWords; i++) record[i] = static_cast<int32_t>(le_peekl(bytes + 4 * i));
  return 0;
}

int guicfg_save(const int32_t* record) {
  if (!record) return 1;
  uint8_t bytes[kGuicfgFileBytes];
  for (int i = 0; i < kGuicfgFileBytes / 4; i++) {
    uint32_t v = static_cast<uint32_t>(record[i]);
    for (int b = 0; b < 4; b++) bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  return qsavefile(kGuicfgFile, bytes, sizeof bytes);
}

int guicfg_key(int key, int32_t* record, const uint8_t* keys) {
  if (!record || !keys) return key;
  const int32_t sel = record[kGuicfgSel];
  // A selection outside the record changes no word.
  int32_t* word = sel >= 0 && sel < kGuicfgWords ? &record[sel] : nullptr;
  if (keys[kScanCtrl]) {
    if (key == 'r') std::memset(record, 0, kGuicfgWords * sizeof(int32_t));
    // Digit keys 1 .. 9, 0 follow each other.
    for (int code = kScan1; code <= kScan0; code++) {
      if (keys[code]) {
        record[kGuicfgSel] = code == kScan0 ? 0 : code - kScan1 + 1;
        return key;
      }
    }
  }
  if (keys[kScanLShift] || keys[kScanRShift]) {
    if (key == '+') {
      if (word) guicfg_add(word, 8);
      return key;
    }
    if (key == '-') {
      if (word && *word > 7) guicfg_add(word, -8);
      return key;
    }
  }
  if (word) {
    if (key == '+') guicfg_add(word, 1);
    else if (key == '-' && *word != 0) guicfg_add(word, -1);
    else if (key == 'n') *word = 0;
    else if (key == 'y') *word = 1;
  }
  if (record[7] != 0) {
    record[0] = qobmouse.x;
    record[1] = qobmouse.y;
  }
  if (record[6] != 0) {
    record[2] = qobmouse.x;
    record[3] = qobmouse.y;
  }
  return key;
}
