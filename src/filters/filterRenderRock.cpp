// Clouds and rocks: a tile of six octaves of eased, wrapping bilinear enlargements of random
// grids, softened by a blur that weights every tap by its own value, repeated over the layer
// from its origin and coloured between two colours (clouds by the tile byte, rocks by the
// byte's distance from mid-grey). The texture is made once per call at tile size.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/channel.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/filterTable.h"
#include "filters/renderFilters.h"

namespace vg {

// clang-format off
const Integer cloudOctaveDivisor[6] = {64, 32, 16, 8, 3, 1};
// Divisors of the amplitude, so a larger number makes a fainter octave.
const Single cloudOctaveWeight[6] = {2, 3, 4, 8, 12, 8};
// clang-format on

namespace {

// Turns a failed resize into an exception, which renderCloudTexture lets through and
// blurWeightedByValue converts to false.
void resizeTileChannel(TChannel& ACh, Integer w, Integer h) {
  if (!ACh.Resize(w, h) || !ACh.isEnable()) throw std::bad_alloc();
}

// One pass of the value-weighted blur: ADst(i) from the taps of ASrc around i along a line of
// n, with the kernel centred at n / 2.
template <class At, class Put>
void weightedPass(Integer n, Integer r, const Integer* k, At ASrc, Put ADst) {
  for (Integer i = 0; i < n; ++i) {
    // The sums are 32-bit: with taps of 255, sum2 holds as long as the kernel weights total no
    // more than 66051.
    Cardinal sum1 = 0, sum2 = 0;
    for (Integer t = 0; t <= 2 * r; ++t) {
      // Taps wrap round the line, so the blurred tile still joins its own opposite edge.
      const Cardinal v = ASrc(modPositive(i - r + t, n));
      const Cardinal w = Cardinal(k[modPositive(n / 2 - r + t, n)]);
      sum1 += v * w;
      sum2 += v * v * w;
    }
    // Equal weights on taps 100 and 200 give 50000 / 300 = 166 where a plain mean gives 150, so
    // bright values spread. If every weighted tap is zero there is nothing to divide by and the
    // target byte is left unwritten.
    if (sum1 != 0) ADst(i, Byte(sum2 / sum1));
  }
}

struct SRockArgs {
  Cardinal colorA, colorB, seed;
  Integer width, height, contrast, softness;
};

// Unpacks the six-word record into named arguments. On false, a is left untouched, so the caller
// must not use it.
bool readRock(const sFlt4Params* p, const void* obj, Integer len, SRockArgs& a) {
  if (!isValidFlt4Params(p) || len != kFltLen6 || obj == nullptr) return false;
  sFltObj6 r;
  std::memcpy(&r, obj, sizeof r);
  a = {Cardinal(r.data0.all),
       Cardinal(r.data1.all),
       Cardinal(r.data2.all),
       r.data3.w0,
       r.data3.w1,
       r.data4.w0,
       r.data4.w1};
  return true;
}

// The colour of a level: colour B with colour A put over it at the level.
Cardinal rockColor(Cardinal AColorA, Cardinal AColorB, Cardinal ALevel) {
  sBGRA c;
  c.setWord(AColorB);
  putPixelStd(&c, AColorA, ALevel);
  return c.word();
}

// A softness of zero or less selects clouds, where the tile byte is the level itself; a positive
// one selects rocks.
Cardinal tileLevel(Cardinal b, Integer ASoftness) {
  return ASoftness > 0 ? rockLevel(b, ASoftness) : b;
}

// The colouring of every tile of the layer that meets the computed rectangle, tile rows outer.
// APaint (x, y, tile byte) paints one layer pixel.
template <class Paint>
void colorizeTiles(const sFlt4Params* p, const TChannel& ATile, Integer W, Integer H,
                   Paint APaint) {
  const sRect& D = p->dstRect;
  // Counts tiles from the layer origin, rounded up: a right edge of 250 with W = 100 needs 3.
  // Tiles wholly left of or above the rectangle are visited too, but the clipping leaves their
  // loops empty.
  const Integer nx = (D.x1 + W - 1) / W, ny = (D.y1 + H - 1) / H;
  for (Integer j = 0; j < ny; ++j)
    for (Integer i = 0; i < nx; ++i) {
      const sRect box{i * W, j * H, i * W + W, j * H + H};
      const Integer y0 = std::max(box.y0, D.y0), y1 = std::min(box.y1, D.y1);
      const Integer x0 = std::max(box.x0, D.x0), x1 = std::min(box.x1, D.x1);
      for (Integer y = y0; y < y1; ++y)
        for (Integer x = x0; x < x1; ++x) APaint(x, y, ATile.getColor(x - box.x0, y - box.y0));
    }
}

// Checks the record, renders one tile and paints it through the effect weight. APlain works out
// the colour at every painted pixel, while the other path looks it up in a table; both use the
// same formula, so a change to one must be made in the other.
bool rockKernel(sFlt4Params* p, const void* obj, Integer len, bool APlain) {
  SRockArgs a;
  if (!readRock(p, obj, len, a)) return false;
  // A zero width or height would end up as a divisor in colorizeTiles.
  if (a.contrast < 1 || a.width < 1 || a.height < 1) return false;
  // A tile larger than the layer would never be seen whole, so its sides are cut to the layer's.
  // This also changes the octave grids, so the pattern depends on the layer size in that case.
  const Integer W = std::min(a.width, p->layerTC->Width());
  const Integer H = std::min(a.height, p->layerTC->Height());
  // Rocks get half the amplitude of clouds: contrast 100 gives 0.5 against 1.0.
  const Single amp = a.softness > 0 ? Single(a.contrast * 0.005) : Single(a.contrast * 0.01);
  TChannel tile;
  renderCloudTexture(tile, a.seed, W, H, amp);
  const fptrPixelPut4core put = p->layerPrt ? &putPixelStd : &blendPixelAlphaOver;
  if (APlain) {
    colorizeTiles(p, tile, W, H, [&](Integer x, Integer y, Cardinal b) {
      const Cardinal w = effectWeight(p, x, y) & 0xFF;
      if (w == 0) return;
      const Cardinal c = rockColor(a.colorA, a.colorB, tileLevel(b, a.softness));
      put(p->layerTC->seekPixelNC(x, y), c, w);
    });
    return true;
  }
  // The level depends on nothing but the tile byte, so 256 entries cover every pixel.
  std::array<Cardinal, 256> colors;
  for (Cardinal b = 0; b < 256; ++b)
    colors[b] = rockColor(a.colorA, a.colorB, tileLevel(b, a.softness));
  colorizeTiles(p, tile, W, H, [&](Integer x, Integer y, Cardinal b) {
    const Cardinal w = effectWeight(p, x, y) & 0xFF;
    if (w != 0) put(p->layerTC->seekPixelNC(x, y), colors[b], w);
  });
  return true;
}

}  // namespace

// Cells along one side of an octave's grid, at least 1. A side of 300 gives 4 cells in octave 0
// and 300 in octave 5; a side of 100 gives a single cell in octave 0. AOctave must be 0 to 5.
Integer cloudOctaveSide(Integer ASize, Integer AOctave) {
  const Integer n = ASize / cloudOctaveDivisor[AOctave];
  return n < 2 ? 1 : n;
}

// Draws row by row from the caller's generator, so the grid sizes and the order of the octaves
// both decide which draws each cell receives.
void fillRandomGrid(TChannel& AGrid, Integer u, Integer v, SRand& AGenerator) {
  resizeTileChannel(AGrid, u, v);
  for (Integer y = 0; y < v; ++y)
    for (Integer x = 0; x < u; ++x) *AGrid.at(x, y) = Byte(nextRand(AGenerator));
}

void addSmoothNoise(TChannel& acc, const TChannel& g, Single a, Integer W, Integer H) {
  const float* T = raisedCosineTable();
  const Integer u = g.Width(), v = g.Height();
  // Grid steps per pixel in 16.16 fixed point. With u = 4 and W = 256 the step is 1024, so column
  // 100 lands on 102400: cell 1, with table index 144 for the fraction. Truncating the step keeps
  // the last column inside the grid.
  const Integer sx = truncToInt(double(u) * 65536 / W), sy = truncToInt(double(v) * 65536 / H);
  auto wrap = [](Integer i, Integer n) { return i >= n ? i % n : i; };
  for (Integer r = 0; r < H; ++r) {
    const Integer fy = r * sy;
    const Single gy = T[(fy >> 8) & 255];
    // The neighbour of the last cell is the first one, which is what makes the tile repeat without
    // a seam.
    const Integer y0 = wrap(fy >> 16, v), y1 = wrap((fy >> 16) + 1, v);
    for (Integer c = 0; c < W; ++c) {
      const Integer fx = c * sx;
      const Single gx = T[(fx >> 8) & 255];
      const Integer x0 = wrap(fx >> 16, u), x1 = wrap((fx >> 16) + 1, u);
      const Integer t = Integer(g.getColor(x0, y0)), u2 = Integer(g.getColor(x1, y0));
      const Integer v2 = Integer(g.getColor(x0, y1)), w = Integer(g.getColor(x1, y1));
      // Bilinear mix of the four corners, less 128, so that an octave both brightens and darkens
      // the accumulator around its mid-grey start.
      Single s = Single(w - v2 - u2 + t) * gx * gy + Single(v2 - t) * gy + Single(u2 - t) * gx +
                 Single(t) - 128.0f;
      s = s * a;
      s = Single(acc.getColor(c, r)) + s;
      *acc.at(c, r) = Byte(std::clamp(truncToInt(double(s) + 0.5), 0, 255));
    }
  }
}

// Blurs columns into temp and then rows into the target, over the area both channels share.
// Returns false if memory runs out, before the target has been touched.
bool blurWeightedByValue(TChannel& ATarget, const TChannel& ASource, double ASigma) {
  const Integer W = std::min(ATarget.Width(), ASource.Width());
  const Integer H = std::min(ATarget.Height(), ASource.Height());
  std::vector<Integer> xk, yk;
  TChannel temp;
  try {
    // Each kernel is as long as its line because weightedPass indexes it modulo that length.
    xk.resize(std::size_t(W));
    yk.resize(std::size_t(H));
    resizeTileChannel(temp, W, H);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Integer rx = 0, ry = 0;
  makeGaussKernels(xk.data(), yk.data(), ASigma, W, H, rx, ry);
  for (Integer x = 0; x < W; ++x)
    weightedPass(
        H, ry, yk.data(), [&](Integer y) { return ASource.getColor(x, y); },
        [&](Integer y, Byte b) { *temp.at(x, y) = b; });
  for (Integer y = 0; y < H; ++y)
    weightedPass(
        W, rx, xk.data(), [&](Integer x) { return temp.getColor(x, y); },
        [&](Integer x, Byte b) { *ATarget.at(x, y) = b; });
  return true;
}

void renderCloudTexture(TChannel& ATile, Cardinal ASeed, Integer W, Integer H, Single AAmplitude) {
  SRand gen;
  initRand(gen, Integer(ASeed), 0, 255);
  TChannel grid, acc;
  resizeTileChannel(acc, W, H);
  acc.PixelFill(128);
  for (Integer i = 0; i < 6; ++i) {
    fillRandomGrid(grid, cloudOctaveSide(W, i), cloudOctaveSide(H, i), gen);
    // The finest octave has a fixed strength of 1/8 whatever the contrast. The others scale with
    // it: amplitude 1 gives 1/2 for the first octave and 1/12 for the fifth.
    const Single amp = i < 5 ? AAmplitude / cloudOctaveWeight[i] : 1.0f / 8.0f;
    addSmoothNoise(acc, grid, amp, W, H);
  }
  // The tile needs its size before the blur, which covers only the area common to source and
  // target.
  resizeTileChannel(ATile, W, H);
  if (!blurWeightedByValue(ATile, acc, 1.5)) throw std::bad_alloc();
}

// Distance from 128 stretched so that half the softness reaches 255. With softness 100, byte 148
// is 20 away and gives 20 * 5.1 = 102, while 178 and above give 255. A softness of zero or less
// returns before the division.
Cardinal rockLevel(Cardinal b, Integer ASoftness) {
  const Integer d = std::abs(Integer(b) - 128);
  if (2 * d >= ASoftness) return 255;
  const Single f = Single(510.0 / ASoftness);
  return Cardinal(truncToInt(double(Single(Single(d) * f)) + 0.5));
}

bool renderCloudsRocks(sFlt4Params* p, Cardinal AColorA, Cardinal AColorB, Cardinal ASeed,
                       Integer AWidth, Integer AHeight, Integer AContrast, Integer ASoftness) {
  sFltObj6 r;
  clearFltObj6(r);
  r.data0.all = Integer(AColorA);
  r.data1.all = Integer(AColorB);
  r.data2.all = Integer(ASeed);
  // Sizes, contrast and softness are cut to 16 bits, so a width of 65536 becomes 0 and rockKernel
  // refuses it.
  r.data3.w0 = Word(AWidth);
  r.data3.w1 = Word(AHeight);
  r.data4.w0 = Word(AContrast);
  r.data4.w1 = Word(ASoftness);
  return rockKernel(p, &r, kFltLen6, false);
}

bool kernelRock(sFlt4Params* p, const void* obj, Integer len) {
  return rockKernel(p, obj, len, false);
}

bool kernelRockPlain(sFlt4Params* p, const void* obj, Integer len) {
  return rockKernel(p, obj, len, true);
}

SClouds4Last gLastClouds4;
sFltObj6 gLastRockRecord;

bool lastClouds4Param(sFltObj6& r, const CFlt4Core& ARunner) {
  clearFltObj6(r);
  const SClouds4Last& l = gLastClouds4;
  r.data0.all = Integer(l.colorA);
  r.data1.all = Integer(l.colorB);
  // The seed comes from the clock, so the pattern varies between runs; it is stored in the record,
  // which lets the same texture be made again.
  r.data2.all = Integer(filterClock());
  const CBlockVMTC* layer = ARunner.bkupTC();
  // Without wrapping, the tile takes the size of the backup layer and so covers it once; the
  // remembered size serves when wrapping is on or there is no layer.
  r.data3.w0 = Word(l.wrap || layer == nullptr ? l.width : layer->Width());
  r.data3.w1 = Word(l.wrap || layer == nullptr ? l.height : layer->Height());
  r.data4.w0 = Word(l.contrast[l.rocks ? 1 : 0]);
  // A zero softness is what tells the kernel to draw clouds.
  r.data4.w1 = Word(l.rocks ? l.softness : 0);
  return true;
}

bool filterRock(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiRock), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterRock(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                     const sFltObj6& ARecord) {
  return runFilterEntry(filterRow(fiRock), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord);
}

}  // namespace vg
