// Real-time clock: time, date and a sortable stamp from the BIOS clock.
#include "qobos/rtc.h"

#include "platform.h"

// Reads the clock through BIOS interrupt 1Ah and turns its packed decimal bytes into binary: 0x59
// gives 9 + 5 * 10 = 59.
int rtc_bcd2bin(int a) { return (a & 0x0F) + (a >> 4) * 10; }

static int rtc_call(int ah, uint8_t rec[4]) {
  pc_regs r;
  r.eax = static_cast<uint32_t>(ah) << 8;
  dpmi_realint(0x1A, &r);
  // Function 2 leaves hours, minutes, seconds and the daylight-saving flag in CH, CL, DH and DL;
  // function 4 leaves century, year, month and day.
  rec[0] = static_cast<uint8_t>(rtc_bcd2bin((r.ecx >> 8) & 0xFF));
  rec[1] = static_cast<uint8_t>(rtc_bcd2bin(r.ecx & 0xFF));
  rec[2] = static_cast<uint8_t>(rtc_bcd2bin((r.edx >> 8) & 0xFF));
  rec[3] = static_cast<uint8_t>(rtc_bcd2bin(r.edx & 0xFF));
  return rec[3];
}

int rtc_time(uint8_t rec[4]) { return rtc_call(0x02, rec); }
int rtc_date(uint8_t rec[4]) { return rtc_call(0x04, rec); }

uint64_t rtc_stamp() {
  uint8_t t[4], d[4];
  rtc_time(t);
  rtc_date(d);
  return static_cast<uint64_t>(d[1]) << 48 | static_cast<uint64_t>(d[3]) << 40 |
         static_cast<uint64_t>(d[2]) << 32 | static_cast<uint64_t>(t[0]) << 24 |
         static_cast<uint64_t>(t[1]) << 16 | static_cast<uint64_t>(t[2]) << 8;
}
