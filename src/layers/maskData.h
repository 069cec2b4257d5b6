// CMaskData: one saved selection of a document's mask list: a named 8-bit coverage image (0 not
// selected, 255 fully selected) kept as a five-level pyramid of block channels, a preview for
// the mask list view, a title, a view position and two numbers: its index in the list and a
// process-wide unique id.
//
// Placement: paper point (x, y) is mask pixel (x + viewPos.x, y + viewPos.y), so the mask's
// paper rectangle is (-viewPos.x, -viewPos.y, width - viewPos.x, height - viewPos.y). A mask may
// reach beyond the paper on any side or cover part of it.
//
// An entry is either empty (no levels: a new list entry, a deleted one) or holds an image.
// Bulk changes of level 0 release uniform blocks, then rebuild the reduced levels, then redraw
// the preview, in that order.
#pragma once

#include <memory>
#include <string>

#include "core/TTC.h"
#include "core/TrueCnvs.h"
#include "core/types.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/maskLevels.h"

namespace vg {

// The two sources of a saved selection made from a layer.
enum eMaskLayerConv : Byte { mlcValue, mlcMask };

// The fixed-point weight a * m / 255 of the mask kernels.
constexpr Cardinal maskWeight(Cardinal a, Cardinal m) { return mul255(a, m); }

class CMaskData;
// hasMask of an entry that may be nil.
bool maskHasImage(const CMaskData* md);

class CMaskData {
 public:
  // No image; a fresh unique id; viewPos (0, 0); empty title.
  explicit CMaskData(Integer idx);
  // A blank image of w x h and its four reduced levels.
  CMaskData(Integer idx, Integer w, Integer h);
  // A copy of src (levels, preview, index, viewPos, title) with a fresh unique id.
  explicit CMaskData(const CMaskData* src);
  ~CMaskData();
  CMaskData(const CMaskData&) = delete;
  CMaskData& operator=(const CMaskData&) = delete;

  // Frees every level and builds a blank w x h pyramid; answers hasMask. An exception shows
  // the warning "CMaskData::createMask: exception!".
  bool createMask(Integer w, Integer h);
  // The new image becomes level 0 and the old one is handed back; levels 1..4 are laid out
  // again for its size and stay blank until updateMipmap. Nil in, nil out, nothing changed.
  std::unique_ptr<CBlockVCH> Replace(std::unique_ptr<CBlockVCH> ASelection);
  // Holds an enabled level 0 (maskHasImage also answers for nil).
  bool hasMask() const;
  CBlockVCH* getMaskImage(Integer AIndex) const;

  // ---- Masks from images ----
  bool createMaskFromValue(CBlockVMTC* ASrcImage, bool AInvert);
  bool createMaskFromValue(const TMTC* ASrcImage, bool AInvert);
  bool createMaskFromLayerTransparency(CBlockVMTC* ASrcImage);
  bool createMaskFromLayerTransparency(const TMTC* ASrcImage);
  bool createMaskFromValueBefore5507(CBlockVMTC* ASrcImage, bool AInvert);
  bool createMaskFromValueBefore5507(const TMTC* ASrcImage, TPoint ADstPos, bool AInvert);
  bool createMaskFromLayerTransparencyBefore5507(CBlockVMTC* ASrcImage);
  bool createMaskFromLayerTransparencyBefore5507(const TMTC* ASrcImage, TPoint ADstPos);

  // ---- Transfers ----
  // Clears the layer image's alpha, then writes the mask into it; ASrcRect is the image's
  // paper rectangle. True without a mask; false when nothing overlaps.
  bool copyTo(CBlockVMTC* ASrcImage, const sRect& ASrcRect) const;
  // Multiplies the alpha of a paper-placed image by the mask where the mask covers it.
  bool effectTo(TMTC* tc) const;
  // Mirrored copies of rect (paper coordinates) of source into this blank mask of the
  // source's size and position; strip is one source block high (LR) or wide (TB).
  void flipLRFrom(const CMaskData* source, TChannel* strip, const sRect& rect);
  void flipTBFrom(const CMaskData* source, TChannel* strip, const sRect& rect);

  // ---- Reads ----
  // Level 0 at a paper point; -1 (all bits set) outside the image.
  Cardinal getMaskValue(Integer x, Integer y) const;
  // Level AIndex at a point in that level's scale; 0 outside it or for an invalid level.
  Cardinal getMaskValue(Integer AX, Integer AY, Integer AIndex) const;
  // a weighted by the mask at mask pixel (x, y); effectMask answers 0 outside level 0.
  Cardinal effectMask(Integer x, Integer y, Cardinal a) const;
  Cardinal effectMaskNC(Integer x, Integer y, Cardinal a) const;
  void getMaskRect(psRect r) const;
  bool getMaskEnbRect(psRect r) const;
  bool getMaskEnbBlkRect(psRect r) const;
  Integer getViewX(Integer AIndex) const;
  Integer getViewY(Integer AIndex) const;
  TPoint getViewPos(Integer AIndex) const;
  Cardinal calcMemSize() const;

  // ---- Levels and preview ----
  bool updateMipmap();
  bool makePreview(Integer pw, Integer ph, Integer w, Integer h);
  void updatePreview(Integer pw, Integer ph);
  bool resizePreview(Integer pw, Integer ph, Integer w, Integer h);

  // ---- Properties ----
  const std::u16string& Caption() const { return title; }
  void setCaption(std::u16string s) { title = std::move(s); }
  Integer getIndex() const { return index; }
  Integer getUniqueID() const { return uniqueID; }
  CBlockVCH* Image() const { return maskTC; }
  TTC* Preview() const { return previewTC.get(); }
  CBlockVCH* Images(Integer i) const { return getMaskImage(i); }
  Integer levelCount() const { return static_cast<Integer>(FMasks.size()); }
  TPoint viewPos() const { return m_viewPos; }
  void setViewPos(TPoint p) { m_viewPos = p; }
  void __setUniqueID(Integer id) { uniqueID = id; }
  void __setIndex(Integer idx) { index = idx; }

 private:
  bool fromImage(Integer w, Integer h, auto convert);
  void adoptLevels(TBlockVCHList levels);
  void flipFrom(const CMaskData* source, TChannel* strip, const sRect& rect, bool byColumns);

  Integer index = 0;
  Integer uniqueID = 0;
  CBlockVCH* maskTC = nullptr;  // FMasks[0] or nil
  TBlockVCHList FMasks;
  std::unique_ptr<TTC> previewTC;
  std::u16string title;
  TPoint m_viewPos;
};

}  // namespace vg
