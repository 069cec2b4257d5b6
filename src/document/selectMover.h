// The move of the selected area as the document sees it: one drag (or several in a row) of the
// selected part of the moving layers, rendered with the move applied while it runs and turned
// into new layers when it ends. The transform library makes the real mover
// (platform::Hooks::createSelectMove); the document holds it while the move runs.
#pragma once

#include "core/types.h"

namespace vg {

class CLayerData;
class CMaskData;
class TMTC;
class TChannel;

// Which parts of a layer a move of the selected area changes.
enum eMoveTarget : Byte {
  mtLayerImage,  // the layer's pixels move; its layer mask stays
  mtLayerMask,   // the layer mask's selected part moves; the pixels stay
  mtBoth,        // both move
};

// Levels are the layers' reduction levels (0 full size, level L 2^L times smaller); boxes and
// positions are in that level's pixels. The selection is read where it lay when the move began,
// whatever happens to it afterwards.
class ISelectMove {
 public:
  virtual ~ISelectMove() = default;

  // The selection to move (read at its present position for the whole move), the paper size
  // and whether the source stays (copy). False when the working strips cannot be made.
  virtual bool setParam(const CMaskData* ASrcMask, sSize APaperSize, bool ACopy) = 0;
  // The drag in progress is at (AX, AY) from where it began.
  virtual void moveOffset(Integer AX, Integer AY) = 0;
  // Commits a drag of (AX, AY); the drag in progress starts again at (0, 0).
  virtual void addOffset(Integer AX, Integer AY) = 0;
  // The offset committed by the drags so far, and the one in effect (committed plus in
  // progress).
  virtual TPoint sumOffset() const = 0;
  virtual TPoint effectiveOffset() const = 0;
  virtual bool copySource() const = 0;
  // Whether view renders may run on several threads at once (each band of a composite on its
  // own thread): the mover then writes nothing a render of another band reads.
  virtual bool rendersBandsApart() const { return false; }

  // ---- Final renders ----
  // The layer's image at level AImageIndex with the move applied, into ADstImage's box
  // ADstBox, where destination (0, 0) is paper (AShiftX, AShiftY): the image copied unchanged,
  // the selected part cut out (unless copying), the moved part composited at its new place.
  virtual void CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, const sBox& ADstBox,
                             Integer AShiftX, Integer AShiftY, Integer AImageIndex) = 0;
  // The same for the layer mask (ADefaultValue is not consulted: outside the mask image the
  // destination keeps what it holds).
  virtual void CopyMoveMask(TChannel* ADstMask, const CLayerData* ASrcLayer, const sBox& ADstBox,
                            Integer AShiftX, Integer AShiftY, Byte ADefaultValue,
                            Integer AImageIndex) = 0;

  // ---- View renders (the document's compositing, on the merge thread) ----
  // The level-L paper box APaperBox of the layer as it looks with the move, drawn at ADstPos
  // of ADstImage: stored (Copy), with the layer's blend-mode blt (Blt) or mix (Mix) at its
  // opacity. Text layers show their text image, not split by the selection.
  virtual void CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                             const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) = 0;
  virtual void BltMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                            const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) = 0;
  virtual void MixMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                            const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) = 0;
  // The same from an image that already shows the moved pixels (ASrcBox in it; APaperBox
  // gives the paper positions of the layer mask, the selection and the tone).
  virtual void CopyMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                             TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                             Integer AImageIndex, eMoveTarget ATarget) = 0;
  virtual void BltMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                            TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                            Integer AImageIndex, eMoveTarget ATarget) = 0;
  virtual void MixMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                            TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                            Integer AImageIndex, eMoveTarget ATarget) = 0;
  // The colour of one level-AImageIndex paper pixel of the layer with the move applied.
  virtual Cardinal GetColor(const CLayerData* ASrcLayer, Integer AX, Integer AY,
                            Integer AImageIndex) = 0;
};

}  // namespace vg
