/*
 * Keeps a strip of overlapping tabs as a finished picture, together with a hit surface of the same
 * size that records which tab owns a pixel. Adding or removing a tab, changing the active index
 * and resizing lead to RebuildImage, which clears both surfaces, lays the tabs out and draws them
 * in covering order. DrawTabWithHit writes both surfaces in one pass, so a tab that covers its
 * neighbour on screen also takes over its clicks. Painting copies the picture, and a mouse press
 * looks the index up in the hit surface.
 */
#include "ui/graphicTabControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/displaySurface.h"
#include "ui/baseForms.h"
#include "ui/theme.h"

namespace vg::ui {

void LayoutOverlappingTabs(std::span<const Integer> widths, std::span<const bool> displayed,
                           Integer stripWidth, Integer margin, Integer squeezeCount,
                           std::span<Integer> lefts) {
  // Three shown tabs of width 60 start at 4, 55 and 106 and leave x at 157. With stripWidth 180
  // and margin 38 the overflow is 15 and the step 7.5, so the second moves left by 8 to 47 and the
  // third by 15 to 91.
  Integer x = 4;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (!displayed[i]) continue;
    lefts[i] = x;
    x += widths[i] - 9;
  }
  const Integer overflow = x - stripWidth + margin;
  // The count test also keeps the division below from having a zero divisor.
  if (overflow < 0 || squeezeCount < 2) return;
  const Single step = Single(overflow) / Single(squeezeCount - 1);
  Integer k = 1;
  for (std::size_t i = 1; i < widths.size(); ++i) {
    if (!displayed[i]) continue;
    lefts[i] -= Integer(step * Single(k) + 0.5f);
    ++k;
  }
}

bool DrawTabWithHit(TMemoryGraphic& image, TMemoryGraphic& hit, TMemoryGraphic& tab, Integer x,
                    Integer y, Integer index) {
  if (!tab.Prepared()) return false;
  if (!image.BlendImage(x, y, tab.Width(), tab.Height(), tab, 0, 0, BlendByte, BlendKeep))
    return false;
  // Alpha 255 tells index 0 from an empty pixel, and the mask keeps the index out of the alpha
  // byte: index 5 becomes 0xFF000005.
  const TColor32 mark = TColor32::fromBgra(0xFF000000u | (Cardinal(index) & 0xFFFFFFu));
  for (Integer ty = 0; ty < tab.Height(); ++ty) {
    for (Integer tx = 0; tx < tab.Width(); ++tx) {
      // Fully transparent corner pixels are left alone, so the neighbour seen through them keeps
      // its clicks.
      if (tab.GetPixel(tx, ty).a == 0 || !hit.GetContains(x + tx, y + ty)) continue;
      hit.SetPixel(x + tx, y + ty, mark);
    }
  }
  return true;
}

Integer HitIndexAt(const TMemoryGraphic& hit, Integer x, Integer y) {
  if (!hit.Prepared()) return -1;
  x = std::clamp(x, 0, hit.Width() - 1);
  y = std::clamp(y, 0, hit.Height() - 1);
  const TColor32 p = hit.GetPixel(x, y);
  if (p.a == 0) return -1;
  return Integer(p.bgra() & 0xFFFFFFu);
}

TGraphicTabObject::TGraphicTabObject(const QString& caption) {
  // Each state is first measured on a 1 by 1 surface, then the surface is resized to the measured
  // rectangle and drawn. Both measurements pass false for the active flag, because the layout uses
  // the inactive width for both looks.
  for (int state = tsDeactive; state <= tsActive; ++state) {
    TMemoryGraphic& g = FImages[state];
    g.SetColor(clTransparent32);
    g.SetSize(1, 1);
    g.Clear();
    TRect r{0, 0, 1, 1};
    g.DrawTabImage(caption, r, platform::kDtCalcRect, false);
    g.SetSize(r.x1, r.y1);
    g.Clear();
    r = TRect{0, 0, g.Width(), g.Height()};
    g.DrawTabImage(caption, r, platform::kDtSingleLine | platform::kDtVCenter, state == tsActive);
  }
}

TGraphicTabControl::TGraphicTabControl(QWidget* parent) : QWidget(parent) {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  FImage.SetColor(clBtnFace32);
  FTabHit.SetColor(clTransparent32);
  // Qt need not erase the background, since paintEvent covers the widget with a picture that
  // RebuildImage keeps at the widget's size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(200, 24);
}

