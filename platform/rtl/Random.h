#pragma once
// The pseudo-random generator: a 32-bit linear congruential sequence.
#include <cstdint>

extern std::int32_t RandSeed;
// Seeds the generator with the time of day of the universal time in milliseconds.
void Randomize();
// The seed Randomize takes for a time of day.
std::int32_t TimeOfDaySeed(int Hour, int Min, int Sec, int MSec);
// An integer from 0 to Range - 1 (0 when Range is not positive).
int Random(int Range);
