// The document and layer dialogs as the drawing window's commands reach them: new layer, canvas
// size, image size and resolution, layer and selection properties, and the amounts by which a
// selection grows or shrinks. The dialogs library installs the runners at start-up; a runner
// that is not installed counts as cancelled.
#pragma once

#include <functional>
#include <string>

#include "core/modedef.h"
#include "core/types.h"
#include "layers/layerData.h"

namespace vg {

class CBlockVMTC;
class CBlockVCH;

// The new-layer dialog's values.
struct TNewLayerValue {
  std::string Name;
  TLayerMode LayerMode = LM_STD;
  Byte Opaque = 255;
  Cardinal Color = 0;  // 0xAARRGGBB fill colour; alpha 0: transparent
};

// Where the old canvas stays inside the new one, row by row.
enum TImageSizePosition : Byte {
  ispLeftTop,
  ispCenterTop,
  ispRightTop,
  ispLeftMiddle,
  ispCenterMiddle,
  ispRightMiddle,
  ispLeftBottom,
  ispCenterBottom,
  ispRightBottom,
};

// The canvas-size dialog's values.
struct TImageSizeValue {
  Integer Width = 0, Height = 0;
  TImageSizePosition Position = ispCenterMiddle;
};

// The image-size (resampling) and resolution dialog's values.
struct TResolutionValue {
  Integer Width = 0, Height = 0, Resolution = 0;
};

// The selection properties dialog's values.
struct TMaskOptionValue {
  Integer X = 0, Y = 0;
  bool Crop = false;
  std::u16string Name;
};

// Each runner answers true on OK with the values edited in place.
struct SDocumentDialogRunners {
  std::function<bool(TNewLayerValue&)> ShowNewLayerDialog;
  // The record and the paper's resolution.
  std::function<bool(TImageSizeValue&, Integer)> ShowImageSizeDialog;
  std::function<bool(TResolutionValue&)> ShowResolutionDialog;
  // The record, the layer's image and the layer's size.
  std::function<bool(TLayerOptionValue&, const CBlockVMTC*, sSize)> ShowLayerOptionDialog;
  // The record, the selection's image and the active layer's size.
  std::function<bool(TMaskOptionValue&, const CBlockVCH*, sSize)> ShowMaskOptionDialog;
  // The amount in pixels (it starts at 1) and the dialog's caption.
  std::function<bool(Integer&, const std::string&)> ShowSelectExpandDialog;
  std::function<bool(Integer&, const std::string&)> ShowSelectContractDialog;
};

void installDocumentDialogRunners(const SDocumentDialogRunners& ARunners);
const SDocumentDialogRunners& documentDialogRunners();

}  // namespace vg