TGraphicTabControl::~TGraphicTabControl() = default;

Integer TGraphicTabControl::AddTab(const QString& caption) {
  FItems.push_back(std::make_unique<TGraphicTabObject>(caption));
  RebuildImage();
  return GetTabCount() - 1;
}

Integer TGraphicTabControl::RemoveTab(Integer index) {
  if (!IsValidIndex(index)) return -1;
  FItems.erase(FItems.begin() + index);
  // With four tabs and index 3 active, removing one makes index 2 active. FOnChange is not called
  // for this.
  if (FActiveIndex >= GetTabCount() && GetTabCount() > 0) FActiveIndex = GetTabCount() - 1;
  RebuildImage();
  return index;
}

TGraphicTabObject* TGraphicTabControl::GetTab(Integer index) const {
  return IsValidIndex(index) ? FItems[index].get() : nullptr;
}

Integer TGraphicTabControl::TabAtPoint(Integer x, Integer y) const {
  return HitIndexAt(FTabHit, x, y);
}

void TGraphicTabControl::SetActiveIndex(Integer value) {
  if (value == FActiveIndex) return;
  FActiveIndex = value;
  RebuildImage();
  // Called last, so the handler finds the new index and the rebuilt picture.
  if (FOnChange) FOnChange(this);
}

void TGraphicTabControl::LayoutTabs() {
  const std::size_t n = FItems.size();
  std::vector<Integer> widths(n), lefts(n);
  // A plain bool array, because std::vector<bool> packs its bits and cannot be viewed as a span of
  // bool.
  std::unique_ptr<bool[]> shown(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) {
    widths[i] = FItems[i]->TabWidth();
    shown[i] = FItems[i]->FDisplay;
    // The old lefts go in because the layout skips hidden tabs, whose values are then written back
    // unchanged.
    lefts[i] = FItems[i]->FLeft;
  }
  LayoutOverlappingTabs(widths, std::span<const bool>(shown.get(), n), width(), 38, Integer(n),
                        lefts);
  for (std::size_t i = 0; i < n; ++i) FItems[i]->FLeft = lefts[i];
}

void TGraphicTabControl::DrawTab(Integer index, Integer dy, TTabState state) {
  TGraphicTabObject* tab = GetTab(index);
  if (tab == nullptr) return;
  DrawTabWithHit(FImage, FTabHit, tab->Image(state), tab->FLeft, dy, index);
}

void TGraphicTabControl::RebuildImage() {
  // A hidden control learns of its size only when shown; its size counts at once.
  if (FImage.Width() != width() || FImage.Height() != height()) {
    FImage.SetSize(width(), height());
    FTabHit.SetSize(width(), height());
  }
  FTabHit.Clear();
  FImage.Clear();
  TRect r{0, 0, width(), height()};
  // Tabs start at row 1, so a tab height of 20 fills rows 1 to 20 and ends on the last row of a
  // frame 21 high.
  if (!FItems.empty()) r.y1 = r.y0 + FItems[0]->TabHeight() + 1;
  if (!FImage.DrawRectangle(r, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendKeep)) return;
  FImage.DrawRectangle({r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1}, 1, clWindowFrame32, BlendCopy,
                       BlendKeep);
  if (!IsValidIndex(FActiveIndex)) return;
  LayoutTabs();
  const Integer dy = 1;
  // Both sides are drawn from the outer end towards the active tab, which comes last and covers
  // its neighbours. With five tabs and index 2 active the order is 0, 1, 4, 3, 2.
  for (Integer i = 0; i < FActiveIndex; ++i) DrawTab(i, dy, tsDeactive);
  for (Integer i = GetTabCount() - 1; i > FActiveIndex; --i) DrawTab(i, dy, tsDeactive);
  DrawTab(FActiveIndex, dy, tsActive);
  update();
}

void TGraphicTabControl::paintEvent(QPaintEvent*) {
  if (!isVisible() || !FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TGraphicTabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RebuildImage();
}

void TGraphicTabControl::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  const QPoint p = event->position().toPoint();
  const Integer i = TabAtPoint(p.x(), p.y());
  // A press beside the tabs yields -1 and leaves the active tab as it is.
  if (IsValidIndex(i)) SetActiveIndex(i);
}

}  // namespace vg::ui
