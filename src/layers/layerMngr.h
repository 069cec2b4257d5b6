// CLayerMngr: the ordered layer list of one document.
//
// Index 0 is the bottom of the stack; compositing runs upward. An entry is any CLayerData of
// the list: a raster or text layer, or one of the two entries of a layer set (a begin entry
// below the members, without a list-view row, and an end entry above them that carries the
// caption and the row). The list owns its entries and frees them; operations that hand an
// entry back (popAt, removeAt, __replaceLayerData) give up ownership to the caller.
//
// Entries are found across changes by their uniqueID. After every structural change the
// entries are renumbered so that each entry's index equals its position, except where a method
// says it leaves that to the caller.
//
// The blend table (layerBlendTable.cpp), the older group levels (groupLevels.cpp), the undo
// dispatch (layerListUndo.cpp) and copy captions (copyCaption.cpp) are methods of this class
// implemented beside their own helpers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/blendTable.h"
#include "core/dynArray.h"
#include "core/modedef.h"
#include "core/types.h"
#include "layers/layerData.h"

namespace vg {

class CLayerListUndoSink;  // layers/layerListUndo.h

// The most entries a layer list accepts; both entries of every layer set count.
inline constexpr Integer kLayerListLimit = 10000;

// Resource texts of the layer list.
inline constexpr std::string_view kLayerCaptionText = "レイヤー";  // default caption prefix
inline constexpr std::u16string_view kBadLayerIndexText = u"不正なレイヤーインデックスです";
inline constexpr std::u16string_view kLayerInitFailedText = u"レイヤーの初期化に失敗しました";
inline constexpr std::u16string_view kLayerAddFailedText = u"レイヤーの追加に失敗しました";
inline constexpr std::u16string_view kBindResizeFailedText =
    u"レイヤーのサイズ変更失敗により、レイヤー結合ができませんでした";

// Layer-bind versions up to this one (signed comparison) merge layer sets with the older
// algorithm (pass-through sets as a stack of weights).
inline constexpr Integer kOldLayerSetMergeVersion = 0x40000;

class CLayerMngr {
 public:
  using TLayerList = std::vector<std::unique_ptr<CLayerData>>;

  // ---- Construction and shape ----
  // Empty list with room for limit entries; previews up to AMaxPreviewSize on both sides.
  // The blend table stays zeroed until SetLayerParamTable.
  CLayerMngr(Integer limit, Integer AMaxPreviewSize);
  ~CLayerMngr();
  CLayerMngr(const CLayerMngr&) = delete;
  CLayerMngr& operator=(const CLayerMngr&) = delete;

  void setPaperSize(Integer w, Integer h) { wholeSize = {w, h}; }
  Integer getLayerCount() const { return static_cast<Integer>(FItems.size()); }
  Integer getMaxIndex() const { return getLayerCount() - 1; }
  Integer getTextLayerCount() const;
  // The list itself never refuses an insert at the limit; callers ask first.
  bool canAddLayer() const { return getLayerCount() < limitNum; }
  // The most entries the list takes (a test seam; kLayerListLimit otherwise).
  void setLayerLimit(Integer ALimit) { limitNum = ALimit; }
  bool chkIndex(Integer idx) const { return idx >= 0 && idx < getLayerCount(); }
  // Unchecked.
  CLayerData* getLayer(Integer idx) const { return FItems[static_cast<std::size_t>(idx)].get(); }

  // ---- Active entry ----
  // A valid index becomes active; anything else is ignored. Answers the active index.
  Integer setCurIndex(Integer idx);
  // Pulls the active index back into the list and off a layer set's begin entry.
  void chkCurIndex();
  Integer getCurIndex() const { return FActiveIndex; }
  Integer ActiveLayer() const { return FActiveIndex; }

  // ---- Insertion and removal ----
  // Inserts at idx when it is a valid index, otherwise appends; answers the position used.
  // The numbering is left alone.
  Integer insertAt(Integer idx, std::unique_ptr<CLayerData> ld);
  // A new raster layer of w x h at idx with this list's record of lm, opacity and visibility;
  // it joins the clipping group above it. Answers the position or -1 (after a warning).
  Integer insertLayer(Integer idx, Integer w, Integer h, TLayerMode lm, bool undo, Byte AOpacity,
                      bool vis);
  // A new entry of the given type; it keeps the default record of its mode and is not clipped.
  Integer insertLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                      eLayerType AType, bool AOldUndo, Byte ATrans, bool AVisible);
  // Inserts a ready entry; a negative index warns and answers -1 (ld is freed).
  Integer insertLayer(Integer idx, std::unique_ptr<CLayerData> ld);
  Integer addLayer(Integer w, Integer h, TLayerMode lm, bool undo, Byte AOpacity, bool vis) {
    return insertLayer(getLayerCount(), w, h, lm, undo, AOpacity, vis);
  }
  Integer addLayerAt(Integer idx, Integer w, Integer h, TLayerMode lm, bool undo, Byte AOpacity,
                     bool vis) {
    return insertLayer(idx, w, h, lm, undo, AOpacity, vis);
  }
  // True when the entry above idx is clipped, is not a set's end entry and not LM_PASSTHROUGH.
  bool isClippingOfUpperLayer(Integer idx) const;

