// The random generator: a small permuted congruential generator (32-bit output from 64-bit
// state), so that one seed gives the same draws with every compiler and library.
#include "machine/random.h"

#include "backends/backend.h"
#include "machine/machine_state.h"

namespace intro {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005u;
constexpr std::uint64_t kIncrement = 1442695040888963407u;

std::uint64_t state = 0;
std::uint64_t draws = 0;

std::uint32_t NextWord() {
  const std::uint64_t old = state;
  state = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

void Seed(std::uint64_t seed) {
  state = 0;
  NextWord();
  state += seed;
  NextWord();
}

}  // namespace

void SeedRandomFromClock() {
  const TimeOfDay now = backend::LocalTimeOfDay();
  Seed(((static_cast<std::uint64_t>(now.hours) * 60 + now.minutes) * 60 + now.seconds) * 100 +
       now.hundredths);
}

// Rejecting the lowest 2^32 mod n words leaves a whole number of copies of 0..n-1, so every
// result is equally likely.
std::uint16_t RandomBelow(std::uint16_t n) {
  ++draws;
  if (n == 0) return 0;
  const std::uint32_t rejected_below = (0u - static_cast<std::uint32_t>(n)) % n;
  std::uint32_t word = NextWord();
  while (word < rejected_below)
    word = NextWord();
  return static_cast<std::uint16_t>(word % n);
}

void ResetRandom() {
  Seed(0);
  draws = 0;
}

std::uint64_t RandomDrawCount() {
  return draws;
}

}  // namespace intro
