/*
 * Holds one selection mask per slot and paints dashed outlines. Each shape operation passes a
 * small drawing lambda to selectShape, which checks the slot, draws into a cleared channel, copies
 * that over the slot's image, refreshes the preview and marks the slot enabled. A slot accepts
 * shapes once setUpSlot has given it an image and a preview, which valid tests; the constructor
 * does this for slot 0 and EventSelectStock for the next free slot. Outline drawing stands apart:
 * TAnts paints the segments stored by setSegments with the offset, rotation and scale from
 * SetPosition.
 */
#include "layers/selectMng.h"

#include <algorithm>
#include <cmath>

namespace vg {

// ---------------------------------------------------------------------------------------
// TAnts

namespace {
constexpr Cardinal kAntWhite = 0x00FFFFFF;
constexpr Cardinal kAntBlack = 0;
// White for the first three of every five pixels of the dash, shifted by the phase.
Cardinal dashColor(Integer j, Integer t, Cardinal cn) {
  // Summed as long long, so adding the unsigned phase cannot turn a signed position into an
  // unsigned one. With j = 0, t = 7 and cn = 1 the sum is 8, and 8 % 5 = 3 gives black; two pixels
  // further on, 10 % 5 = 0 starts the next white run.
  const long long v = static_cast<long long>(j) + t + cn;
  return v % 5 < 3 ? kAntWhite : kAntBlack;
}
}  // namespace

void TAnts::SetPosition(Integer ofsx, Integer ofsy, Single rot, Single mul) {
  m_ofsx = ofsx;
  m_ofsy = ofsy;
  m_rot = rot;
  m_mul = mul;
}

void TAnts::GetRegion(const TChannel*) {}

void TAnts::setSegments(std::vector<TAntsBuf> segs, Integer limitx, Integer limity) {
  m_antbuf = std::move(segs);
  m_limitx = limitx;
  m_limity = limity;
}

void TAnts::PutRegion(platform::DrawContext* dc, Cardinal cn) const {
  if (dc == nullptr || m_antbuf.empty()) return;
  // The whole part of the scale is a segment's length on screen. The loops below include j = n, so
  // a segment reaches the pixel where its neighbour starts; at scale 3.5 it covers 4 pixels and
  // leaves no gap. The colour depends on the position plus j, so a shared pixel gets the same
  // colour from both.
  const Integer n = static_cast<Integer>(m_mul);
  const Single hx = static_cast<Single>(m_limitx) / 2, hy = static_cast<Single>(m_limity) / 2;
  const Single cs = std::cos(m_rot), sn = std::sin(m_rot);
  // Scales and rotates about the middle of the selection, which stays in place. With a limit of
  // 100 by 100, scale 2 and no turn, (60, 50) lies 10 from the middle and lands on (70, 50).
  auto turn = [&](Single x, Single y) {
    const Single sx = (x - hx) * m_mul, sy = (y - hy) * m_mul;
    return TPoint{static_cast<Integer>(sx * cs - sy * sn + hx),
                  static_cast<Integer>(sx * sn + sy * cs + hy)};
  };
  for (const TAntsBuf& s : m_antbuf) {
    const Integer tx = static_cast<Integer>(static_cast<Single>(s.x) * m_mul);
    const Integer ty = static_cast<Integer>(static_cast<Single>(s.y) * m_mul);
    // An ifRow segment runs downwards: x is fixed and it spans y to y + 1. The other kind runs to
    // the right.
    if (s.ifRow && m_rot == 0) {
      // An edge at the right limit lies just past the last column, so it is pulled back one pixel:
      // with limit 10 and scale 4 it is drawn at 39, not 40. The bottom limit is treated alike
      // below.
      const Integer px = m_ofsx + tx - (s.x == m_limitx ? 1 : 0);
      for (Integer j = 0; j <= n; ++j) dc->setPixel(px, m_ofsy + ty + j, dashColor(j, ty, cn));
    } else if (s.ifRow) {
      const TPoint a = turn(static_cast<Single>(s.x), static_cast<Single>(s.y));
      const TPoint b = turn(static_cast<Single>(s.x), static_cast<Single>(s.y + 1));
      dc->line(a, b, kAntBlack);
      // The white line is shifted across the edge's main direction, down for a flat edge and right
      // for a steep one, so it lies beside the black line instead of on top of it.
      const bool flat = std::abs(b.x - a.x) > std::abs(b.y - a.y);
      const TPoint d = flat ? TPoint{0, 1} : TPoint{1, 0};
      dc->line({a.x + d.x, a.y + d.y}, {b.x + d.x, b.y + d.y}, kAntWhite);
    } else if (m_rot == 0) {
      const Integer py = m_ofsy + ty - (s.y == m_limity ? 1 : 0);
      for (Integer j = 0; j <= n; ++j) dc->setPixel(m_ofsx + tx + j, py, dashColor(j, tx, cn));
    }
  }
}

// ---------------------------------------------------------------------------------------
// TSelectMng

TSelectMng::TSelectMng(Integer width, Integer height) : m_width(width), m_height(height) {
  // Every slot gets an outline object, but image and preview stay null except in slot 0, and valid
  // refuses the others on that ground.
  for (TSelect& s : m_select) s.ants = std::make_unique<TAnts>();
  setUpSlot(0);
}

// Replaces the slot's channel, outline and preview, so pointers to them taken earlier are no
// longer usable.
void TSelectMng::setUpSlot(Cardinal index) {
  TSelect& s = m_select[index];
  s.image = std::make_unique<TChannel>(m_width, m_height);
  s.image->PixelFill(0);
  s.ants = std::make_unique<TAnts>();
  s.disabled = true;
  s.preview = std::make_unique<TTC>(true);
  // Must come last: ResizeSelectPreview returns early unless the slot already has both image and
  // preview.
  ResizeSelectPreview(static_cast<Integer>(index), m_width, m_height);
}

void TSelectMng::Resize(Integer width, Integer height) {
  // The new size is stored first because setUpSlot builds the active slot's channel from these
  // fields.
  m_width = width;
  m_height = height;
  for (Cardinal i = 0; i <= m_activeSelect; ++i)
    if (m_select[i].image != nullptr) m_select[i].image->Resize(width, height);
  setUpSlot(m_activeSelect);
}

void TSelectMng::ResizeSelectPreview(Integer index, Integer width, Integer height) {
  if (!valid(index)) return;
  TTC* pv = m_select[static_cast<std::size_t>(index)].preview.get();
  // The longer side becomes 48 and the shorter is scaled by the same ratio. Paper of 192 by 96
  // gives 48 by 25; the added 1 keeps a very narrow paper from getting a side of zero.
  if (width > height) {
    const Single r = Single(48) / static_cast<Single>(width);
    pv->Resize(48, static_cast<Integer>(static_cast<Single>(height) * r) + 1);
  } else {
    const Single r = Single(48) / static_cast<Single>(height);
    pv->Resize(static_cast<Integer>(static_cast<Single>(width) * r) + 1, 48);
  }
  pv->fillAll(0xFFFFFFFFu);
}

bool TSelectMng::valid(Integer index) const {
  return index >= 0 && index < kSelectSlots &&
         m_select[static_cast<std::size_t>(index)].image != nullptr &&
         m_select[static_cast<std::size_t>(index)].preview != nullptr;
}

// The preview gets one flat colour, not a reduced picture of the mask.
void TSelectMng::refresh(Integer index, Cardinal previewColor) {
  TSelect& s = m_select[static_cast<std::size_t>(index)];
  s.ants->GetRegion(s.image.get());
  s.preview->fillAll(previewColor);
}

template <class Draw>
bool TSelectMng::selectShape(Integer index, Draw draw) {
  if (!valid(index)) return false;
  // Slot 0 is set up by the constructor and never released, so its image needs no check here.
  const TChannel* base = m_select[0].image.get();
  TChannel shape(base->Width(), base->Height());
  shape.PixelFill(0);
  draw(shape);
  TSelect& s = m_select[static_cast<std::size_t>(index)];
  shape.Blt(s.image.get(), 0, 0);
  refresh(index, 0xFF000000u);
  s.disabled = false;
  return true;
}

bool TSelectMng::EventSelectRect(Integer index, Integer x1, Integer y1, Integer x2, Integer y2,
                                 TBoolMode) {
  // The corners may come in any order: (10, 20) and (4, 5) give a box at (4, 5), 6 wide and 15
  // high.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return selectShape(index, [&](TChannel& ch) { ch.fillBox(x1, y1, x2 - x1, y2 - y1, 255); });
}

bool TSelectMng::EventSelectCircle(Integer index, Integer x, Integer y, Integer r, TBoolMode) {
  return selectShape(index, [&](TChannel& ch) {
    ch.kx11_DrawCircle(static_cast<Single>(x), static_cast<Single>(y), static_cast<Single>(r), 255,
                       1.0f, true, true);
  });
}

bool TSelectMng::EventSelectLine(Integer index, Integer x1, Integer y1, Integer x2, Integer y2,
                                 Integer r, TBoolMode) {
  return selectShape(index, [&](TChannel& ch) {
    ch.DrawNLine(static_cast<Single>(x1), static_cast<Single>(y1), static_cast<Single>(x2),
                 static_cast<Single>(y2), static_cast<Single>(r), 255);
  });
}

bool TSelectMng::EventSelectPoly(Integer index, const TPoint* p, Integer num, TBoolMode) {
  if (p == nullptr || num < 1) return false;
  // The polygon drawer writes the closing point after the last one: give it its own room.
  std::vector<TPoint> pts(p, p + num);
  pts.push_back(p[0]);
  // The count stays num although the copy holds one point more: three corners make a list of four.
  return selectShape(index, [&](TChannel& ch) { ch.DrawPolygon(pts.data(), num); });
}

bool TSelectMng::EventSelectAll(Integer index) {
  if (!valid(index)) return false;
  TSelect& s = m_select[static_cast<std::size_t>(index)];
  s.image->PixelFill(255);
  s.ants->GetRegion(s.image.get());
  s.preview->fillAll(0xFFFFFFFFu);
  s.disabled = false;
  return true;
}

bool TSelectMng::EventSelectDisabled(Integer index) {
  if (!valid(index)) return false;
  TSelect& s = m_select[static_cast<std::size_t>(index)];
  // The slot keeps its image and preview, so a later shape can enable it again.
  s.disabled = true;
  s.image->PixelFill(0);
  s.preview->fillAll(0xFFFFFFFFu);
  return true;
}

bool TSelectMng::EventSelectStock(Integer index) {
  // Tested before anything changes. With 30 as the highest slot, 31 can still be added; after that
  // the call is refused.
  if (!valid(index) || m_maxSelect + 1 >= static_cast<Cardinal>(kSelectSlots)) return false;
  const Cardinal to = m_maxSelect + 1;
  setUpSlot(to);
  ++m_maxSelect;
  TSelect& src = m_select[static_cast<std::size_t>(index)];
  TSelect& dst = m_select[to];
  src.image->Blt(dst.image.get(), 0, 0);
  src.preview->bltEx(dst.preview.get(), 0, 0, 255);
  dst.ants->GetRegion(dst.image.get());
  dst.disabled = src.disabled;
  // Runs after the copy, since it clears the source mask. The emptied slot then becomes the active
  // one, not the new copy.
  EventSelectDisabled(index);
  m_activeSelect = static_cast<Cardinal>(index);
  return true;
}

void TSelectMng::EventSelectActive(Integer index) {
  // Slots up to m_maxSelect are set up, so the active slot always has an image.
  if (index >= 0 && static_cast<Cardinal>(index) <= m_maxSelect)
    m_activeSelect = static_cast<Cardinal>(index);
}

TTC* TSelectMng::SelectPreview(Integer index) const {
  return index >= 0 && index < kSelectSlots
             ? m_select[static_cast<std::size_t>(index)].preview.get()
             : nullptr;
}

bool TSelectMng::SelectDisabled(Integer index) const {
  // An index out of range counts as disabled, and so does a slot not yet set up, through the
  // flag's initial value.
  return index < 0 || index >= kSelectSlots || m_select[static_cast<std::size_t>(index)].disabled;
}

bool TSelectMng::SelectOn(Integer x, Integer y) const {
  const TChannel* ch = SelectImage();
  if (ch == nullptr || ch->Width() <= 0 || ch->Height() <= 0) return false;
  // Any coverage above zero counts as selected, even 1 of 255.
  return ch->PixelGet(x, y) != 0;
}

}  // namespace vg
