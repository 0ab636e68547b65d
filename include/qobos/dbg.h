// Debug viewers for the 8-bit graphics frame and the CPU speed benchmark.
#pragma once
#include <cstdint>

// Shows values as bars from the top of the frame, one column each for
// values[c << shift] below n; '1' raises the shift (at most 31), '2' lowers
// it (not below 0), ESC ends. Result: the last key.
int dbg_histogram(const int32_t* values, int ignored, uint32_t n);
// Palette entry 0 in random colours until ESC. Result: the ESC key.
int dbg_flashwait();
// Window 0 titled "dump window" at (0, 0), 720 x 256: win_draw's result.
int dbg_dumpwindow();
// Passes done in 20 timer ticks: kind 0 floating point, 1 integer; any other
// kind, or the timer not hooked (nothing would count the ticks), 0.
int32_t dbg_cpubench(int kind);
