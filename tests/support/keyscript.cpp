// Scripted keys through the platform's input pump.
#include "keyscript.h"

#include "platform.h"
#include "platform_test.h"
#include "qobos/kb.h"

// Feeds scripted keys to the machine from an input pump, as BIOS keys or as driver scan codes. The
// pump and the setup functions share this one record; keyscript_start clears it, so atkey has to
// be set after that call.
keyscript ks;

static void keyscript_pump(int) {
  if (ks.driver) {
    // The next key waits until the driver has used up the last one's codes, so keys do not run
    // together.
    if (qobkeyb.scancount != 0 || qobkeyb.seqstate != 0 || pc_kbc_waiting()) return;
  } else if (pc_bios_keywaiting()) {
    return;
  }
  if (ks.pos == 0 && ks.firstrows.empty())
    for (int r = 7; r < 18; r++) ks.firstrows += pc_textrow(r) + "\n";
  ks.cursor.push_back(pc_cursor_type());
  size_t n = ks.driver ? ks.scans.size() : ks.bios.size();
  if (ks.pos >= n) {
    ks.escs++;
    if (ks.driver) {
      // ESC pressed, then released: the release code is the press code with bit 7 set.
      pc_kbc_push(0x01);
      pc_kbc_push(0x81);
    } else {
      pc_bios_pushkey(0x011B);
    }
    return;
  }
  if (ks.atkey) ks.atkey();
  if (ks.driver) {
    for (uint8_t c : ks.scans[ks.pos]) pc_kbc_push(c);
  } else {
    pc_bios_pushkey(uint8_t(ks.bios[ks.pos]));  // no scan code: 0xE0 stays one key
  }
  ks.pos++;
}

void keyscript_start() {
  ks = {};
  pc_set_input_pump(keyscript_pump);
}

void keyscript_bios(const std::string& keys) {
  ks.driver = false;
  ks.bios = keys;
  ks.pos = 0;
}

void keyscript_scans(const std::vector<std::vector<uint8_t>>& keys) {
  ks.driver = true;
  ks.scans = keys;
  ks.pos = 0;
}
