#include "brush/xorShift.h"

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

void seedStrokeGenerators(Integer strokeSeed, TXorShift* gens, int count) {
  Cardinal state = static_cast<Cardinal>(strokeSeed);
  for (int i = 0; i < count; ++i) {
    state = state * 134775813u + 1u;
    const auto s = static_cast<Cardinal>((static_cast<std::uint64_t>(state) * 2147483647u) >> 32);
    gens[i].Init(s);
  }
}

}  // namespace vg
