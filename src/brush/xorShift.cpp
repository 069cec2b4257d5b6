#include "brush/xorShift.h"

#include <array>
#include <cstdint>

namespace vg {

void TXorShift::Init(Cardinal ASeed) {
  seed = ASeed;
  x = ASeed;
  y = 362436069u;
  z = 521288629u;
  w = 88675123u;
  times = 0;
}

TXorShift TXorShift::Create(Cardinal ASeed) {
  TXorShift r;
  r.Init(ASeed);
  return r;
}

void TXorShift::step() {
  const Cardinal t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
  ++times;
}

Single TXorShift::Next() {
  step();
  return static_cast<Single>(static_cast<double>(w) / 4294967295.0);
}

Cardinal TXorShift::Next(Cardinal ARange) {
  step();
  // A zero range would divide by zero; no caller passes it, so answer the raw word.
  return ARange == 0 ? w : w % ARange;
}

namespace {

// The 128-bit state (x, y, z, w) as four words; bit i of the state is bit i % 32 of word i / 32.
using State = std::array<Cardinal, 4>;
// A linear map of states: the images of the 128 unit states.
using StepMatrix = std::array<State, 128>;

State applyMatrix(const StepMatrix& m, const State& v) {
  State r{};
  for (int i = 0; i < 128; ++i) {
    if (((v[std::size_t(i >> 5)] >> (i & 31)) & 1u) == 0) continue;
    const State& col = m[std::size_t(i)];
    for (std::size_t k = 0; k < 4; ++k) r[k] ^= col[k];
  }
  return r;
}

State stepState(const State& v) {
  TXorShift g;
  g.x = v[0];
  g.y = v[1];
  g.z = v[2];
  g.w = v[3];
  g.Next(0);
  return {g.x, g.y, g.z, g.w};
}

// powers[k] is the step applied 2^k times.
const std::array<StepMatrix, 64>& stepPowers() {
  static const std::array<StepMatrix, 64> powers = [] {
    std::array<StepMatrix, 64> p{};
    for (int i = 0; i < 128; ++i) {
      State unit{};
      unit[std::size_t(i >> 5)] = 1u << (i & 31);
      p[0][std::size_t(i)] = stepState(unit);
    }
    for (std::size_t k = 1; k < 64; ++k)
      for (std::size_t i = 0; i < 128; ++i) p[k][i] = applyMatrix(p[k - 1], p[k - 1][i]);
    return p;
  }();
  return powers;
}

}  // namespace

void TXorShift::Skip(std::uint64_t n) {
  if (n == 0) return;
  State v{x, y, z, w};
  const auto& powers = stepPowers();
  for (std::size_t k = 0; k < 64; ++k)
    if ((n >> k) & 1u) v = applyMatrix(powers[k], v);
  x = v[0];
  y = v[1];
  z = v[2];
  w = v[3];
  times += static_cast<Cardinal>(n);  // counts modulo 2^32, as single steps do
}

void seedStrokeGenerators(Integer strokeSeed, TXorShift* gens, int count) {
  Cardinal state = static_cast<Cardinal>(strokeSeed);
  for (int i = 0; i < count; ++i) {
    state = state * 134775813u + 1u;
    const auto s = static_cast<Cardinal>((static_cast<std::uint64_t>(state) * 2147483647u) >> 32);
    gens[i].Init(s);
  }
}

}  // namespace vg
