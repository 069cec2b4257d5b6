// Clouds, clouds 2 and plasma: a plasma pattern over the working rectangle, coloured between
// two colours (or taken as blue, green and red), put into the layer with a blend mode and an
// opacity. The pattern's origin is the working rectangle's top-left corner.
#include <array>
#include <cstring>

#include "brush/paintMode.h"
#include "core/blendTable.h"
#include "core/channel.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/filterTable.h"
#include "filters/renderFilters.h"

namespace vg {
namespace {

// The normal modes with the alpha unlocked: the colour's alpha scales the weight and the
// pixel's alpha is raised.
void putNormalOver(psBGRA dst, Cardinal col, Cardinal a) {
  blendPixelAlphaOver(dst, col, mul255(a, col >> 24));
}

using TPutTable = std::array<std::array<fptrPixelPut4core, kBlendModeCount>, 2>;

// Built once, on the first call, then indexed by locked (1) or unlocked (0) and by blend mode. The
// order of kModes must follow the blend mode numbering, since the mode is used directly as its
// index.
const TPutTable& fltBlendPutTable() {
  static const TPutTable table = [] {
    // The layer mode of each blend mode; the two linear burns take LM_SUB and LM_SUBNEG in
    // this order, the opposite of blendModeToLayerMode.
    // clang-format off
    constexpr TLayerMode kModes[kBlendModeCount] = {
      LM_STD, LM_STD, LM_LIGHT, LM_SCR, LM_DODGE, LM_ADD, LM_DARK, LM_MUL, LM_BURN, LM_SUB,
      LM_SUBNEG, LM_OVLY, LM_SOFTLIGHT, LM_HARDLIGHT, LM_VIVIDLIGHT, LM_LINEARLIGHT,
      LM_PINLIGHT, LM_DIF, LM_EXCLUSION, LM_HUE, LM_SATURATION, LM_COLOR, LM_LUMINOSITY,
    };
    // clang-format on
    const TLayerParamTable& modes = defaultLayerParamTable();
    TPutTable t{};
    for (Integer m = 0; m < kBlendModeCount; ++m) {
      t[0][m] = t[1][m] = modes[kModes[m]].fnPut;
    }
    // This must follow the loop, which has just filled these two entries with the layer mode's
    // put. Only the unlocked row changes; the locked row keeps that put.
    t[0][bmPassThrough] = t[0][bmStandard] = &putNormalOver;
    return t;
  }();
  return table;
}

// The fields of a clouds record.
struct SCloudArgs {
  // The pattern value 0 gives colorA and 255 gives colorB; opacity runs from 0 to 255.
  Cardinal colorA, colorB, seed;
  Single roughness;
  Integer mode;
  Cardinal opacity;
};

// Gatekeeper for the cloud kernels and, through readPlasma, the plasma ones. When it returns false
// the arguments may be unset or already filled, so callers must not use them.
bool readCloud(const sFlt4Params* p, const void* obj, Integer len, SCloudArgs& a) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  // Roughness is stored in 256ths: a word of 256 reads as 1.0 and 128 as 0.5.
  a = {Cardinal(r.data0.all),
       Cardinal(r.data1.all),
       Cardinal(r.data2.all),
       Single(r.data3.w0) / 256.0f,
       r.data3.b2,
       r.data3.b3};
  // A mode past the table is refused; so is an empty working rectangle.
  if (a.mode >= kBlendModeCount) return false;
  // The rectangle's size goes straight to the pattern generator, so at least one pixel each way is
  // required here.
  const sRect& M = p->maskRect;
  return M.x1 - M.x0 >= 1 && M.y1 - M.y0 >= 1;
}

// A plasma record as a clouds record (monochrome: black to white), or the colour plasma's
// seed, roughness, mode and opacity.
void plasmaAsCloud(const sFltObj4& r, sFltObj4& c) {
  clearFltObj4(c);
  // Opaque black and white turn each pattern value into a grey. The colour plasma ignores both
  // colours.
  c.data0.all = Integer(0xFF000000u);
  c.data1.all = Integer(0xFFFFFFFFu);
  // The same settings sit in different places in the two records: seed, roughness, mode and
  // opacity each move to the slot readCloud takes them from.
  c.data2.all = r.data0.all;
  c.data3.w0 = r.data1.w1;
  c.data3.b2 = r.data2.b0;
  c.data3.b3 = r.data2.b1;
}

// The raw record is handed back in r as well, because the monochrome flag is not carried into the
// cloud arguments.
bool readPlasma(const sFlt4Params* p, const void* obj, Integer len, sFltObj4& r, SCloudArgs& a) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  std::memcpy(&r, obj, sizeof r);
  sFltObj4 c;
  plasmaAsCloud(r, c);
  return readCloud(p, &c, len, a);
}

