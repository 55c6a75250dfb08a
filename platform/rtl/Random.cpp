/*
 * A 32-bit linear congruential generator. Randomize seeds RandSeed from the UTC time of day in
 * milliseconds, and each Random call advances it once.
 */
#include "platform/rtl/Random.h"

#include <ctime>
#include <sys/time.h>

std::int32_t RandSeed = 0;

std::int32_t TimeOfDaySeed(int Hour, int Min, int Sec, int MSec) {
  return ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec;
}

void Randomize() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm t;
  time_t secs = tv.tv_sec;
  gmtime_r(&secs, &t);
  RandSeed = TimeOfDaySeed(t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

int Random(int Range) {
  RandSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(RandSeed) * 0x08088405u + 1u);
  // The seed advances even when Range is not positive.
  if (Range <= 0) return 0;
  // The high 32 bits of seed times Range scale the seed onto 0..Range-1; seed 0x80000000 with
  // Range 10 gives 5.
  return static_cast<int>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(RandSeed)) *
                           static_cast<std::uint64_t>(Range)) >> 32);
}
