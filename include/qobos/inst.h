// Single-instance presence area: probe and heartbeat. The area stands where DOS
// kept it (at the addresses below, in colour text memory); here it lies beside
// text memory and is reached through the platform's presence calls only.
#pragma once
#include <cstdint>

constexpr uint32_t kInstArea = 0xB9F40;           // past the 8000 bytes of an 80 x 50 page
constexpr int kInstAreaSize = 64;
constexpr uint32_t kInstAreaConverter = 0xB8FA0;  // past the 4000 bytes of an 80 x 25 page
constexpr int kInstAreaSizeConverter = 32;
constexpr int kInstReads = 51200;                 // reads of byte 0 per probe pass
constexpr int kInstPasses = 4;
constexpr int kInstSpinConverter = 10240000;      // empty loop turns before the single read
constexpr uint64_t kInstTickNs = 54925439;        // one tick at the standard rate

// 1 no other instance, 0 another instance answered. Answers at once while no
// program on the machine has called inst_start.
int inst_probe();
int inst_probe2();
void inst_heartbeat();
void inst_clear();
// Clears the area (standard build), marks the program as one that answers
// probes for the rest of its life, and registers the heartbeat.
void inst_start();
void inst_noop();