// Colour A with colour B put over it at weight v.
Cardinal cloudColor(Cardinal AColorA, Cardinal AColorB, Cardinal v) {
  // The put keeps the alpha of what it writes on, so the result has colour A's alpha whatever v
  // is.
  sBGRA c;
  c.setWord(AColorA);
  putPixelStd(&c, AColorB, v);
  return c.word();
}

// Slow path shared by the plain kernels. AColorAt receives image coordinates, takes off the
// working rectangle's origin itself, and is asked only for pixels with a weight.
template <class PixelAt>
void putPattern(sFlt4Params* p, const SCloudArgs& a, PixelAt AColorAt) {
  const fptrPixelPut4core put = fltBlendPut(p->layerPrt, a.mode);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y)
    for (Integer x = D.x0; x < D.x1; ++x) {
      // Selection and opacity multiply: half of each leaves about a quarter of full weight.
      const Cardinal w = mul255(effectWeight(p, x, y), a.opacity);
      if (w == 0) continue;
      put(p->layerTC->seekPixelNC(x, y), AColorAt(x, y), w);
    }
}

}  // namespace

// AMode is not checked here and must lie within the table. The kernels get theirs from readCloud,
// which refuses larger modes.
fptrPixelPut4core fltBlendPut(bool ALocked, Integer AMode) {
  return fltBlendPutTable()[ALocked ? 1 : 0][std::size_t(AMode)];
}

bool kernelCloud(sFlt4Params* p, const void* obj, Integer len) {
  SCloudArgs a;
  if (!readCloud(p, obj, len, a)) return false;
  const sRect& M = p->maskRect;
  TPlasma plasma;
  // The pattern is sized by the working rectangle, not by dstRect, so a pixel's value depends on
  // its place in the working rectangle and not on which part is being written.
  const TChannel* ch = plasma.Generate(M.x1 - M.x0, M.y1 - M.y0, a.seed, a.roughness);
  std::array<Cardinal, 256> colors;
  // A pattern value is one byte, so 256 blends made up front replace one per pixel. Using
  // cloudColor here keeps the colours equal to those of the plain kernel.
  for (Cardinal v = 0; v < 256; ++v) colors[v] = cloudColor(a.colorA, a.colorB, v);
  const fptrPixelPut4core put = fltBlendPut(p->layerPrt, a.mode);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    // Image coordinates become pattern coordinates: with M.x0 = 10 and D.x0 = 25 the row starts at
    // column 15. This relies on dstRect lying inside maskRect.
    const Byte* row = ch->at(D.x0 - M.x0, y - M.y0);
    // The pattern pointer advances in the loop header, so it stays in step over pixels of zero
    // weight too.
    for (Integer x = D.x0; x < D.x1; ++x, ++row) {
      const Cardinal w = mul255(effectWeight(p, x, y), a.opacity);
      if (w != 0) put(p->layerTC->seekPixelNC(x, y), colors[*row], w);
    }
  }
  return true;
}

// Same seed, size and weights as kernelCloud, but each pixel is read by coordinates and blended
// afresh, which makes it a simple check on the faster loop.
bool kernelCloudPlain(sFlt4Params* p, const void* obj, Integer len) {
  SCloudArgs a;
  if (!readCloud(p, obj, len, a)) return false;
  const sRect& M = p->maskRect;
  TPlasma plasma;
  const TChannel* ch = plasma.Generate(M.x1 - M.x0, M.y1 - M.y0, a.seed, a.roughness);
  putPattern(p, a, [&](Integer x, Integer y) {
    return cloudColor(a.colorA, a.colorB, ch->getColor(x - M.x0, y - M.y0));
  });
  return true;
}

