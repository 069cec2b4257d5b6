/*
 * Gives each older filter operation an entry point that takes a paper, a layer index and a slot
 * for a working copy. Most entries wrap their parameters in a lambda and hand it to
 * runLegacyOperation, which finds the layer, supplies the copy, runs the kernel and then does the
 * follow-up the entry chose. A few entries pass straight on to another event function, which then
 * handles the whole operation. The result is false when the layer or copy cannot be had or the
 * kernel refuses.
 */
#include "filters/legacyFilterOps.h"

#include <memory>

#include "core/vtc.h"
#include "document/filterRecords.h"
#include "document/paper.h"
#include "filters/filterCore.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyKernels2.h"
#include "filters/legacy/legacyRender2.h"
#include "filters/legacy/legacyScene2.h"
#include "layers/layerData.h"
#include "platform/platform.h"
#include "filters/blurFilters.h"
#include "filters/floorFilters.h"
#include "filters/toneFilters.h"

namespace vg {
namespace {

// What an operation does after its kernel changed the layer.
enum eLegacyFollowUp { lfuNone, lfuRefresh, lfuShrink };

// The wait cursor for the life of the object.
class TLegacyWaitCursor {
 public:
  // The call that sets the wait cursor returns the handle kept here for the destructor, so each
  // way out of the operation, a refusal included, puts it back.
  TLegacyWaitCursor() : FOld(platform::hooks().setCursorById(platform::kCursorWait)) {}
  ~TLegacyWaitCursor() { platform::hooks().setCursor(FOld); }
  // A copy would restore the cursor a second time, possibly after another one had been set.
  TLegacyWaitCursor(const TLegacyWaitCursor&) = delete;
  TLegacyWaitCursor& operator=(const TLegacyWaitCursor&) = delete;

 private:
  platform::CursorHandle FOld;
};

// The frame of the older generations' operations: the working copy (made here when the slot is
// empty, and freed again), the wait cursor, the kernel on the layer with the active selection,
// then the follow-up. A kernel that refuses leaves the layer as it was and skips the follow-up.
template <class Kernel>
bool runLegacyOperation(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        eLegacyFollowUp AFollowUp, Kernel AKernel) {
  // A null paper, a missing layer and a layer without an image all end here, before anything is
  // allocated or the cursor changes.
  CLayerData* ld = APaper != nullptr ? APaper->getLayerData(ALayerIndex) : nullptr;
  if (ld == nullptr || ld->Image() == nullptr) return false;
  std::unique_ptr<CBlockVMTC> owned;
  // A filled slot is used as it stands and remains the caller's. Kernels that read the copy
  // therefore start again from its pixels, not from an earlier result on the layer.
  const CBlockVMTC* copy = ACopy;
  if (copy == nullptr) {
    // The new copy goes into the local owner and not into ACopy, so the slot is still null
    // afterwards and the next call copies the layer afresh.
    if (!copyLayerImageVMTC(ld, owned)) return false;
    copy = owned.get();
  }
  TLegacyWaitCursor cursor;
  // The kernel runs before this function returns, which is why the entries' lambdas may capture
  // their parameters by reference. Storing one for later would leave those references dangling.
  if (!AKernel(*copy, *ld, APaper->getActiveMaskData())) return false;
  // A kernel that returns true without changing a pixel still gets its follow-up.
  switch (AFollowUp) {
    case lfuRefresh:
      // The caches and the preview are brought up to date before the flow is refreshed. This is
      // the only case that uses AFlow.
      ld->updateMipmapCaches(true);
      ld->updatePreview();
      APaper->RefreshFlow(AFlow, ALayerIndex, false, false);
      break;
    case lfuShrink:
      ld->Image()->shrinkMemory(false);
      break;
    // Nothing is refreshed here, so a caller that needs the change displayed has to see to it.
    case lfuNone:
      break;
  }
  return true;
}

}  // namespace

// The unnamed flag is accepted for the signature but has no effect; the same holds for the other
// entries that leave it unnamed.
bool orgEventFilterSharp(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                         bool) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuRefresh,
                            [](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterSharpen(c, l, s);
                            });
}

