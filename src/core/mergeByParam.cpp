// Merge kernels of the modes without a formula of their own: the layer-merge mixing step with
// a constant record {c0, no flags, putPixelStd, the mode's brush put}. Unlike the blend-table
// rows, the hue-based records do not start from the source colour.
#include "core/blendKernels.h"
#include "core/mergeKernels.h"
#include "core/mixParam.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

// The fourth byte is 0 in all three constants. Grey is 0x7F, 127 of 255, so it sits just below the
// middle.
constexpr sBGRA kWhite{0xFF, 0xFF, 0xFF, 0};
constexpr sBGRA kBlack{0, 0, 0, 0};
constexpr sBGRA kGrey{0x7F, 0x7F, 0x7F, 0};

// The fields are filled by position, so this line depends on the field order of sTCMixParam. Just
// the constant and the brush put vary between records.
constexpr sTCMixParam record(sBGRA c0, fptrPixelPut4core put) {
  return sTCMixParam{c0, {}, putPixelStd, put};
}

// The records are compile-time constants: they need no start-up initialisation, and threads can
// share them without a lock.
constexpr sTCMixParam kOvly = record(kGrey, putPixelOvly);
constexpr sTCMixParam kHardLight = record(kGrey, putPixelHardLight);
constexpr sTCMixParam kSoftLight = record(kGrey, putPixelSoftLight);
constexpr sTCMixParam kExclusion = record(kBlack, putPixelExclusion);
// Burn takes white and dodge black. In the usual formulas these are the colours that leave the
// backdrop unchanged.
constexpr sTCMixParam kBurn = record(kWhite, putPixelBurn);
constexpr sTCMixParam kDodge = record(kBlack, putPixelDodge);
// Hue, saturation, colour and luminosity share white and differ in their put alone.
constexpr sTCMixParam kHue = record(kWhite, putPixelHue);
constexpr sTCMixParam kSaturation = record(kWhite, putPixelSaturation);
constexpr sTCMixParam kColor = record(kWhite, putPixelColor);
constexpr sTCMixParam kLuminosity = record(kWhite, putPixelLuminosity);
constexpr sTCMixParam kSubNeg = record(kWhite, putPixelSubNeg);
constexpr sTCMixParam kLinearLight = record(kGrey, putPixelLinearLight);
// White, although the linear and pin light records beside it use grey; the constant cannot be
// copied from a neighbour.
constexpr sTCMixParam kVividLight = record(kWhite, putPixelVividLight);
constexpr sTCMixParam kPinLight = record(kGrey, putPixelPinLight);

}  // namespace

// clang-format off
void mergePixelOvly(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kOvly); }
// Every wrapper passes its arguments on unchecked and adds its record's address. All records have
// one type, so the compiler cannot notice a wrapper paired with the wrong one.
void mergePixelHardLight(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kHardLight); }
void mergePixelSoftLight(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kSoftLight); }
void mergePixelExclusion(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kExclusion); }
void mergePixelBurn(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kBurn); }
void mergePixelDodge(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kDodge); }
void mergePixelHue(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kHue); }
void mergePixelSaturation(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kSaturation); }
void mergePixelColor(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kColor); }
void mergePixelLuminosity(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kLuminosity); }
void mergePixelSubNeg(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kSubNeg); }
void mergePixelLinearLight(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kLinearLight); }
void mergePixelVividLight(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kVividLight); }
// A further mode needs both a record above and a wrapper here.
void mergePixelPinLight(psBGRA dst, Cardinal col, Cardinal a) { mixPixelByParam(dst, col, a, &kPinLight); }

// clang-format on
}  // namespace vg
