// The plasma generators: diamond-square on a wrap-around power-of-two grid. The generator
// restarts from the seed at every half-level, so each level spends the same sequence of draws
// at its own amplitude; the order and number of draws decide the pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/channel.h"
#include "filters/renderFilters.h"

namespace vg {
namespace {

// Number of coming resizeChannel calls that throw instead of resizing. Each throw uses one up, so
// a value of 2 makes two successive generations fail and lets the third through.
Integer gPlasmaAllocFaults = 0;

// The smallest power of two at least n (n >= 1): 2 raised to the count of halvings of n - 1.
Integer gridSide(Integer n) {
  // With n = 5, v = 4 takes three halvings to reach zero and the side is 8; n = 4 starts from 3
  // and stays 4. An n of 0 wraps to a 32-bit v and is refused below, like any side above 2^30.
  Cardinal v = Cardinal(n - 1);
  Integer bits = 0;
  while (v != 0) {
    v >>= 1;
    ++bits;
  }
  if (bits > 30) throw std::bad_alloc();
  return Integer(1) << bits;
}

void resizeChannel(TChannel& ACh, const sSize& ASize) {
  if (gPlasmaAllocFaults > 0) {
    --gPlasmaAllocFaults;
    throw std::bad_alloc();
  }
  if (!ACh.Resize(ASize.x, ASize.y) || !ACh.isEnable()) throw std::bad_alloc();
}

Cardinal px(const TChannel& ACh, Integer x, Integer y) { return *ACh.at(x, y); }

}  // namespace

void injectPlasmaAllocFaults(Integer ACount) { gPlasmaAllocFaults = ACount; }

TPlasma::TPlasma() : FChannel1(std::make_unique<TChannel>()) {}
TPlasma::~TPlasma() = default;

// ASum holds four neighbouring bytes, and the + 2 rounds their mean: 10 + 11 + 11 + 11 = 43 gives
// 11. The signed sum lets a negative draw fall below zero before the clamp to 0..255.
Byte TPlasma::newValue(Cardinal ASum) {
  const std::int64_t v = std::int64_t(nextRand(FRand)) + std::int64_t((ASum + 2) >> 2);
  return Byte(v < 0 ? 0 : v > 255 ? 255 : v);
}

void TPlasma::startPoint(TChannel& ACh, Integer x, Integer y) {
  // A negative draw still works in unsigned arithmetic: 128 plus -5 wraps round to 123.
  ACh.setColor(x, y, 128u + Cardinal(nextRand(FRand)), 255);
}

void TPlasma::diamondChannel(TChannel& c, Integer x0, Integer y0, Integer x1, Integer y1) {
  const Integer h = FHalf;
  *c.at(x0 + h, y0 + h) = newValue(px(c, x0, y0) + px(c, x1, y0) + px(c, x0, y1) + px(c, x1, y1));
}

// Sets the midpoint of the top edge from the edge's two ends, the centre of this square and the
// centre of the one above. On row 0 the mask wraps upwards: with h = 4 and 16 rows, (0 - 4) & 15
// is row 12.
void TPlasma::topChannel(TChannel& c, Integer x0, Integer y0, Integer x1) {
  const Integer h = FHalf;
  *c.at(x0 + h, y0) = newValue(px(c, x0, y0) + px(c, x1, y0) + px(c, x0 + h, y0 + h) +
                               px(c, x0 + h, (y0 - h) & FMask.y));
}

void TPlasma::leftChannel(TChannel& c, Integer x0, Integer y0, Integer y1) {
  const Integer h = FHalf;
  *c.at(x0, y0 + h) = newValue(px(c, x0, y0) + px(c, x0, y1) + px(c, x0 + h, y0 + h) +
                               px(c, (x0 - h) & FMask.x, y0 + h));
}

void TPlasma::resizeChannels() { resizeChannel(*FChannel1, FSize); }

void TPlasma::beginGrid(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue) {
  FSize = {gridSide(AWidth), gridSide(AHeight)};
  // These work as wrap masks because gridSide makes both sides powers of two.
  FMask = {FSize.x - 1, FSize.y - 1};
  // The level size starts from the longer side: 300 x 200 gives a 512 x 256 grid and a skip of
  // 512.
  FSkip = std::max(FSize.x, FSize.y);
  FHalf = FSkip / 2;
  resizeChannels();
  FRandValue = truncToInt(double(ARandValue) + 0.5);
  initRand(FRand, Integer(ASeed), -FRandValue, FRandValue);
}

void TPlasma::InitCorners(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue) {
  beginGrid(AWidth, AHeight, ASeed, ARandValue);
  FChannel1->PixelFill(128);
  for (const TPoint& p : startPoints()) startPoint(*FChannel1, p.x, p.y);
}

void TPlasma::DiamondStep() {
  forEachSquare([this](Integer x0, Integer y0, Integer x1, Integer y1) {
    diamondChannel(*FChannel1, x0, y0, x1, y1);
  });
}

// Edge midpoints read the centres of neighbouring squares as well, so DiamondStep must have
// covered the whole grid at the same FHalf first.
void TPlasma::SquareStep() {
  forEachSquare([this](Integer x0, Integer y0, Integer x1, Integer y1) {
    topChannel(*FChannel1, x0, y0, x1);
    leftChannel(*FChannel1, x0, y0, y1);
  });
}

TChannel* TPlasma::Generate(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue) {
  InitCorners(AWidth, AHeight, ASeed, ARandValue);
  FFirstSkip = FSkip;
  // A 1 x 1 grid has no level: the start point is the pattern.
  if (FSkip < 2) return FChannel1.get();
  const Integer seed = Integer(ASeed);
  do {
    FSkip = Integer(Cardinal(FSkip) / 2);
    FHalf = Integer(Cardinal(FHalf) / 2);
    // With ARandValue 1 and a skip of 256 the diamonds draw within 181 either way, and the squares
    // below within 181 / sqrt 2, rounded to 128.
    FRandValue = truncToInt(double(ARandValue) * FSkip / M_SQRT2 + 0.5);
    initRand(FRand, seed, -FRandValue, FRandValue);
    DiamondStep();
    FRandValue = truncToInt(FRandValue / M_SQRT2 + 0.5);
    initRand(FRand, seed, -FRandValue, FRandValue);
    SquareStep();
  } while (FSkip > 2);
  // The channel stays owned by the generator, and the next Generate overwrites it.
  return FChannel1.get();
}

TPlasma3::TPlasma3()
    : FChannel2(std::make_unique<TChannel>()), FChannel3(std::make_unique<TChannel>()) {}

TPlasma3::~TPlasma3() {
  FChannel3.reset();
  FChannel2.reset();
}

void TPlasma3::resizeChannels() {
  resizeChannel(*FChannel1, FSize);
  resizeChannel(*FChannel2, FSize);
  resizeChannel(*FChannel3, FSize);
}

void TPlasma3::InitCorners(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue) {
  beginGrid(AWidth, AHeight, ASeed, ARandValue);
  FChannel1->PixelFill(128);
  FChannel2->PixelFill(128);
  FChannel3->PixelFill(128);
  for (const TPoint& p : startPoints()) {
    startPoint(*FChannel1, p.x, p.y);
    startPoint(*FChannel2, p.x, p.y);
    startPoint(*FChannel3, p.x, p.y);
  }
}

// The three channels share one generator and take turns at each square, so looping channel by
// channel instead would give every channel other draws.
void TPlasma3::DiamondStep() {
  forEachSquare([this](Integer x0, Integer y0, Integer x1, Integer y1) {
    diamondChannel(*FChannel1, x0, y0, x1, y1);
    diamondChannel(*FChannel2, x0, y0, x1, y1);
    diamondChannel(*FChannel3, x0, y0, x1, y1);
  });
}

void TPlasma3::SquareStep() {
  forEachSquare([this](Integer x0, Integer y0, Integer x1, Integer y1) {
    topChannel(*FChannel1, x0, y0, x1);
    topChannel(*FChannel2, x0, y0, x1);
    topChannel(*FChannel3, x0, y0, x1);
    leftChannel(*FChannel1, x0, y0, y1);
    leftChannel(*FChannel2, x0, y0, y1);
    leftChannel(*FChannel3, x0, y0, y1);
  });
}

}  // namespace vg