bool orgEventFilterSharpStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                               CBlockVMTC*& ACopy, bool) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuRefresh,
                            [](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterSharpenStrong(c, l, s);
                            });
}

// The grayscale kernel works on the layer alone, yet the frame still makes a copy for an empty
// slot, so a failed copy refuses this operation too.
bool orgEventFilterMono(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool) {
  return runLegacyOperation(
      APaper, AFlow, ALayerIndex, ACopy, lfuRefresh,
      [](const CBlockVMTC&, CLayerData& l, const CMaskData* s) { return filterGrayscale(l, s); });
}

// The protection flag comes from the caller and not from the layer, so the kernel gets the value
// passed here whatever the layer's present lock is. The whole-number distance is widened to a
// Single.
bool orgEventFilterBlurMove(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool, Integer ADistance, Single AAngle,
                            bool AProtect) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterMotionBlur(c, l, s, Single(ADistance), AAngle, AProtect);
                            });
}

// The copy is ignored, so the change applies to the layer's present pixels: calling twice with the
// same slot adjusts the result of the first call.
bool orgEventFilterContrast(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool, Integer AContrast, Integer ABrightness) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC&, CLayerData& l, const CMaskData* s) {
                              return filterBrightnessContrast(l, s, AContrast, ABrightness);
                            });
}

// Like the contrast entry it works from the layer itself, but it ends by shrinking the image's
// memory instead of doing nothing.
bool orgEventFilterPoster(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool, Integer ALevels) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC&, CLayerData& l, const CMaskData* s) {
                              return filterPosterize(l, s, ALevels);
                            });
}

bool orgEventFilterNoise(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                         bool, bool AMonochrome, Integer ARange) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              // The kernel takes the range before the monochrome flag, the reverse
                              // of this entry's order. Both convert to each other silently, so a
                              // swap would still compile.
                              return filterNoise(c, l, s, ARange, AMonochrome, 0);
                            });
}

// Reads from the copy, so with the same filled slot a new size starts from the copy's pixels and
// not from blocks already drawn.
bool orgEventFilterMosaic(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool, Integer ASize, bool AProtect) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterMosaic(c, l, s, ASize, AProtect);
                            });
}

// The amount is widened to a Single while the centre stays in whole numbers, unlike the twist
// below, whose centre is given in Singles.
bool orgEventFilterBlurZoom(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool, Integer AAmount, Integer ACenterX,
                            Integer ACenterY, bool AProtect) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterRadialBlur(c, l, s, Single(AAmount), ACenterX, ACenterY,
                                                      AProtect);
                            });
}

bool orgEventFilterHLS(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool, Integer AHue, Integer ASaturation, Integer ALightness) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC&, CLayerData& l, const CMaskData* s) {
                              // The values go on as hue, saturation, lightness; the letters in the
                              // entry's name suggest another order.
                              return filterHueSaturation(l, s, AHue, ASaturation, ALightness);
                            });
}

// Takes the three input points first and the two output points after them. All five are Integers,
// so the compiler would not notice two that changed places.
bool orgEventFilterLevels(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool, Integer ABlack, Integer AMiddle, Integer AWhite,
                          Integer AOutBlack, Integer AOutWhite) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuRefresh,
                            [&](const CBlockVMTC&, CLayerData& l, const CMaskData* s) {
                              return filterLevels(l, s, ABlack, AMiddle, AWhite, AOutBlack,
                                                  AOutWhite);
                            });
}

// Bypasses the frame: copy, cursor and follow-up are left to eventFilterBlur. APush is passed on,
// while the last flag is ignored and false is sent in its place.
bool orgEventFilterBlur(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool APush, bool) {
  return eventFilterBlur(APaper, AFlow, ALayerIndex, ACopy, APush, false);
}

