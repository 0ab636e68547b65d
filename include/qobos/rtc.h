// Real-time clock in binary form, from the BIOS clock's packed BCD (INT 1Ah).
#pragma once
#include <cstdint>

// (a & 0x0F) + (a >> 4) x 10.
int rtc_bcd2bin(int a);
// rec := hours, minutes, seconds, daylight-saving flag. Result: the last value stored.
int rtc_time(uint8_t rec[4]);
// rec := century, year (0..99), month, day. Result: the last value stored.
int rtc_date(uint8_t rec[4]);
// Year in bits 48..55, day 40..47, month 32..39, hours 24..31, minutes
// 16..23, seconds 8..15; bits 0..7 zero.
uint64_t rtc_stamp();
