#include "engine/base/random.h"

#include <chrono>

namespace engine {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// PCG's default stream; odd, as the increment must be.
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
constexpr float kTwoTo24Minus1 = 16777215.0f;

// Spreads the bits of a seed, so nearby seeds (times a tick apart) start far apart.
std::uint64_t SplitMix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  NextUInt();
  state_ += SplitMix64(seed);
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() { return static_cast<float>(NextUInt() >> 8) / kTwoTo24Minus1; }

float Random::Range(float min, float max) {
  const float t = value();
  if (t >= 1.0f) return max;  // the sum below may round past it
  return min + (max - min) * t;
}

// Lemire's multiply-and-reject: the top half of a 64-bit product is uniform
// once the few low halves that would favour some results are drawn again.
int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

std::uint64_t Random::SeedFromTime() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  return SplitMix64(static_cast<std::uint64_t>(wall)) ^ static_cast<std::uint64_t>(steady);
}

}  // namespace engine
