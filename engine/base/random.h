#pragma once
// A seedable source of pseudo-random numbers (PCG32: 64 bits of state, 32 of
// output). One seed gives one sequence on every machine and build, so a test
// that fixes the seed sees the same numbers each run. Not for secrets.
//
// Each engine owns one (Engine::random()), seeded from the time for the game
// and with a fixed seed in test worlds; code that wants a sequence of its own
// makes its own instance.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  // Starts the sequence of `seed` again.
  void Seed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  // The next 32 raw bits.
  std::uint32_t NextUInt();
  // Uniform in [0, 1], both ends included (24 bits of precision).
  float value();
  // Uniform between min and max, both included (also when max < min).
  float Range(float min, float max);
  // Uniform in [min, max), without bias; min when max <= min.
  int Range(int min, int max);

  // A seed that differs from one start of the program to the next.
  static std::uint64_t SeedFromTime();

 private:
  std::uint64_t seed_ = 0;
  std::uint64_t state_ = 0;
};

}  // namespace engine
