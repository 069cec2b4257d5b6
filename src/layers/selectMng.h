// TSelectMng: the first-generation working selection of a document: 32 selection slots, each
// an 8-bit channel of the paper's size (0 not selected, 255 selected) with a small preview, a
// marching-ants outline (TAnts) and a disabled flag, and the active slot. The first-generation
// new document, paper resize, polygon cut and polygon fill use it. A shape replaces the slot's
// selection; the combine mode the shape operations take has no effect.
//
// TAnts holds outline segments and draws them as a dash of three white and two black pixels
// that marches with the phase it is given. Tracing a channel into segments is not done
// (GetRegion leaves the list empty), so nothing is drawn unless segments are set directly.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/TTC.h"
#include "core/channel.h"
#include "core/types.h"
#include "platform/displaySurface.h"

namespace vg {

enum TBoolMode : Byte { BM_EQL, BM_ADD, BM_SUB, BM_XOR, BM_AND };

// One outline segment (9 bytes packed in the original record).
struct TAntsBuf {
  Integer x = 0;
  Integer y = 0;
  bool ifRow = false;
};

class TAnts {
 public:
  TAnts() = default;

  void SetPosition(Integer ofsx, Integer ofsy, Single rot, Single mul);
  // Leaves the segment list empty.
  void GetRegion(const TChannel* Channel);
  // Draws the segments with dash phase cn; nothing without segments.
  void PutRegion(platform::DrawContext* dc, Cardinal cn) const;

  // The segment list and the selection's size (what GetRegion would fill).
  void setSegments(std::vector<TAntsBuf> segs, Integer limitx, Integer limity);
  Integer segmentCount() const { return static_cast<Integer>(m_antbuf.size()); }

 private:
  std::vector<TAntsBuf> m_antbuf;
  Integer m_limitx = 0, m_limity = 0;
  Integer m_ofsx = 0, m_ofsy = 0;
  Single m_rot = 0;
  Single m_mul = 1;
};

struct TSelect {
  std::unique_ptr<TChannel> image;
  std::unique_ptr<TTC> preview;
  std::unique_ptr<TAnts> ants;
  bool disabled = true;
};

inline constexpr Integer kSelectSlots = 32;

class TSelectMng {
 public:
  TSelectMng(Integer width, Integer height);
  TSelectMng(const TSelectMng&) = delete;
  TSelectMng& operator=(const TSelectMng&) = delete;

  // Resizes slots 0..active and sets the active slot up anew (empty, disabled).
  void Resize(Integer width, Integer height);
  // The slot's preview fits 48 pixels on its longer side; filled with opaque white.
  void ResizeSelectPreview(Integer index, Integer width, Integer height);

  // Shapes replace slot index's selection (bm has no effect). False for a slot not set up.
  bool EventSelectRect(Integer index, Integer x1, Integer y1, Integer x2, Integer y2, TBoolMode bm);
  bool EventSelectCircle(Integer index, Integer x, Integer y, Integer r, TBoolMode bm);
  bool EventSelectLine(Integer index, Integer x1, Integer y1, Integer x2, Integer y2, Integer r,
                       TBoolMode bm);
  // The polygon is closed in a copy of the points; p needs num points only.
  bool EventSelectPoly(Integer index, const TPoint* p, Integer num, TBoolMode bm);
  bool EventSelectAll(Integer index);
  bool EventSelectDisabled(Integer index);
  // Copies slot index into a new slot after the last one, disables index and makes it
  // active. Refused (false, nothing changed) once all 32 slots are in use.
  bool EventSelectStock(Integer index);
  void EventSelectActive(Integer index);
  void EventSelectMove(Integer, Integer, Integer) {}
  void ClearSelect(Integer, Integer, Integer, Integer, Integer) {}

  const TSelect& Select() const { return slot(m_activeSelect); }
  TChannel* SelectImage() const { return Select().image.get(); }
  TTC* SelectPreview(Integer index) const;
  TAnts* SelectAnts() const { return Select().ants.get(); }
  bool SelectDisabled(Integer index) const;
  bool SelectOn(Integer x, Integer y) const;
  Cardinal GetUsedMemory() const { return 0; }

  Cardinal MaxSelect() const { return m_maxSelect; }
  Cardinal ActiveSelect() const { return m_activeSelect; }
  Integer width() const { return m_width; }
  Integer height() const { return m_height; }

 private:
  const TSelect& slot(Cardinal i) const { return m_select[i]; }
  bool valid(Integer index) const;
  void setUpSlot(Cardinal index);
  // Draws a shape into a cleared channel of slot 0's size, which then replaces the slot's.
  template <class Draw>
  bool selectShape(Integer index, Draw draw);
  void refresh(Integer index, Cardinal previewColor);

  Integer m_width = 0, m_height = 0;
  Cardinal m_maxSelect = 0;
  Cardinal m_activeSelect = 0;
  std::array<TSelect, kSelectSlots> m_select;
};

}  // namespace vg
