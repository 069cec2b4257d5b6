// The owner-drawn strip of overlapping tabs with one active tab (the brush editor's page
// switch), and the helpers it shares with the dock panes' strips: the overlapping layout and
// the hit surface, in which every tab's pixels carry the tab's index.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

// Left edges of overlapping tabs: from x = 4 each displayed tab advances x by its width - 9
// (neighbours overlap by the 9-pixel corners). When x reaches beyond stripWidth - margin and
// there are at least two tabs (squeezeCount, the count the squeeze divides by), the displayed
// tabs from list index 1 on move left by Trunc(step * k + 0.5), step = overflow / (squeezeCount
// - 1) in single precision, k = 1, 2, ... over those tabs. Hidden tabs keep their left.
void LayoutOverlappingTabs(std::span<const Integer> widths, std::span<const bool> displayed,
                           Integer stripWidth, Integer margin, Integer squeezeCount,
                           std::span<Integer> lefts);

// The hit surface: a tab's pixels hold its index (any Integer from 0 to 2^24 - 1, in blue,
// green and red) with alpha 255; other pixels have alpha 0.
// Blends tab onto image at (x, y) (BlendByte, BlendKeep) and, when anything was drawn, marks
// every pixel of tab whose alpha is not 0 with index in hit (clipped to hit).
bool DrawTabWithHit(TMemoryGraphic& image, TMemoryGraphic& hit, TMemoryGraphic& tab, Integer x,
                    Integer y, Integer index);
// The index stored at the point (clamped to the surface), -1 where no tab is.
Integer HitIndexAt(const TMemoryGraphic& hit, Integer x, Integer y);

// One tab: its look when inactive and when active, drawn once from the caption.
class TGraphicTabObject {
 public:
  explicit TGraphicTabObject(const QString& caption);
  Integer TabWidth() const { return FImages[tsDeactive].Width(); }
  Integer TabHeight() const { return FImages[tsDeactive].Height(); }
  TMemoryGraphic& Image(TTabState state) { return FImages[state]; }

  bool FDisplay = true;
  Integer FLeft = 0;

 private:
  TMemoryGraphic FImages[2];
};

class TGraphicTabControl : public QWidget {
 public:
  explicit TGraphicTabControl(QWidget* parent = nullptr);
  ~TGraphicTabControl() override;

  // Appends a tab, redraws and answers its index.
  virtual Integer AddTab(const QString& caption);
  // Frees the tab and redraws; ActiveIndex is kept on a tab (limited to the new count). -1 for
  // an invalid index, else the index.
  Integer RemoveTab(Integer index);
  bool IsValidIndex(Integer index) const { return index >= 0 && index < GetTabCount(); }
  TGraphicTabObject* GetTab(Integer index) const;
  Integer GetTabCount() const { return Integer(FItems.size()); }
  // The tab under a point of the control, -1 for none.
  Integer TabAtPoint(Integer x, Integer y) const;

  Integer ActiveIndex() const { return FActiveIndex; }
  // Redraws and fires OnChange when the value changes.
  void SetActiveIndex(Integer value);
  void SetOnChange(std::function<void(TGraphicTabControl*)> e) { FOnChange = std::move(e); }

  void LayoutTabs();
  void RebuildImage();
  const TMemoryGraphic& Image() const { return FImage; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void DrawTab(Integer index, Integer dy, TTabState state);

  std::vector<std::unique_ptr<TGraphicTabObject>> FItems;
  TMemoryGraphic FImage;
  TMemoryGraphic FTabHit;
  Integer FActiveIndex = 0;
  std::function<void(TGraphicTabControl*)> FOnChange;
};

}  // namespace vg::ui
