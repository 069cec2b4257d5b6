// CFlt4Core: the runner every filter command, replay entry and dialog preview goes through. It
// binds a document, its flow image and a raster layer, keeps a full copy of the layer image,
// confines the kernel to the active selection and then either finishes a filter step (mipmaps,
// preview and flow refreshed, the event recorded, the copy handed to undo, the changed
// rectangle reported) or shows a preview that it can take back exactly.
#pragma once

#include <memory>
#include <vector>

#include "base/types.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

// The event code of a recorded gradient map.
inline constexpr Integer kGradientMapCode = 54;

class TPaper;
class TFlowImage;
class CLayerData;

class CFlt4Core {
 public:
  CFlt4Core() = default;
  // Binds at once (SetParams); callers test CheckParams afterwards.
  CFlt4Core(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, fptrFilter4 AFilter,
            bool APush);
  ~CFlt4Core();
  CFlt4Core(const CFlt4Core&) = delete;
  CFlt4Core& operator=(const CFlt4Core&) = delete;

  // Unbound: no flow image, layer, selection, copy or kernel, Push on, not dirty, an empty
  // working rectangle. The document and the reported rectangle stay.
  void InitParams();
  // Document, flow image, layer, selection, kernel and copy all there, and a layer index.
  bool CheckParams() const;
  // Binds the layer at the index (false without one), takes the active selection and the
  // working rectangle (false when the selection misses the layer), the kernel and the push
  // flag, and copies the layer image; answers CheckParams.
  bool SetParams(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, fptrFilter4 AFilter,
                 bool APush);
  void AttachFilter(fptrFilter4 AFilter) { fnFilter = AFilter; }

  // Runs the kernel over the working rectangle (clipped to the view rectangle when one is
  // given) and answers its result. Changes no field of the runner. A kernel that fails or
  // throws leaves the layer as the copy holds it (the exception goes on to the caller).
  bool Filter(const void* AObj, Integer ALen, const sRect* AViewRect);

  // The recorded filter step: the kernel over the working rectangle, the layer's mipmaps,
  // preview and flow image refreshed, then with Push the event and the undo record, and the
  // changed rectangle in UpdateRect (paper coordinates).
  bool EventFilter(Integer ACode);
  bool EventFilter(Integer ACode, const sFltObj2& AObj);
  bool EventFilter(Integer ACode, const sFltObj4& AObj);
  bool EventFilter(Integer ACode, const sFltObj6& AObj);
  bool EventFilter(Integer ACode, const sFltObjComplex& AObj);
  bool EventFilter(Integer ACode, const SFltFloor& AObj);
  // The gradient map: its gradient serialised as a gradient record, recorded as a complex
  // event with code 54 (the record's bytes, the gradient's stop count in data0, reverse and
  // protect in the first two bytes of data1). False, with nothing changed, when the gradient
  // cannot be serialised into one element.
  bool EventFilter(Integer ACode, const sFltObjGradientMap& AObj);

  // The event of the step, with the layer and the active selection's index.
  void PushEvent(Integer ACode);
  void PushEvent(Integer ACode, const sFltObj2& AObj);
  void PushEvent(Integer ACode, const sFltObj4& AObj);
  void PushEvent(Integer ACode, const sFltObj6& AObj);
  void PushEvent(Integer ACode, const sFltObjComplex& AObj);
  void PushEvent(Integer ACode, const SFltFloor& AObj);
  // Hands the copy to the undo manager as an image-filter record. The copy is given up once
  // either way: to the record when the manager takes it, freed here when undo is off.
  bool PushUndo();

  // A preview: any earlier preview taken back, the kernel run with the record, the layer's
  // mipmaps and preview refreshed.
  bool Updates(const void* AObj, Integer ALen);
  // Takes a preview back (the whole layer from the copy); false when none is shown. ARect, when
  // given, receives the layer's view rectangle.
  bool Recovery(sRect* ARect);
  // Recovery; the flag makes no difference.
  bool Revert(bool AFlag);

  TPaper* paper() const { return FPaper; }
  TFlowImage* FlowImage() const { return FFlowImage; }
  Integer LayerIndex() const { return FLayerIndex; }
  CLayerData* LayerData() const { return FLayerData; }
  const CMaskData* maskData() const { return FMaskData; }
  const sRect& maskRect() const { return FMaskRect; }
  CBlockVMTC* bkupTC() const { return FBkupTC.get(); }
  bool IsDirty() const { return FDirty; }
  const sRect& UpdateRect() const { return FUpdateRect; }
  fptrFilter4 filter() const { return fnFilter; }

  bool Push = true;

 private:
  template <class Record, class PushFn>
  bool runStep(const Record* AObj, Integer ALen, PushFn APushEvent);
  // The whole layer image from the copy; mipmaps and preview refreshed when AUpdate (the
  // reduced levels taken from FBkupLevels when it holds them, else reduced again).
  void restoreLayer(bool AUpdate);
  // Copies the layer's reduced levels into FBkupLevels (left empty when that fails).
  void keepReducedLevels();
  // The layer's reduced levels from FBkupLevels, block for block; false, with nothing changed,
  // when it holds none or their shapes differ from the layer's.
  bool restoreReducedLevels();

  TPaper* FPaper = nullptr;
  TFlowImage* FFlowImage = nullptr;
  Integer FLayerIndex = -1;
  CLayerData* FLayerData = nullptr;
  const CMaskData* FMaskData = nullptr;
  sRect FMaskRect;
  std::unique_ptr<CBlockVMTC> FBkupTC;
  // The layer's reduced levels (1 on) as they were when the copy was taken, kept by the first
  // preview: taking a preview back copies them rather than reducing the restored image again,
  // and leaves the layer as it was, every level. FTouched: the kernel has run on the layer
  // since the copy was taken (the levels are no longer the copy's).
  std::vector<std::unique_ptr<CBlockVMTC>> FBkupLevels;
  bool FTouched = false;
  bool FDirty = false;
  sRect FUpdateRect;
  fptrFilter4 fnFilter = nullptr;
};

// The kernel context of one call: false when the runner is not usable. The destination is the
// working rectangle, clipped to AViewRect when one is given (an empty result is left to
// isValidFlt4Params).
bool initFlt4Params(sFlt4Params& AParams, const CFlt4Core& ACore, const sRect* AViewRect);

// A block copy of the layer image (same size, every block); false, with ACopy nil, when it
// cannot be made.
bool copyLayerImageVMTC(const CLayerData* ALayer, std::unique_ptr<CBlockVMTC>& ACopy);

}  // namespace vg
