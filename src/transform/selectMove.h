// TSelectMove: one move (or copy) of the selected area of the layers. It keeps the selection as
// it lay when the move began (its position and non-empty rectangle; the pixels are read there for
// the whole move), the committed offset and the drag in progress, and renders a layer with the
// move applied: for the live view at any reduction level through working strips of the
// paper's width, and at full size for the layers the document builds when the move ends.
//
// The merge thread renders while the user-interface thread drags: the offset in effect is one
// atomic 64-bit pair, so a render sees either the old or the new offset, never half of each.
// View renders may run side by side (bands of one composite on several threads): each takes a
// set of working strips of its own for its length. The final renders and GetColor keep nothing
// between calls either.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/channel.h"
#include "core/modedef.h"
#include "core/TrueCnvs.h"
#include "document/selectMover.h"

namespace vg {

class CBlockVCH;

// The level geometry of a move: level L is 2^L times smaller; divisions truncate towards zero.
struct SMoveLevel {
  Integer level = 0;
  TPoint selPos;  // the selection's starting view position at the level
  TPoint offset;  // the offset in effect at the level
  sSize paper;    // the paper at the level
  sRect first;    // the selection's non-empty rectangle at the level
  sRect moved;    // first shifted by offset
};

class TSelectMove final : public ISelectMove {
 public:
  // The document's layer-bind version chooses how uniform zero blocks of layer masks move.
  TSelectMove();
  explicit TSelectMove(Cardinal AVersion);
  ~TSelectMove() override;

  bool setParam(const CMaskData* ASrcMask, sSize APaperSize, bool ACopy) override;
  void moveOffset(Integer AX, Integer AY) override;
  void addOffset(Integer AX, Integer AY) override;
  TPoint sumOffset() const override { return FSumOffset; }
  TPoint moveOffsetInProgress() const;
  TPoint effectiveOffset() const override;
  bool copySource() const override { return FCopySrc; }
  bool rendersBandsApart() const override { return true; }
  Cardinal version() const { return FVersion; }
  sRect firstRect() const { return FFirstRect; }
  SMoveLevel levelGeometry(Integer AImageIndex) const;

  void CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, const sBox& ADstBox,
                     Integer AShiftX, Integer AShiftY, Integer AImageIndex) override;
  void CopyMoveMask(TChannel* ADstMask, const CLayerData* ASrcLayer, const sBox& ADstBox,
                    Integer AShiftX, Integer AShiftY, Byte ADefaultValue,
                    Integer AImageIndex) override;

  void CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                     const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) override;
  void BltMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                    const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) override;
  void MixMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                    const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) override;
  void CopyMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                     TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                     Integer AImageIndex, eMoveTarget ATarget) override;
  void BltMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                    TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox, Integer AImageIndex,
                    eMoveTarget ATarget) override;
  void MixMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                    TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox, Integer AImageIndex,
                    eMoveTarget ATarget) override;
  Cardinal GetColor(const CLayerData* ASrcLayer, Integer AX, Integer AY,
                    Integer AImageIndex) override;

  // The selection's value at a level paper point, read at the starting position (0 outside).
  Byte selectionAt(const SMoveLevel& AGeo, Integer AX, Integer AY) const;

  // The view of a layer at the levels from ALevel on (2 unless set; past the last level: none)
  // is drawn from the layer kept ready once it has been drawn whole: its own pixels with the
  // selected part cut and their weights under the mask, and the moved pixels and mask values at
  // the selection's first place, which the offset does not change. Only what a drag needs is
  // kept (a layer whose image and mask both move, blitted normally at full opacity, without
  // tone, not copying); what is kept holds for one drag in progress: setParam and addOffset
  // (a release or a step) drop it, and the document ends the move before it changes a layer,
  // a mask or the selection. Layers are kept while all those kept take at most 256 MiB.
  void setViewCacheFrom(Integer ALevel);

 private:
  // The view renderers' common body: the layer drawn from its block image (ASrcImage nil), or
  // from ASrcImage at ASrcBox.
  void renderView(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                  TPoint ADstPos, const sBox* ASrcBox, const sBox& APaperBox, Integer AImageIndex,
                  eMoveTarget ATarget, fptrPixelPut4core APut, Cardinal AOpacity);
  const CBlockVCH* selectionLevel(Integer AImageIndex) const;
  // The view drawn from the layer kept ready (see setViewCacheFrom) over the clipped paper rows
  // [AY0, AY1) and columns [AX0, AX1), drawn at (AX0 + ADX, AY0 + ADY); false when it is not
  // kept (nothing drawn).
  struct SViewCache;
  bool renderKept(TMTC* ADstImage, const CLayerData* ASrcLayer, const SMoveLevel& AGeo, Integer AX0,
                  Integer AY0, Integer AX1, Integer AY1, Integer ADX, Integer ADY);
  std::shared_ptr<const SViewCache> keptView(const CLayerData* ASrcLayer, const SMoveLevel& AGeo,
                                             Integer ARows);
  void dropKeptViews();

  sRect FFirstRect;
  sSize FPaperSize;
  TPoint FSumOffset;
  // The offset in effect, x in the low and y in the high 32 bits.
  std::atomic<std::uint64_t> FEffective{0};
  bool FCopySrc = false;
  // One set of the view's working strips, kStripRows rows of the paper's width each (row r at r
  // times the width): the layer's pixels, its mask values, the selection at its first place and
  // at the source of the moved place, the pixels and mask values at that source, and the marks
  // of mask pixels there that do not move; and one row of weights.
  struct SViewStrips {
    std::vector<Cardinal> pixels, moved;
    std::vector<Byte> mask, selFirst, selMoved, values, skip;
    std::vector<Byte> weights;
    // The runs of columns selected throughout at both places worked out lately with this set
    // (the layers of one band ask for the same strips' runs one after another), each beside
    // what it was asked for; the selection is read as it lay when the move began.
    struct SSelectedRun {
      const CBlockVCH* sel = nullptr;
      Cardinal param = 0;
      Integer a = 0, b = 0, y = 0, h = 0;
      TPoint selPos, offset;
      Integer x0 = 0, x1 = 0;
    };
    static constexpr int kSelectedRuns = 8;
    SSelectedRun runs[kSelectedRuns];
    int nextRun = 0;
    explicit SViewStrips(Integer AWidth);
  };
  // A set of strips for one view render (a spare one, or a new one: nil when it cannot be
  // made), and its return to the spares.
  std::unique_ptr<SViewStrips> takeStrips();
  void giveBackStrips(std::unique_ptr<SViewStrips> AStrips);

  Integer FStripWidth = 0;   // 0 until setParam made the first set
  Cardinal FParamCount = 0;  // setParam calls: a strip set's runs hold for the count they had
  std::mutex FStripsLock;
  std::vector<std::unique_ptr<SViewStrips>> FSpareStrips;
  TPoint FSrcSelectPos;
  const CMaskData* FSrcSelect = nullptr;
  Cardinal FVersion;
  // The layers kept ready for the view, and the ones asked for but not kept yet (with the rows
  // drawn since), under FKeptLock.
  std::mutex FKeptLock;
  std::vector<std::shared_ptr<SViewCache>> FKept;
  Integer FKeptFrom = 2;
};

// Installs the factory of the mover into the hook table (start-up).
void installSelectMoveFactory();

}  // namespace vg