namespace {

// The plasma kernel through the running row pointers, or through the plain reads.
bool plasmaKernel(sFlt4Params* p, const void* obj, Integer len, bool APlain) {
  sFltObj4 r;
  SCloudArgs a;
  if (!readPlasma(p, obj, len, r, a)) return false;
  // Monochrome plasma is drawn as a black-to-white cloud. The record is converted again because
  // the cloud kernels take a raw record and do their own reading.
  if (r.data1.b0 != 0) {
    sFltObj4 c;
    plasmaAsCloud(r, c);
    return APlain ? kernelCloudPlain(p, &c, len) : kernelCloud(p, &c, len);
  }
  const sRect& M = p->maskRect;
  // Three patterns from one call serve as blue, green and red, in that order in both paths below.
  TPlasma3 plasma;
  plasma.Generate(M.x1 - M.x0, M.y1 - M.y0, a.seed, a.roughness);
  const TChannel *c1 = plasma.Channel1(), *c2 = plasma.Channel2(), *c3 = plasma.Channel3();
  if (APlain) {
    putPattern(p, a, [&](Integer x, Integer y) {
      const Integer u = x - M.x0, v = y - M.y0;
      sBGRA c;
      c.b = Byte(c1->getColor(u, v));
      c.g = Byte(c2->getColor(u, v));
      c.r = Byte(c3->getColor(u, v));
      // Full alpha, so the unlocked normal put does not reduce the weight.
      c.a = 255;
      return c.word();
    });
    return true;
  }
  const fptrPixelPut4core put = fltBlendPut(p->layerPrt, a.mode);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const Byte* b = c1->at(D.x0 - M.x0, y - M.y0);
    const Byte* g = c2->at(D.x0 - M.x0, y - M.y0);
    const Byte* rr = c3->at(D.x0 - M.x0, y - M.y0);
    for (Integer x = D.x0; x < D.x1; ++x, ++b, ++g, ++rr) {
      const Cardinal w = mul255(effectWeight(p, x, y), a.opacity);
      if (w == 0) continue;
      // Packed with blue lowest: red 0x10, green 0x20 and blue 0x30 give 0xFF102030, the same word
      // the plain path builds by fields.
      const Cardinal c = 0xFF000000u | Cardinal(*rr) << 16 | Cardinal(*g) << 8 | *b;
      put(p->layerTC->seekPixelNC(x, y), c, w);
    }
  }
  return true;
}

}  // namespace

bool kernelPlasma(sFlt4Params* p, const void* obj, Integer len) {
  return plasmaKernel(p, obj, len, false);
}

bool kernelPlasmaPlain(sFlt4Params* p, const void* obj, Integer len) {
  return plasmaKernel(p, obj, len, true);
}

sFltObj4 gLastCloudRecord;
sFltObj4 gLastPlasmaRecord;
SPlasma4Last gLastPlasma4;

void makeCloudRecord(sFltObj4& r, Integer AMode) {
  clearFltObj4(r);
  r.data0.all = Integer(filterForegroundColor() | 0xFF000000u);
  r.data1.all = Integer(filterBackgroundColor() | 0xFF000000u);
  // The seed comes from the clock, so a record built at another clock value asks for a different
  // pattern.
  r.data2.all = Integer(filterClock());
  r.data3.w0 = 256;
  r.data3.b2 = Byte(AMode);
  r.data3.b3 = 255;
}

bool lastPlasma4Param(sFltObj4& r) {
  clearFltObj4(r);
  r.data0.all = Integer(filterClock());
  r.data1.b0 = gLastPlasma4.monochrome ? 1 : 0;
  // Percent to 256ths: contrast 100 becomes 256, which is read back as roughness 1.0.
  r.data1.w1 = Word(roundHalfAway(gLastPlasma4.contrast * 256 / 100.0));
  r.data2.b0 = Byte(gLastPlasma4.mode);
  // Percent to a byte: opacity 50 gives 127.5 and is stored as 128.
  r.data2.b1 = Byte(roundHalfAway(gLastPlasma4.opacity * 255 / 100.0));
  return true;
}

// ARecord is untyped, so the caller must supply the record type that belongs to AId: sFltObj6 for
// fiRock, sFltObj4 for the other ids handled. An unlisted id returns false and leaves the record
// untouched.
bool renderRepeatRecord(Integer AId, const CFlt4Core& ARunner, void* ARecord) {
  switch (AId) {
    case fiCloud:
      makeCloudRecord(*static_cast<sFltObj4*>(ARecord), bmStandard);
      return true;
    case fiCloud2:
      // Clouds 2 differs from clouds only in this blend mode.
      makeCloudRecord(*static_cast<sFltObj4*>(ARecord), bmDifference);
      return true;
    case fiPlasma:
      return lastPlasma4Param(*static_cast<sFltObj4*>(ARecord));
    case fiRock:
      return lastClouds4Param(*static_cast<sFltObj6*>(ARecord), ARunner);
    case fiNoise4:
      return lastNoise4Param(*static_cast<sFltObj4*>(ARecord));
    case fiDifuse:
      return lastDifuse4Param(*static_cast<sFltObj4*>(ARecord), ARunner);
    default:
      return false;
  }
}

// The caller's stored-parameters flag is ignored and false passed on, here and in filterCloud2;
// filterPlasma honours it.
bool filterCloud(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool) {
  return runFilterCommand(filterRow(fiCloud), AWindow, AFlow, ALayerIndex, false);
}

bool filterCloud2(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool) {
  return runFilterCommand(filterRow(fiCloud2), AWindow, AFlow, ALayerIndex, false);
}

bool filterPlasma(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiPlasma), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterCloud(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const sFltObj4& ARecord) {
  return runFilterEntry(filterRow(fiCloud), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord);
}

bool eventFilterPlasma(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       const sFltObj4& ARecord) {
  return runFilterEntry(filterRow(fiPlasma), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord);
}

}  // namespace vg