// Fixes the last argument at false in the same way as the plain blur.
bool orgEventFilterBlurStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                              CBlockVMTC*& ACopy, bool APush, bool) {
  return eventFilterBlurStrong(APaper, AFlow, ALayerIndex, ACopy, APush, false);
}

// The three data words go on unchanged; nothing is unpacked or checked here.
bool orgEventFilterColorBalance(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                CBlockVMTC*& ACopy, bool APush, Cardinal AData0, Cardinal AData1,
                                Cardinal AData2) {
  return eventFilterGamma4(APaper, AFlow, ALayerIndex, ACopy, APush, AData0, AData1, AData2);
}

// Unlike the two fixed sharpen entries above, which refresh the caches and the flow, this one ends
// without a follow-up.
bool eventFilterSharpCustom2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                             CBlockVMTC*& ACopy, bool, Single AStrength) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterSharpCustom2(c, l, s, AStrength);
                            });
}

// The radius is passed on as given, so any limit on it has to come from the caller or the kernel.
bool eventFilterGauss2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool, Single ARadius) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterGaussBlur2(c, l, s, ARadius);
                            });
}

bool eventFilterEmboss2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool, Single AAngle, Single ADistance) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterEmboss2(c, l, s, AAngle, ADistance);
                            });
}

// Turns and centre reach the kernel unscaled, and no refresh follows.
bool eventFilterTwist2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool, Single ATurns, bool AInscribed, Single ACenterX, Single ACenterY) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterTwist2(c, l, s, ATurns, AInscribed, ACenterX, ACenterY);
                            });
}

// Amplitudes come first, then frequencies, each as x before y, with the phase last. All five are
// Singles, so only their order tells them apart.
bool eventFilterWave2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool, Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY,
                      Single APhase) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterWave2(c, l, s, AAmpX, AAmpY, AFreqX, AFreqY, APhase);
                            });
}

// The record is held by reference and must stay alive until the call returns; no copy of it is
// made here.
bool eventFilterTile2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool, const SFltTile2& ARecord) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterTile2(c, l, s, ARecord);
                            });
}

bool eventFilterRock2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool, const SFltRock2& ARecord) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterRock2(c, l, s, ARecord);
                            });
}

// Takes the same record as eventFilterRock2 plus a band width, which goes to the kernel unchecked.
bool eventFilterRockBand2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool, const SFltRock2& ARecord, Integer ABand) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuShrink,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterRockBand2(c, l, s, ARecord, ABand);
                            });
}

// The kernel refuses a null list, a negative count and lights with values that are not finite, and
// the entry then returns false. Lights are worked out from the copy's pixels, so a new setting
// with the same slot does not start from lit colours.
bool eventFilterLighting2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool, const SFltLight* ALights, Integer ACount,
                          Cardinal AAmbient, Integer ABrightness) {
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterLighting2(c, l, s, ALights, ACount, AAmbient,
                                                     ABrightness);
                            });
}

// The record's version picks the renderer: 3 and above go to eventFilterFloor, 1 and 2 to
// eventFilterFloorOld, and 0 to the kernel of this generation.
bool eventFilterFloor2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, const SFltFloor& ARecord) {
  const Byte version = ARecord.sfloor.version;
  // The higher limit has to be tested first, since version 3 would also pass the test for 1. APush
  // is used only on these two routes.
  if (version >= 3) return eventFilterFloor(APaper, AFlow, ALayerIndex, ACopy, APush, ARecord);
  if (version >= 1) return eventFilterFloorOld(APaper, AFlow, ALayerIndex, ACopy, APush, ARecord);
  return runLegacyOperation(APaper, AFlow, ALayerIndex, ACopy, lfuNone,
                            [&](const CBlockVMTC& c, CLayerData& l, const CMaskData* s) {
                              return filterFloor2(c, l, s, ARecord);
                            });
}

}  // namespace vg