  // Takes the entry out without freeing it (nil for an invalid index); numbering and active
  // index are left alone.
  std::unique_ptr<CLayerData> popAt(Integer idx);
  // popAt, chkCurIndex, renumbering.
  std::unique_ptr<CLayerData> removeAt(Integer idx);
  // Frees and removes the entry (unchecked; numbering left alone).
  void deleteAt(Integer idx);
  // deleteAt, chkCurIndex, renumbering; false for an invalid index.
  bool deleteLayer(Integer idx);
  // Frees every entry; answers how many.
  Integer deleteAll();
  // Puts ld at idx (unchecked) and hands back the entry that was there. A layer-set entry takes
  // over the replaced entry's partner, and the entry handed back is unpaired.
  std::unique_ptr<CLayerData> __replaceLayerData(Integer idx, std::unique_ptr<CLayerData> ld);

  // ---- Reordering and copying ----
  // Moves the entry at src to dst (limited to the list); -1 when dst = src or src is invalid.
  Integer moveLayer(Integer dst, Integer src);
  // Swaps this list's entry idx0 with mngr's entry idx1 (mngr may be this list). This list is
  // renumbered, mngr only with renum.
  bool swapLayer(Integer idx0, CLayerMngr* mngr, Integer idx1, bool renum);
  // The entry at dst becomes a full copy of the entry at src; false for an invalid index or when
  // the copy fails.
  bool copyLayer(Integer dst, Integer src);
  void renumberIndex();

  // ---- Ids ----
  Integer index2id(Integer idx) const;
  Integer findLayer(Integer id) const;
  bool findLayer(Integer id, Integer& idx, CLayerData*& ld) const;

  // ---- Captions ----
  // "レイヤー" followed by totalNum + d; totalNum is not changed.
  std::string makeDefaultCaption(Integer d) const;
  std::string getNextCaption() const { return makeDefaultCaption(1); }
  // totalNum += d, then the entry is captioned makeDefaultCaption(0).
  bool setDefaultCaption(Integer idx, Integer d);
  bool copyCaption(Integer dst, Integer src);
  // The caption for a copy of the entry at AIndex (copyCaption.cpp).
  std::string GetCopyCaption(Integer AIndex) const;

  // ---- Visibility ----
  void SetLayerVisible(Integer AIndex, bool AVisible);
  bool visAll(bool vis);
  bool visFlip();
  void visFlipLayerSet(Integer idx);
  bool visOnly(Integer idx);
  bool visOnlyEx(Integer AIndex);
  Integer changeVis(Integer idx, Integer cnt, bool vis);
  bool clampRange(Integer idx, Integer& cnt) const;
  // One byte (1 or 0) per entry in list order; false (buffer nil) for an empty list or when
  // the allocation fails. bk is not used.
  bool makeVisBackup(std::unique_ptr<Byte[]>& buffer, bool bk) const;
  Integer getVisibleCount() const;
  Integer getVisibleCountEx() const;

  // ---- List-view rows (row 0 is the lowest shown entry) ----
  Integer getListviewableLayerCount() const;
  Integer ListviewIndex2LayerIndex(Integer AIndex) const;
  Integer LayerIndex2ListviewIndex(Integer AIndex) const;

  // ---- Previews, mipmaps, memory ----
  bool resizeLayerPreview(Integer idx);
  bool resizeLayerPreview(Integer idx, Integer w, Integer h);
  void setPreviewSize(sSize size);
  Integer updatePreviewAll();
  void makeAllLayersMipmap();
  bool hasExtendSize(Integer AIndex) const;
  Cardinal calcMemSize() const;

  // ---- Blend table (layerBlendTable.cpp) ----
  // Binds this list's table to the version and re-applies every entry's mode.
  void SetLayerParamTable(Cardinal ABindVersion);
  // Copies this list's record of AMode into the entry (and a set end entry's begin entry).
  void SetLayerMode(Integer AIndex, TLayerMode AMode);
  const TLayerParamTable& LayerParamTable() const { return FLayerParamTable; }
  Cardinal BindVersion() const { return FBindVersion; }

