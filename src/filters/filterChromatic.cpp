// Chromatic aberration: red, green and blue of the working rectangle each read from the flow
// image at their own pixel offset (clamped into the layer), every sample flattened over white by
// its own alpha; the pixel keeps its alpha, and a soft selection mixes the colour in by its
// value.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/geometricFilters.h"
#include "layers/maskData.h"

namespace vg {
namespace {

Cardinal chromaticChannel(const sBGRA* s, Byte v) {
  return (Cardinal(v) * s->a + (255 - Cardinal(s->a)) * 255) / 255;
}

Integer chromaticClamp(Integer v, std::int64_t off, Integer hi) {
  return Integer(std::clamp<std::int64_t>(std::int64_t(v) - off, 0, hi));
}

}  // namespace

bool kernelChromaticAberration(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen6) return false;
  Integer o[6];
  std::memcpy(o, obj, sizeof o);
  if (std::all_of(o, o + 6, [](Integer v) { return v == 0; })) return true;
  const sRect& D = p->dstRect;
  const Integer dw = D.x1 - D.x0, dh = D.y1 - D.y0;
  TMTC t(dw, dh);
  if (!t.isEnable()) return false;
  TPoint at{0, 0};
  sBox box{D.x0, D.y0, dw, dh};
  t.copyArea(p->flowTC, &at, &box);
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const bool hasMask = p->maskData != nullptr && p->maskData->hasMask();
  for (Integer y = D.y0; y < D.y1; ++y) {
    const Integer ry = chromaticClamp(y, o[1], H - 1), gy = chromaticClamp(y, o[3], H - 1),
                  by = chromaticClamp(y, o[5], H - 1);
    psBGRA row = t.seekPixel(0, y - D.y0);
    for (Integer x = D.x0; x < D.x1; ++x) {
      const sBGRA* sr = p->flowTC->seekPixel(chromaticClamp(x, o[0], W - 1), ry);
      const sBGRA* sg = p->flowTC->seekPixel(chromaticClamp(x, o[2], W - 1), gy);
      const sBGRA* sb = p->flowTC->seekPixel(chromaticClamp(x, o[4], W - 1), by);
      psBGRA tp = &row[x - D.x0];
      const Cardinal col = chromaticChannel(sb, sb->b) | chromaticChannel(sg, sg->g) << 8 |
                           chromaticChannel(sr, sr->r) << 16 | Cardinal(tp->a) << 24;
      if (hasMask) {
        const Byte m = Byte(p->maskData->getMaskValue(x - p->layerPos.x, y - p->layerPos.y));
        if (m == 255)
          tp->setWord(col);
        else if (m != 0)
          putPixelStd(tp, col, m);
      } else {
        tp->setWord(col);
      }
    }
  }
  p->layerTC->bltFrom(&t, D.x0, D.y0, 255);
  return true;
}

sFltObj6 gLastChromatic{{.all = 5}, {.all = 5}, {}, {}, {.all = -5}, {.all = -5}};

bool lastChromaticAberrationParam(sFltObj6& ARecord) {
  ARecord = gLastChromatic;
  return true;
}

bool filterChromaticAberration(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                               bool AUseStored) {
  return runFilterCommand(filterRow(fiChromaticAberration), AWindow, AFlow, ALayerIndex,
                          AUseStored);
}

bool eventFilterChromaticAberration(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                                    bool APush, const Integer* AValues) {
  sFltObj6 r;
  std::memcpy(static_cast<void*>(&r), AValues, sizeof r);
  return runFilterEntry(filterRow(fiChromaticAberration), nullptr, APaper, AFlow, ALayerIndex,
                        APush, &r);
}

}  // namespace vg
