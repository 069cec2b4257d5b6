// Seeded 32-bit xorshift generator (four state words). The version-6 engine draws every
// jitter from these so that a replayed stroke reproduces its dabs exactly.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace vg {

struct TXorShift {
  Cardinal seed = 0;   // the value it was seeded with
  Cardinal times = 0;  // steps taken since seeding
  Cardinal x = 0, y = 0, w = 0, z = 0;

  void Init(Cardinal ASeed);
  static TXorShift Create(Cardinal ASeed);

  // One step, then w / 4294967295.0 (double, rounded to Single): [0, 1] with both ends.
  Single Next();
  // One step, then w mod ARange. ARange 0 is a caller error; it answers w unchanged.
  Cardinal Next(Cardinal ARange);
  // The state and step count after n steps, in time logarithmic in n: the step is linear over
  // GF(2), so its powers of two are kept as 128 x 128 bit matrices and applied to the state.
  void Skip(std::uint64_t n);

 private:
  void step();
};
static_assert(sizeof(TXorShift) == 24);

// Seeds count generators for one stroke from a 32-bit stroke seed: a private linear
// congruential sequence started at the seed gives each generator, in order, the seed
// (state * 2147483647) >> 32 after state := state * 134775813 + 1.
void seedStrokeGenerators(Integer strokeSeed, TXorShift* gens, int count);

}  // namespace vg
