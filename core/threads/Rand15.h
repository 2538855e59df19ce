// The small 15-bit generator (0..32767) behind the client's draws that expect
// that range. Each thread has its own state, seeded with 1 until it calls Rand15Seed.
#pragma once

#include <cstdint>

constexpr int kRand15Max = 32767;

void Rand15Seed(uint32_t seed);
// Next value in 0..kRand15Max for the calling thread.
int Rand15();
