// Lightness to transparency: white becomes transparent, black keeps its alpha, and the covered
// pixels take the drawing colour (mode 0) or have it mixed in by the coverage (mode 1, white
// keeping its own colour).
#include <cstring>

#include "core/colorConv.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "brush/stroke.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterWindow.h"
#include "filters/toneFilters.h"
#include "platform/platform.h"

namespace vg {

bool kernelDens2A(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  // A protected layer counts as success with nothing written, so runStep still goes on to record
  // the step.
  if (p->layerPrt) return true;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Cardinal colour = Cardinal(r.data0.all);
  const bool mix = r.data1.b0 != 0;
  // The colour is packed with blue in the low byte: 0x00FF8040 gives cb = 0x40, cg = 0x80 and cr =
  // 0xFF. The new pixel is packed in the same order below, with alpha in the top byte.
  const Cardinal cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
  const sRect& d = p->dstRect;
  for (Integer y = d.y0; y < d.y1; ++y)
    for (Integer x = d.x0; x < d.x1; ++x) {
      const Cardinal c = effectWeight(p, x, y) & 0xFF;
      if (c == 0) continue;
      const sBGRA s = *p->flowTC->seekPixel(x, y);
      const Cardinal g = calcLuma(&s);
      Cardinal nb = cb, ng = cg, nr = cr;
      if (mix) {
        if (g == 255) {
          nb = s.b;
          ng = s.g;
          nr = s.r;
        } else {
          nb = lerp255(cb, s.b, c);
          ng = lerp255(cg, s.g, c);
          nr = lerp255(cr, s.r, c);
        }
      }
      // The darker the pixel, the more of its own alpha it keeps: g = 55 with alpha 128 gives 200
      // * 128 / 255, about 100, and g = 255 gives 0.
      const Cardinal a = div255((255 - g) * s.a);
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      if (px != nullptr) blendPixelLerpAlpha(px, nb | ng << 8 | nr << 16 | a << 24, c);
    }
  return true;
}

bool filterDens2A(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, Cardinal AColor) {
  if (AWindow == nullptr || !AWindow->filterCanAcceptEdit(true, false, true, true)) return false;
  bool result = false;
  try {
    sFltObj2 r;
    r.data0.all = Integer(AColor);
    r.data1.b0 = 1;
    CFlt4Core core(AWindow->filterPaper(), AFlow, ALayerIndex, &kernelDens2A, true);
    // The constructor drops the result of SetParams, so a failed binding shows only through
    // CheckParams.
    if (core.CheckParams()) result = core.EventFilter(filterRow(fiDens2A).code, r);
    AWindow->filterStartMerge(&core.UpdateRect(), true, false);
    AWindow->filterSetModified(true);
  } catch (const std::bad_alloc&) {
    TPaper::err_memHandler();
  } catch (...) {
    TPaper::err_stdHandler();
    result = false;
  }
  return result;
}

// Any non-zero AMode is stored as 1, the mixing mode that filterDens2A always asks for. The
// unnamed pointer is not used.
bool eventFilterDens2A(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Cardinal AColor, Integer AMode) {
  sFltObj2 r;
  r.data0.all = Integer(AColor);
  r.data1.b0 = AMode != 0 ? 1 : 0;
  return runFilterEntry(filterRow(fiDens2A), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

// Takes the colour from the paper's active stroke and asks for mode 0, the plain drawing colour.
// Without a paper or an active stroke it returns false before anything is run.
bool eventFilterDens2AWithStroke(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                 void* AObject, bool APush) {
  const TStroke* stroke = APaper != nullptr ? APaper->getActiveStroke() : nullptr;
  if (stroke == nullptr) return false;
  return eventFilterDens2A(APaper, AFlow, ALayerIndex, AObject, APush, stroke->DrawColor(), 0);
}

}  // namespace vg