  // ---- Older group levels (groupLevels.cpp); mk refills the level array first ----
  SDynArray& __getGroupAry() { return groupAry; }
  bool makeGroupAry();
  bool initGroupAry(bool mk);
  Integer getMaxGroupLevel();
  Integer countGroupMember(Integer idx, bool mk);
  Integer findGroupParent(Integer idx, Integer* lvlmax, bool mk);
  Integer findGroupVisibleParent(Integer idx, bool mk);
  bool isTopParentVis(Integer idx, bool mk);
  bool canGroupInAry(Integer idx) const;
  bool canGroupIn(Integer idx, bool mk);
  bool canGroupOut(Integer idx, bool mk);
  bool changeGroupLevel(const Byte* tbl, Integer idx, Integer cnt);
  bool doGroup(Integer idx, bool _in, bool mk);
  Integer modifyGroup(Integer idx, Integer cnt, Integer d, bool mk);
  bool canMoveLayers(Integer dst, Integer src, Integer cnt, bool mk);
  Integer moveLayers(Integer dst, Integer src, Integer cnt);

  // ---- Undo (layerListUndo.cpp) ----
  // Applies the document's newest undo (redo) step to the layer it names by id. On success idx
  // is the affected index, rect the changed paper rectangle and ut the step's update flags.
  bool doUndo(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut);
  bool doRedo(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut);
  bool hasUndoMngr() const;
  void freeUndoMngrAll();
  std::uint64_t calcUndoMemSize() const;

  // ---- Layer sets (layerSets.cpp) ----
  // A set occupies b..e: the begin entry at b, members b+1..e-1, the end entry at e. Whole-set
  // operations take the end index; the active index is left to the caller.
  //
  // An empty set with its begin entry at AIndex and its end entry above it; answers the end
  // entry's position or -1 (the list unchanged). ATrans is not applied: a new set is opaque.
  Integer InsertLayerSet(Integer AIndex, TLayerMode AMode, const std::string& ACaption, Byte ATrans,
                         bool AVisible);
  // Takes the whole set (begin through end, in list order) out into a list the caller owns;
  // nil when the entry is not an end entry.
  std::unique_ptr<TLayerList> ExtractLayerSet(Integer AEndIndex);
  // Frees the whole set; false when the entry is not an end entry.
  bool DeleteLayerSet(Integer AEndIndex);
  // Moves the whole set so that its end entry (moving up) or its begin entry (moving down)
  // lands at ANewIndex; false for a non-end entry or a target inside the set.
  bool MoveLayerSet(Integer ACurEndIndex, Integer ANewIndex);
  // Toggles the expanded flag of both entries of the set ending at AIndex.
  void ExpandLayerSet(Integer AIndex);
  // Number of sets enclosing the entry; a set's own entries have the level of the set.
  Integer getNestLevel(Integer AIndex) const;
  Integer getMaxNestLevel() const;
  // End index of the innermost set enclosing the entry; the entry itself at level 0 or on top.
  Integer getParentSet(Integer AIndex) const;
  // Paper box covered by the set whose begin entry is at ABeginIndex (at least the paper).
  sBox calcLayersetArea(Integer ABeginIndex) const;
  // Drag-and-drop tests of the layer list view; ADst is an insertion position.
  bool CanMoveLayerset(Integer ADst, Integer ASrc) const;
  bool CanDropIntoLayerset(Integer ADst, Integer ASrc) const;
  // Views through the enclosing sets (a set's own begin entry counts its own set).
  bool isParentLayersetVisible(Integer AIndex) const;
  bool isParentLayersetLocked(Integer AIndex) const;
  // Shown on the paper: visible itself, clip base visible and every enclosing set visible.
  bool isLayerVisible(Integer AIndex) const;
  TLayerSheetColorInfo GetParentLayersetSheetColorInfo(Integer AIndex) const;

  // ---- Clipping groups and links (clipGroups.cpp) ----
  // Entries in the clipped run above the entry taken as a base (a clipped set counts whole).
  Integer countClipMember(Integer idx) const;
  // The base of the entry's clipping group; -1 when a clipped set at the bottom has none.
  Integer getClipParent(Integer idx) const;
  bool isClippedLayer(Integer idx) const { return getLayer(idx)->isClipped(); }
  bool isClippingGroup(Integer idx) const;
  // Clears the clipped flag of every member of the entry's group.
  bool releaseClipGroup(Integer idx);
  // Smallest link number >= 1 that no entry uses.
  Integer getNewLinkIndex() const;
  bool setLinkIndex(Integer idx, Integer index);
  // Number of other entries sharing the entry's non-zero link number.
  Integer countLinkLayers(Integer idx) const;
  bool isLinked(Integer idx) const { return countLinkLayers(idx) > 0; }
  bool isLinked(Integer idx1, Integer idx2) const;
  bool linkLayer(Integer primary, Integer secondary);
  bool unlinkLayer(Integer primary, Integer secondary);
  // One link number per entry in list order; false (buffer nil) for an empty list or when the
  // allocation fails.
  bool makeAllLinkBackup(std::unique_ptr<Integer[]>& APointer) const;
  // Gives layers about to be pasted link numbers that no entry of this list uses, keeping the
  // groups among them; a pasted layer alone in its group is unlinked. Nil does nothing.
  void renumberLinkIndex(const TLayerList* ALayerList) const;
  void renumberLinkIndex(const std::vector<CLayerData*>* ALayerList) const;
  // Whether the child entry (or its layer mask) moves along with the parent entry.
  bool canMoveTogether(Integer AParentIndex, Integer AChildIndex) const;
  bool canMoveMaskTogether(Integer AParentIndex, Integer AChildIndex) const;
  // ---- end of layer sets, clipping groups and links ----

