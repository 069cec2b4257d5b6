// CMaskMngr: a document's mask list: its saved selections (CMaskData) in order, the current
// entry, the counter of default captions, and the paper and preview sizes every entry's
// preview is drawn with. It carries out the structural edits, the four ways a new selection
// is combined with an entry, inversion, cutting and shrinking of masks that reach outside the
// paper, and the rescaling of every entry for a change of resolution.
//
// The list owns its entries. Operations that take an entry out (remove, replace, delete, copy,
// bind, invertMaskEx, cutOutside, shrinkSize) hand it to the caller, which keeps it for undo.
// After every operation that ends by renumbering, each entry's index is its position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/channel.h"
#include "core/scaleImage.h"
#include "core/types.h"
#include "layers/maskData.h"

namespace vg {

// How a new selection is combined with an entry; stored in one byte by the events.
enum eMaskAddType : Byte { matNew, matAdd, matSub, matAnd };

// The menu caption of an add type; empty for any other value.
std::u16string getMaskAddTypeCaption(Integer mat);
// The default caption of number n: "選択範囲" followed by n.
std::u16string defaultMaskCaption(Integer n);

// The area-averaging rescaler between two block channels (pixels committed as they are seen).
class CScaleMaskImage : public CScaleImage8 {
 public:
  CScaleMaskImage(CBlockVCH* src, CBlockVCH* dst);
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  CBlockVCH* srcImg = nullptr;
  CBlockVCH* dstImg = nullptr;
};
// Rescales the whole of src onto the whole of dst and releases dst's uniform blocks.
bool scaleMaskImage(CBlockVCH* src, CBlockVCH* dst);

using PMaskData = std::unique_ptr<CMaskData>;

class CMaskMngr {
 public:
  // One empty entry with the default caption for 1; totalNum 1; current 0.
  explicit CMaskMngr(Integer cap);
  ~CMaskMngr();
  CMaskMngr(const CMaskMngr&) = delete;
  CMaskMngr& operator=(const CMaskMngr&) = delete;

  // ---- Indices and entries ----
  bool chkIndex(Integer idx) const { return idx >= 0 && idx < getMaskCount(); }
  Integer getMaskCount() const { return static_cast<Integer>(m_list.size()); }
  Integer getMaxIndex() const { return getMaskCount() - 1; }
  CMaskData* getMask(Integer idx) const;
  CMaskData* getActiveMask() const { return getMask(curIndex); }
  // idx = count first appends an empty entry (no caption); a valid idx becomes current.
  Integer setCurIndex(Integer idx);
  void chkCurIndex();
  bool hasMask(Integer idx) const { return chkIndex(idx); }
  bool hasMask() const { return !m_list.empty(); }
  bool hasActiveMask() const { return chkIndex(curIndex); }
  Integer findLastIndexMaskImage() const;
  void renumberIndex();
  Integer resetTotalNum(Integer n);
  Cardinal calcMemSize() const;
  Integer getMaskValue(Integer AX, Integer AY, Integer AIndex) const;
  // Adds d to totalNum and titles entry idx with the default caption for it.
  bool setDefaultCaption(Integer idx, Integer d);

  Integer ActiveIndex() const { return curIndex; }
  Integer getCurIndex() const { return curIndex; }
  Integer TotalNumber() const { return totalNum; }
  void setTotalNumber(Integer n) { totalNum = n; }
  sSize MaxPreviewSize() const { return FMaxPreviewSize; }
  sSize PaperSize() const { return FPaperSize; }
  void setMaxPreviewSize(sSize v);
  void setPaperSize(sSize v);

  // ---- Low-level edits (no renumbering) ----
  // Inserts before a valid idx or appends at idx = count; -1 otherwise (md is freed).
  Integer insertAt(Integer idx, PMaskData md);
  // A valid idx takes md and hands the old entry back; otherwise md is appended, nil back.
  PMaskData replaceAt(Integer idx, PMaskData md);
  PMaskData removeAt(Integer idx);
  void deleteAt(Integer idx);
  Integer deleteAll();

  // ---- Editing (idx < 0: the current entry where noted) ----
  Integer insertMask(Integer idx);                // idx < 0: current; default caption
  Integer insertMask(Integer idx, PMaskData md);  // idx < 0: current
  // The combination of a new selection, inserted at idx as given.
  bool insertMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs, Integer mat);
  Integer duplicateMask(Integer idx);  // idx < 0: current
  Integer moveMask(Integer dst, Integer src);
  // Combines a new selection with entry idx (valid); mask receives the previous entry.
  bool replaceMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs, PMaskData& mask,
                   Integer mat);
  bool deleteMask(Integer idx, PMaskData& md);
  bool removeMask(Integer idx, PMaskData& md);
  // md is swapped with the entry.
  bool replaceMask(Integer idx, PMaskData& md);
  bool copyMask(Integer dst, Integer src, PMaskData& md);
  bool bindMask(Integer dst, Integer src, PMaskData& md, Integer mat);
  bool invertMask(Integer idx);
  bool invertMaskEx(Integer idx, PMaskData& omd);
  bool makeExtendMask(const CMaskData* md, PMaskData& nmd);
  bool cutOutside(Integer idx, PMaskData& md);
  bool cutOutside(Integer idx);
  bool shrinkSize(Integer idx, PMaskData& md);
  bool shrinkSize(Integer idx);
  // The combined mask, not in the list; nil for another mat or a builder that cannot run.
  PMaskData createMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs, Integer mat);

  // ---- Geometry ----
  // False without an image; else r is md's paper rectangle and the answer whether it lies
  // inside the paper.
  bool getMaskRect(const CMaskData* md, psRect r) const;
  bool hasExtendSize(Integer idx, sSize APaperSize) const;
  Integer findMaxRect(sRect& ar) const;

  // ---- Previews ----
  void updatePreview(CMaskData* md);
  void updatePreview() { updatePreview(getActiveMask()); }
  void updatePreviewAll();

  // ---- Resolution change ----
  PMaskData makeResizeMaskOld(Integer idx, sSize size) { return makeResizeMask(idx, size, 1); }
  PMaskData makeResizeMaskHQ(Integer idx, sSize size) { return makeResizeMask(idx, size, 2); }
  // Every entry is rescaled first; only when all succeed are they swapped in, so a failure
  // leaves the list as it was.
  bool changeResolutionOld(sSize size) { return changeResolution(size, 1); }
  bool changeResolutionHQ(sSize size) { return changeResolution(size, 2); }
  std::unique_ptr<CMaskMngr> makeZoomMaskOld(sSize size) { return makeZoomMask(size, 1); }
  std::unique_ptr<CMaskMngr> makeZoomMaskHQ(sSize size) { return makeZoomMask(size, 2); }
  PMaskData makeResizeMask(Integer idx, sSize size, Integer quality) const;
  bool changeResolution(sSize size, Integer quality);
  std::unique_ptr<CMaskMngr> makeZoomMask(sSize size, Integer quality) const;

 private:
  PMaskData createNewMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const;
  PMaskData createAddMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const;
  PMaskData createSubMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const;
  PMaskData createAndMask(Integer idx, const TChannel* src, sSize sz, TPoint ofs) const;
  // The entry's rectangle inside the paper, or no image: nothing to cut.
  bool insidePaperOrEmpty(Integer idx) const;

  std::vector<PMaskData> m_list;
  Integer curIndex = 0;
  Integer totalNum = 0;
  sSize FMaxPreviewSize;
  sSize FPaperSize;
};

}  // namespace vg
