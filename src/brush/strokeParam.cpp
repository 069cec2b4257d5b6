/*
 * Fills a stroke-settings record with defaults and converts between its scaled integers and the
 * fractions callers work with. The setters write only when the scaled integer differs and report
 * that as true, so two inputs that scale to the same integer count as no change.
 */
#include "brush/strokeParam.h"

#include <cstring>

#include "brush/penParam.h"

namespace vg {

void initStrokeParam(SStrokeParam& p) {
  // Clearing the whole record first also zeroes the jitter fields, which get no default below.
  std::memset(&p, 0, sizeof p);
  p.enbPrsRadius = false;
  p.enbPrsOpaque = false;
  p.autoSpace = true;
  p.angleDirection = false;
  p.opaque = 1000;
  p.prsGamma = 100;
  p.spacing = 100;
  p.everyFreqR = 0;
  p.highDensityR = 0;
  p.smooth = 1;
  p.interpolateType = iptBSpline;
  p.startDist = 10;
  p.endDist = 10;
  p.strokeVersion = 0;
}

Single getStrokeParamOpaque(const SStrokeParam& p) {
  return static_cast<Single>(p.opaque / 1000.0);
}
Integer getStrokeParamOpaqueRaw(const SStrokeParam& p) { return p.opaque; }

bool setStrokeParamOpaque(SStrokeParam& p, Single x) {
  const Integer v = scaledTrunc(x, 1000.0);
  if (v == p.opaque) return false;
  p.opaque = v;
  return true;
}

Single getStrokeParamPrsGamma(const SStrokeParam& p) {
  return static_cast<Single>(p.prsGamma / 100.0);
}

bool setStrokeParamPrsGamma(SStrokeParam& p, Single x) {
  return setStrokeParamPrsGammaRaw(p, scaledTrunc(x, 100.0));
}

bool setStrokeParamPrsGammaRaw(SStrokeParam& p, Integer v) {
  if (v == p.prsGamma) return false;
  p.prsGamma = v;
  return true;
}

Single getStrokeParamSpacing(const SStrokeParam& p) {
  return static_cast<Single>(p.spacing / 1000.0);
}

bool setStrokeParamSpacing(SStrokeParam& p, Single x) {
  return setStrokeParamSpacingPercent(p, scaledTrunc(x, 100.0));
}

bool setStrokeParamSpacingPercent(SStrokeParam& p, Integer percent) {
  // The product is formed in 64 bits and then clamped, because percent × 10 can exceed an Integer:
  // 25 stores 250 and reads back as 0.25, while 300000000 stores 2147483647.
  const Int64 wide = static_cast<Int64>(percent) * 10;
  const Integer v = wide > 2147483647        ? 2147483647
                    : wide < -2147483647 - 1 ? -2147483647 - 1
                                             : static_cast<Integer>(wide);
  if (v == p.spacing) return false;
  p.spacing = v;
  return true;
}

}  // namespace vg
