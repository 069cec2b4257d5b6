/*
 * Passes a random share of pixel puts to an inner kernel; setRandomPut must run first on the same
 * thread.
 */
#include "core/randomPut.h"

namespace vg {

namespace {

struct RandomPutState {
  fptrPixelPut4core fn = nullptr;
  SRand rand;
  Cardinal level = 0;
};

thread_local RandomPutState tlsRandomPut;

}  // namespace

void setRandomPut(fptrPixelPut4core fn, const SRand& rand, Cardinal level) {
  tlsRandomPut.fn = fn;
  tlsRandomPut.rand = rand;
  tlsRandomPut.level = level;
}

void putPixelRandom(psBGRA dst, Cardinal col, Cardinal a) {
  RandomPutState& st = tlsRandomPut;
  const Cardinal r = Cardinal(nextRand(st.rand));
  // The strict comparison means a zero level or zero colour alpha never reaches fn.
  if (r < mul255(st.level, col >> 24)) st.fn(dst, col, a);
}

}  // namespace vg