  // ---- Merging (layerMerge.cpp) ----
  // Every merge but bindLayer leaves the list as it is and returns a new raster layer that
  // belongs to the caller (nil on failure, with everything it built freed). Positions are
  // paper coordinates; AVersion is the layer-bind version the merge composites with.
  //
  // The entry can be merged into the one below: both raster or text layers, neither locked,
  // the entry heads no older group, and the lower entry's group level is the entry's or one
  // less.
  bool canBindBelow(Integer idx);
  // The older merge-down: the entry at dst (below src) is replaced by a new layer covering
  // both images with src composited into it (src stays; the caller removes it). The replaced
  // entry is handed to *AReplaced when undo is set and AReplaced is given, else freed. False
  // with the list unchanged for a version whose low word is above 3, and after the warning
  // when the new layer cannot be made; false with the new layer in place when the composite
  // fails.
  bool bindLayer(Integer dst, Integer src, Cardinal ver, bool undo,
                 std::unique_ptr<CLayerData>* AReplaced = nullptr);
  // The current merge-down: the base with the bound layer composited into it, over the union
  // of the paper and both extents. Nil for a layer-set entry. ABands (nil allowed) is told of
  // the new layer's rows where they are drawn band by band (a bound layer that composites
  // pixel by pixel), else of none.
  std::unique_ptr<CLayerData> getBindLayer(Integer ABaseIndex, Integer ABindIndex,
                                           Cardinal ABindVersion, ILayerBands* ABands = nullptr);
  // The older clipping-group merge: a copy of the base at idx with its visible members
  // clip-composited (keeping the base's alpha).
  std::unique_ptr<CLayerData> bindClipGroup(Integer idx);
  // The current clipping-group merge of the group AIndex belongs to; nil when it is in none.
  std::unique_ptr<CLayerData> getBindClippingGroupLayer(Integer AIndex, Cardinal AVersion);
  // The whole set ending at AEndIndex in one layer covering the set's area; versions up to
  // kOldLayerSetMergeVersion take getMergedLayerSet_Old. Nil unless AEndIndex is an end entry.
  std::unique_ptr<CLayerData> getMergedLayerSet(Integer AEndIndex, Cardinal AVersion);
  std::unique_ptr<CLayerData> getMergedLayerSet_Old(Integer AEndIndex, Cardinal AVersion);

  // ---- Properties ----
  Integer TotalNumber() const { return totalNum; }
  void setTotalNumber(Integer v) { totalNum = v; }
  Integer TotalLayerSet() const { return FTotalLayerset; }
  void setTotalLayerSet(Integer v) { FTotalLayerset = v; }
  Integer MaxLayerIndex() const { return getMaxIndex(); }
  sSize PaperSize() const { return wholeSize; }
  sSize PreviewSize() const { return FMaxPreviewSize; }
  const TLayerList& Items() const { return FItems; }

  // Position of the other entry of the set whose entry sits at idx, found by position so that a
  // list whose numbering is stale still answers right; -1 when there is no partner in the list.
  Integer pairIndex(Integer idx) const;

  // ---- Fields, in stored order ----
  Integer limitNum = kLayerListLimit;
  Integer FActiveIndex = -1;
  sSize wholeSize{};
  sSize FMaxPreviewSize{};
  Integer totalNum = 0;
  Integer FTotalLayerset = 0;
  SDynArray groupAry;
  Cardinal FBindVersion = 0;
  TLayerParamTable FLayerParamTable{};

 private:
  TLayerList FItems;

  Integer insertNewLayer(Integer idx, Integer w, Integer h, TLayerMode lm, eLayerType type,
                         bool undo, Byte AOpacity, bool vis, bool fromNeighbours);
  void visOnlyWalk(Integer idx, bool keepEnds);
  bool applyUndoStep(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut, bool redo);
};

}  // namespace vg
