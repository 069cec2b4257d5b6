/*
 * Keeps a row of gradient stops, draws them as markers over a checkered preview and lets the mouse
 * add, select, move and delete them. The two end stops are held apart from the list of inner ones,
 * and one index runs over all of them. Two inner stops may be united: they share a position, move
 * and vanish together, and the mark sits on the left one, which also stands for the pair in the
 * selection. Edits change the stops, then redraw the preview, then the picture with the markers,
 * and then notify. Slot groups carry the whole gradient in and out.
 */
#include "ui/gradientEdit.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/exUtils.h"
#include "ui/theme.h"

namespace vg::ui {

namespace {

// The centre is pixel 7. The offsets 6, 7, 13 and 15 in this code follow from this size, so a
// change has to reach them all.
constexpr Integer kMarkerSize = 15;

// The four markers: plain and united, each normal and selected.
enum MarkerKind { mkPlain, mkPlainSelected, mkUnion, mkUnionSelected };

// d = |dx| + |dy| from the centre pixel: 7 outline, 5 or 6 ring, up to 4 fill, beyond outside.
// The united marker has its centre column as outline and the two beside it as ring inside the
// diamond.
TColor32 markerPixel(Integer x, Integer y, bool united, TColor32 outline, TColor32 ring,
                     TColor32 fill, TColor32 outside) {
  const Integer c = kMarkerSize / 2;
  const Integer d = std::abs(x - c) + std::abs(y - c);
  if (d > 7) return outside;
  // Tested before ring and fill, so the line runs through the whole diamond; the test before it
  // has already cut off the corners.
  if (united && x == c) return outline;
  if (united && std::abs(x - c) == 1 && d < 7) return ring;
  if (d == 7) return outline;
  if (d >= 5) return ring;
  return fill;
}

// Each picture is built on first use with the theme colours of that moment and is then shared by
// all gradient controls.
const TMemoryGraphic& marker(MarkerKind kind) {
  static std::array<std::unique_ptr<TMemoryGraphic>, 4> markers;
  auto& m = markers[kind];
  if (!m) {
    m = std::make_unique<TMemoryGraphic>(kMarkerSize, kMarkerSize);
    const bool selected = kind == mkPlainSelected || kind == mkUnionSelected;
    const bool united = kind == mkUnion || kind == mkUnionSelected;
    const auto withAlpha = [](TColor32 c, Byte a) { return TColor32{c.b, c.g, c.r, a}; };
    // Markers that are not selected have an alpha of 170, two thirds, so the gradient shows
    // through them.
    const TColor32 outline = selected ? clWindowText32 : withAlpha(clWindowText32, 170);
    const TColor32 ring = selected ? clHighlightText32 : withAlpha(clBtnFace32, 170);
    const TColor32 fill = selected ? clHighlight32 : withAlpha(clWindowText32, 170);
    const TColor32 outside = withAlpha(clBtnFace32, 0);
    for (Integer y = 0; y < kMarkerSize; ++y)
      for (Integer x = 0; x < kMarkerSize; ++x)
        m->SetPixel(x, y, markerPixel(x, y, united, outline, ring, fill, outside));
  }
  return *m;
}

// Rounded to the nearest byte: 0.5 gives 128.
Byte opacityByte(Single opaque) { return truncByte(double(opaque) * 255 + 0.5); }

// Slots hold positions as integers with 65536 for 1, so 0.25 becomes 16384.
Integer truncPos(Single p) { return truncToInt(double(p) * 65536 + 0.5); }

}  // namespace

// --- one stop

TGradientEditPos::TGradientEditPos(Single position) : FPosition(position) {}

TGradientEditPos::TGradientEditPos(Single position, TGradientEditPosType type,
                                   const TColorPickerValue& color, Single opaque)
    : FPosition(position), FType(type), FColor(color), FOpaque(opaque) {}

TGradientEditPos::TGradientEditPos(const sCRSlot& slot) { SetColorSlot(slot); }

// An unused or disabled slot leaves the stop as it was. The top byte of the colour says whether
// the stop follows the foreground, the background or its own colour; red is in the lowest byte.
void TGradientEditPos::SetColorSlot(const sCRSlot& slot) {
  if (slot.used == 0 || slot.enable == 0) return;
  FPosition = Single(slot.left) / 65536.0f;
  const Byte source = Byte(slot.col >> 24);
  FType = source == kColorSourceFG   ? gepForeground
          : source == kColorSourceBG ? gepBackground
                                     : gepCustom;
  FColor =
      RGBToPickerValue({Single(slot.col & 0xFF) / 255.0f, Single((slot.col >> 8) & 0xFF) / 255.0f,
                        Single((slot.col >> 16) & 0xFF) / 255.0f});
  FOpaque = Single(slot.opaque) / 255.0f;
  // The slot's flag has the opposite sense: 0 means united with the next stop. GetColorSlot turns
  // it back.
  FUnionRight = slot.unionFlag == 0;
}

// The width runs to the position given as next: a stop at 0.25 with the next at 0.75 gets left
// 16384 and width 32768.
sCRSlot TGradientEditPos::GetColorSlot(Integer id, Single next) const {
  sCRSlot s;
  s.id = id;
  s.left = truncPos(FPosition);
  s.width = truncPos(next) - s.left;
  s.rate = 65536;
  const TColor32 c = PickerValueToColor32(FColor, 255);
  const Byte source = FType == gepForeground   ? kColorSourceFG
                      : FType == gepBackground ? kColorSourceBG
                                               : kColorSourceFixed;
  // Red 255, green 128 and blue 0 give 0x0080FF in the low three bytes.
  s.col = Cardinal(c.r) | Cardinal(c.g) << 8 | Cardinal(c.b) << 16 | Cardinal(source) << 24;
  s.opaque = opacityByte(FOpaque);
  s.unionFlag = FUnionRight ? 0 : 1;
  s.used = 1;
  s.enable = 1;
  return s;
}

// How far a marker's left edge can move: the width less one marker, so 185 for a width of 200. The
// lower limit of 32 matches the one in resizeEvent and keeps the travel above zero, as mouse
// positions are divided by it.
Integer GradientEditTravel(Integer w) { return std::max(w, 32) - 15; }

// With a travel of 185, position 0.5 gives 93. The marker's centre lies 7 pixels further right,
// which is why mouse code takes 7 off x.
Integer GradientMarkerLeft(Single p, Integer e) { return truncToInt(double(p * Single(e)) + 0.5); }

// --- the control

TGradientEdit::TGradientEdit(QWidget* parent)
    : QWidget(parent),
      FImage(clBtnFace32),
      FWork(clBtnFace32),
      FCheckColor1(TColor32::fromBgra(0xFFFFFFFF)),
      FCheckColor2(TColor32::fromBgra(0xFFCCCCCC)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // These two colours have to be set before the end stops, which start as copies of them.
  FForeground = RGBToPickerValue({0, 0, 0});
  FBackground = RGBToPickerValue({1, 1, 1});
  FFirstPos = std::make_unique<TGradientEditPos>(0.0f, gepCustom, FForeground, 1.0f);
  FLastPos = std::make_unique<TGradientEditPos>(1.0f, gepCustom, FBackground, 1.0f);
}

TGradientEdit::~TGradientEdit() = default;

// Index 0 is the first stop, Count() - 1 the last, and an inner stop i is list entry i - 1. An
// index beyond either end gives the end stop, so callers that must refuse a bad index check it
// themselves.
TGradientEditPos& TGradientEdit::Stop(Integer index) {
  if (index <= 0) return *FFirstPos;
  if (index >= Count() - 1) return *FLastPos;
  return *FList[std::size_t(index - 1)];
}

const TGradientEditPos& TGradientEdit::Stop(Integer index) const {
  return const_cast<TGradientEdit*>(this)->Stop(index);
}

// Foreground and background stops take the control's present colours, so their own FColor may be
// out of date. Drawing and mixing have to come through here.
TColorPickerValue TGradientEdit::ShownColor(const TGradientEditPos& stop) const {
  switch (stop.FType) {
    case gepForeground:
      return FForeground;
    case gepBackground:
      return FBackground;
    default:
      return stop.FColor;
  }
}

// The mark counts only on a stop that can move. Callers pass i - 1 without a check, even for i =
// 0.
bool TGradientEdit::UnitedWithNext(Integer index) const {
  return CanMove(index) && Stop(index).FUnionRight;
}

void TGradientEdit::DoChange() {
  if (FOnChange) FOnChange(this);
}

// The order matters: DrawImage copies the preview that DrawGradient has just made.
void TGradientEdit::Redraw() {
  DrawGradient();
  DrawImage();
}

const TGradientEditPos* TGradientEdit::GetItem(Integer index) const {
  return IsValidIndex(index) ? &Stop(index) : nullptr;
}

// The union mark is not copied, the position is not held between the neighbours, and no change is
// reported.
void TGradientEdit::SetItem(Integer index, const TGradientEditPos& item) {
  if (!IsValidIndex(index)) return;
  TGradientEditPos& s = Stop(index);
  s.FPosition = item.FPosition;
  s.FType = item.FType;
  s.FColor = item.FColor;
  s.FOpaque = item.FOpaque;
  Redraw();
}

void TGradientEdit::SetSelectIndex(Integer value) {
  if (!IsValidIndex(value)) return;
  // The right member of a united pair is never selected itself; its left partner is taken, as the
  // pair has one marker.
  FSelectIndex = UnitedWithNext(value - 1) ? value - 1 : value;
  DrawImage();
  DoChange();
}

TGradientEditCommand TGradientEdit::GetCommandType(Integer x) const {
  const Integer e = Travel();
  for (Integer i = 0; i < Count(); ++i) {
    // Inside the 15 pixels of any marker a press selects; elsewhere it adds a stop.
    const Integer d = x - GradientMarkerLeft(Stop(i).FPosition, e);
    if (d >= 0 && d <= kMarkerSize - 1) return gecSelect;
  }
  return gecAdd;
}

Integer TGradientEdit::GetNearestIndex(Integer x) const {
  const Integer e = Travel();
  // From here on x is measured along the travel, as the marker centres are.
  const Single xs = Single(x - 7);
  if (xs <= 0) return 0;
  if (xs >= Single(e)) return Count() - 1;
  for (Integer i = 1; i < Count(); ++i) {
    const Single a = Stop(i - 1).FPosition * Single(e), b = Stop(i).FPosition * Single(e);
    // The nearer end of the interval wins, and a tie goes to the left. With stops at 0 and 1 and a
    // travel of 185, xs = 100 is 100 from one and 85 from the other, so the right one is taken.
    if (a <= xs && xs <= b) return xs - a > b - xs ? i : i - 1;
  }
  return Count() - 2;
}

Single TGradientEdit::GetPosition(Integer index) const { return Stop(Resolve(index)).FPosition; }
TGradientEditPosType TGradientEdit::GetType(Integer index) const {
  return Stop(Resolve(index)).FType;
}
TColorPickerValue TGradientEdit::GetColor(Integer index) const {
  return Stop(Resolve(index)).FColor;
}
Single TGradientEdit::GetOpaque(Integer index) const { return Stop(Resolve(index)).FOpaque; }

// Neighbours are counted past a united partner, since the pair moves as one. With stops 2 and 3
// united, both have left 1 and right 4, and each is the other's partner. A missing neighbour or
// partner is -1.
void TGradientEdit::GetSibling(Integer& left, Integer& right, Integer& partner,
                               Integer index) const {
  const Integer i = Resolve(index);
  left = i - 1;
  right = i + 1;
  partner = -1;
  if (UnitedWithNext(i)) {
    partner = i + 1;
    right = i + 2;
  } else if (UnitedWithNext(i - 1)) {
    partner = i - 1;
    left = i - 2;
  }
  if (left < 0) left = -1;
  if (right >= Count()) right = -1;
}

void TGradientEdit::GetRange(Single& min, Single& max, Integer index) const {
  const Integer i = Resolve(index);
  Integer l = -1, r = -1, partner = -1;
  GetSibling(l, r, partner, i);
  // Where a neighbour is missing, the stop's own position is the limit.
  min = l >= 0 ? Stop(l).FPosition : Stop(i).FPosition;
  max = r >= 0 ? Stop(r).FPosition : Stop(i).FPosition;
}

bool TGradientEdit::SetPosition(Single value, Integer index) {
  const Integer i = Resolve(index);
  Integer l = -1, r = -1, partner = -1;
  GetSibling(l, r, partner, i);
  if (!CanMove(i) || l < 0 || r < 0) return false;
  const Single lo = Stop(l).FPosition, hi = Stop(r).FPosition;
  // Holding the value between the neighbours keeps the stops in order of position, on which the
  // insertion, the search and the drawing rely.
  const Single v = std::min(std::max(value, lo), hi);
  Stop(i).FPosition = v;
  // Both members of a pair have to move, or the pair would come apart while still marked as
  // united.
  if (partner >= 0) Stop(partner).FPosition = v;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::SetType(TGradientEditPosType value, Integer index) {
  TGradientEditPos& s = Stop(Resolve(index));
  // An unchanged type counts as success but neither redraws nor notifies.
  if (s.FType == value) return true;
  s.FType = value;
  // The current colour is copied in, so a later switch to gepCustom starts from it.
  if (value == gepForeground) s.FColor = FForeground;
  if (value == gepBackground) s.FColor = FBackground;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::SetColor(const TColorPickerValue& value, Integer index) {
  TGradientEditPos& s = Stop(Resolve(index));
  // The other types take their colour from the control, so a colour set here would not be seen.
  if (s.FType != gepCustom) return false;
  s.FColor = value;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::SetOpaque(Single value, Integer index) {
  TGradientEditPos& s = Stop(Resolve(index));
  // False here means that nothing changed, not that the stop cannot be set.
  if (s.FOpaque == value) return false;
  s.FOpaque = value;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::MoveCenter(Integer index) {
  const Integer i = Resolve(index);
  Integer l = -1, r = -1, partner = -1;
  GetSibling(l, r, partner, i);
  if (!CanMove(i) || l < 0 || r < 0) return false;
  // Halfway between the neighbours outside the pair: with these at 0.2 and 0.6 the stop goes to
  // 0.4.
  const Single v = (Stop(l).FPosition + Stop(r).FPosition) / 2;
  Stop(i).FPosition = v;
  if (partner >= 0) Stop(partner).FPosition = v;
  Redraw();
  DoChange();
  return true;
}

// Mirrors the gradient. Reversing the list as well as the positions keeps the stops in rising
// order, and the ends are pinned to 0 and 1 again after their swap.
void TGradientEdit::FlipPosition() {
  const Integer old = FSelectIndex;
  std::swap(FFirstPos, FLastPos);
  FFirstPos->FPosition = 0;
  FLastPos->FPosition = 1;
  std::reverse(FList.begin(), FList.end());
  for (auto& s : FList) s->FPosition = 1 - s->FPosition;
  // Each united pair keeps its mark on its left member, now one place further left.
  const Integer n = Count();
  std::vector<bool> flags(std::size_t(n), false);
  // Read from a copy before any mark is written. With five stops and 1 and 2 united, the reversal
  // carries the mark to stop 3, while the pair is now 2 and 3, so stop 2 takes over the mark of
  // stop 3.
  for (Integer i = 0; i < n; ++i) flags[std::size_t(i)] = Stop(i).FUnionRight;
  for (Integer i = n - 2; i >= 0; --i) Stop(i).FUnionRight = flags[std::size_t(i + 1)];
  FLastPos->FUnionRight = false;
  FFirstPos->FUnionRight = false;
  Redraw();
  // The selection follows its stop to the mirrored index; if that is now the right member of a
  // pair, it moves to the left one. This call also sends the notification.
  SetSelectIndex(n - 1 - old);
}

bool TGradientEdit::CanUnionRight(Integer index) const {
  const Integer i = Resolve(index);
  // Both members have to be inner stops, so the last possible left member is Count() - 3.
  if (!(i > 0 && i < Count() - 2)) return false;
  // The three marks tell whether this stop belongs to a pair on its left or right, or the next one
  // to a pair further right. Pairs never overlap, so a stop has at most one partner.
  return !Stop(i - 1).FUnionRight && !Stop(i).FUnionRight && !Stop(i + 1).FUnionRight;
}

bool TGradientEdit::CanUnionLeft(Integer index) const {
  const Integer i = Resolve(index);
  return i - 1 >= 0 && CanUnionRight(i - 1);
}

bool TGradientEdit::UnionRight(Integer index) {
  const Integer i = Resolve(index);
  if (!CanUnionRight(i)) return false;
  // The stop named in the call moves onto its neighbour, which stays in place; UnionLeft does the
  // same the other way, with the mark on the neighbour.
  Stop(i).FPosition = Stop(i + 1).FPosition;
  Stop(i).FUnionRight = true;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::UnionLeft(Integer index) {
  const Integer i = Resolve(index);
  if (!CanUnionLeft(i)) return false;
  Stop(i).FPosition = Stop(i - 1).FPosition;
  Stop(i - 1).FUnionRight = true;
  FSelectIndex = std::max(FSelectIndex - 1, 0);
  Redraw();
  DoChange();
  return true;
}

TGradientEditUnion TGradientEdit::GetUnion(Integer index) const {
  const Integer i = Resolve(index);
  if (!CanMove(i)) return geuNone;
  if (Stop(i).FUnionRight) return geuRight;
  if (UnitedWithNext(i - 1)) return geuLeft;
  return geuNone;
}

bool TGradientEdit::DisUnion(Integer index) {
  const Integer i = Resolve(index);
  // Clears the mark on either side, so it works from both members. The two stays at one position
  // until one of them is moved.
  Stop(i).FUnionRight = false;
  if (i > 0) Stop(i - 1).FUnionRight = false;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::CanSplit(Integer index, Integer count) const {
  return index >= 0 && index < Count() - 1 && count > 0 && Count() + count <= FCapacity;
}

bool TGradientEdit::Split(Integer index, Integer count) {
  if (!CanSplit(index, count)) return false;
  const Single p0 = Stop(index).FPosition;
  // The partner of a united stop is at the same position and leaves no room, so the interval runs
  // to the stop after the pair.
  const Single p1 = Stop(UnitedWithNext(index) ? index + 2 : index + 1).FPosition;
  const Single step = 1.0f / Single(count);
  // Splitting into count parts adds count - 1 stops: from 0.2 to 0.8 with count 3 they lie at
  // about 0.4 and 0.6. The selection is left alone, and the redraw and the notification follow
  // once at the end.
  for (Integer i = 1; i < count; ++i) AddPosition(p0 + (p1 - p0) * Single(i) * step, false);
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::CopyColor(Integer index, Integer source) {
  if (!IsValidIndex(index) || !IsValidIndex(source)) return false;
  TGradientEditPos& d = Stop(index);
  const TGradientEditPos& s = Stop(source);
  d.FType = s.FType;
  d.FColor = s.FColor;
  d.FOpaque = s.FOpaque;
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::ExchangeColor(Integer index, Integer other) {
  if (!IsValidIndex(index) || !IsValidIndex(other)) return false;
  TGradientEditPos& a = Stop(index);
  TGradientEditPos& b = Stop(other);
  std::swap(a.FType, b.FType);
  std::swap(a.FColor, b.FColor);
  std::swap(a.FOpaque, b.FOpaque);
  Redraw();
  DoChange();
  return true;
}

bool TGradientEdit::GetColorSlotGroup(CColorSlotGroup& group) const {
  const Integer n = Count();
  // Filled apart from the target, so a slot that is refused leaves the caller's group untouched.
  // The target's name is put into the copy first, so that it outlasts the transfer.
  CColorSlotGroup work(n);
  for (Integer i = 0; i < n - 1; ++i) {
    if (!work.setColor(i, Stop(i).GetColorSlot(i, Stop(i + 1).FPosition))) return false;
  }
  if (!work.setColor(n - 1, Stop(n - 1).GetColorSlot(n - 1, 0))) return false;
  work.refresh();
  work.setName(group.name());
  return work.CopyAll(&group);
}

bool TGradientEdit::SetColorSlotGroup(const CColorSlotGroup& group) {
  // A gradient needs two stops: a group with fewer leaves the control as it is.
  const Integer last = group.endIdx();
  Integer enabled = 0;
  for (Integer i = 0; i <= last; ++i) {
    const sCRSlot* s = group.getSlot(i);
    if (s != nullptr && s->used != 0 && s->enable != 0) ++enabled;
  }
  if (enabled < 2 || last < 1) return false;
  // Done before the list is replaced, so the selection cannot point past its new end. It already
  // notifies once, with the old stops still in place.
  SetSelectIndex(0);
  if (const sCRSlot* first = group.getSlot(0)) FFirstPos->SetColorSlot(*first);
  FList.clear();
  FList.reserve(std::size_t(last - 1));
  for (Integer i = 1; i < last; ++i) {
    const sCRSlot* s = group.getSlot(i);
    // Unusable slots between the ends are dropped, so stop indexes need not match slot indexes.
    if (s != nullptr && s->used != 0 && s->enable != 0)
      FList.push_back(std::make_unique<TGradientEditPos>(*s));
  }
  FLastPos->SetColorSlot(*group.getSlot(last));
  // An end stop cannot belong to a pair, whatever the slots say.
  FFirstPos->FUnionRight = false;
  FLastPos->FUnionRight = false;
  Redraw();
  DoChange();
  return true;
}

Integer TGradientEdit::AddPosition(Single position, bool select) {
  // Written as a negation so that a position that is not a number is refused too.
  if (!(position >= 0 && position <= 1)) return -1;
  Integer l = 0;
  for (Integer i = 1; i <= Count() - 2; ++i) {
    // Finds the last stop below the position and stays at 0 if no inner stop is below it. A new
    // stop thus goes in front of an inner one at the same position.
    if (!(Stop(i).FPosition < position)) break;
    l = i;
  }
  const TGradientEditPos& left = Stop(l);
  const TGradientEditPos& right = Stop(l + 1);
  const Single span = right.FPosition - left.FPosition;
  // Neighbours at practically the same place would make this a division by zero, so the middle is
  // used. Otherwise t is the share of the way: 0.3 between 0.2 and 0.6 gives 0.25, and opacities 1
  // and 0 then mix to 0.75.
  const Single t = span <= 1.1920929e-7f ? 0.5f : (position - left.FPosition) / span;
  auto stop = std::make_unique<TGradientEditPos>(position);
  stop->FOpaque = left.FOpaque + (right.FOpaque - left.FOpaque) * t;
  // Between two stops that follow the same control colour the new one follows it as well; any
  // other mix is fixed as a custom colour made from the colours shown.
  if (left.FType == right.FType && left.FType != gepCustom) {
    stop->FType = left.FType;
    stop->FColor = left.FType == gepForeground ? FForeground : FBackground;
  } else {
    const TRGBSingle a = ShownColor(left).rgb, b = ShownColor(right).rgb;
    stop->FType = gepCustom;
    stop->FColor =
        RGBToPickerValue({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t});
  }
  // List entry l is stop l + 1, right after the left neighbour.
  FList.insert(FList.begin() + l, std::move(stop));
  DrawGradient();
  // Selecting also redraws the markers and notifies. Without it the caller has to do both, as
  // Split does.
  if (select) SetSelectIndex(l + 1);
  return l + 1;
}

// A united pair is removed whole, and the end stops are refused. With 2 and 3 united, deleting 3
// first erases stop 2; the stop itself has then moved down to 2 and goes next, and stop 1 is
// selected.
bool TGradientEdit::DeletePosition(Integer index) {
  Integer i = Resolve(index);
  if (!CanMove(i)) return false;
  if (UnitedWithNext(i)) FList.erase(FList.begin() + i);  // the next stop, list index i
  if (UnitedWithNext(i - 1)) {
    FList.erase(FList.begin() + (i - 2));
    --i;
  }
  FList.erase(FList.begin() + (i - 1));
  SetSelectIndex(i - 1);
  Redraw();
  return true;
}

void TGradientEdit::DrawGradient() {
  if (!FWork.GetPrepared()) return;
  const Integer w = FWork.Width(), h = FWork.Height(), e = Travel();
  FWork.Clear();
  FWork.DrawRectangle(TRect{0, 0, w, h}, 1, clBtnShadow32, BlendCopy, BlendCopy);
  FWork.FillCheckBoard(TRect{1, 1, w - 1, h - 1}, FCheckSize, FCheckColor1, FCheckColor2, BlendCopy,
                       BlendCopy);
  Integer left = 1;
  for (Integer i = 1; i < Count(); ++i) {
    const TGradientEditPos& a = Stop(i - 1);
    const TGradientEditPos& b = Stop(i);
    // Position 1 ends just inside the right border: for a control 200 wide the travel is 185, the
    // preview 187 wide and the last edge 186.
    const Integer right = truncToInt(double(b.FPosition * Single(e)) + 1.5);
    // United stops have no width between them. Skipping that interval makes the next one start
    // with the right partner's colour, which gives a hard edge at the pair.
    if (right > left && !UnitedWithNext(i - 1)) {
      FWork.FillRectangle(TRect{left, 1, right, h - 1},
                          PickerValueToColor32(ShownColor(a), opacityByte(a.FOpaque)),
                          PickerValueToColor32(ShownColor(b), opacityByte(b.FOpaque)), adLeftRight,
                          BlendByte, BlendKeep);
    }
    left = std::max(left, right);
  }
}

void TGradientEdit::DrawImage() {
  if (!FImage.GetPrepared()) return;
  const Integer e = Travel();
  const Integer top = (FImage.Height() - kMarkerSize) / 2 + 1;
  FImage.Clear();
  // Drawn at 6, the preview's inner area starts at 7, the centre of a marker at position 0, so the
  // markers stand over the colours they set.
  FImage.BlendImage(6, 0, FWork.Width(), FWork.Height(), FWork, 0, 0, BlendByte, BlendKeep);
  const auto draw = [&](Integer i, bool selected) {
    const bool united = UnitedWithNext(i);
    const MarkerKind kind =
        united ? (selected ? mkUnionSelected : mkUnion) : (selected ? mkPlainSelected : mkPlain);
    const TMemoryGraphic& m = marker(kind);
    FImage.BlendImage(GradientMarkerLeft(Stop(i).FPosition, e), top, kMarkerSize, kMarkerSize, m, 0,
                      0, BlendByte, BlendKeep);
  };
  const Integer sel = FSelectIndex;
  if (FInvalid && IsValidIndex(sel)) {
    // Dragged out: the selected marker faded under the others.
    draw(sel, true);
    const Integer x0 = GradientMarkerLeft(Stop(sel).FPosition, e);
    TColor32 veil = FImage.Color();
    veil.a = 192;
    for (Integer y = 0; y < kMarkerSize; ++y)
      for (Integer x = 0; x < kMarkerSize; ++x)
        if (std::abs(x - 7) + std::abs(y - 7) <= 7)
          FImage.FillRectangle(TRect{x0 + x, top + y, x0 + x + 1, top + y + 1}, veil, BlendByte,
                               BlendKeep);
  }
  for (Integer i = 0; i < Count(); ++i) {
    if (i == sel) continue;
    if (UnitedWithNext(i - 1)) continue;  // drawn with its left partner
    draw(i, false);
  }
  // Drawn last, so the selected marker lies on top where markers overlap.
  if (!FInvalid && IsValidIndex(sel)) draw(sel, true);
  if (parentWidget() != nullptr) update();
}

void TGradientEdit::paintEvent(QPaintEvent*) {
  if (!FImage.GetPrepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TGradientEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The smallest picture still holds a marker and some travel. The preview is 13 pixels narrower
  // than the picture, which is the travel plus a border pixel on each side.
  const Integer w = std::max(width(), 32), h = std::max(height(), 17);
  FImage.SetSize(w, h);
  FWork.SetSize(w - 13, h);
  FInnerRect = {6, 0, w - 7, h};
  Redraw();
}

void TGradientEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const Integer x = Integer(event->position().x());
  FDragging = false;
  // Remembered so that a press without a real move leaves the selected stop where it is and does
  // not centre it on the pointer.
  FLastX = x;
  if (GetCommandType(x) == gecSelect) {
    SetSelectIndex(GetNearestIndex(x));
  } else if (Count() < kMaxColorSlots) {
    // A slot group holds no more stops: beyond them the gradient could not be written back.
    AddPosition(Single(x - 7) / Single(Travel()), true);
  }
  FDragging = true;
}

void TGradientEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  const Integer x = Integer(event->position().x());
  if (x == FLastX) return;
  FLastX = x;
  // Outside the widget the drag means deletion; the marker is shown faded until the pointer
  // returns.
  FInvalid = !rect().contains(event->position().toPoint());
  // A successful move redraws everything itself. The end stops refuse to move, and the picture is
  // then redrawn here to show or remove the fading.
  if (!SetPosition(Single(x - 7) / Single(Travel()), FSelectIndex)) DrawImage();
}

void TGradientEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !FDragging) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  FDragging = false;
  // Cleared before any redraw, or the marker would still be drawn faded.
  FInvalid = false;
  if (rect().contains(event->position().toPoint())) {
    DrawImage();
    return;
  }
  // Released outside, the selected stop is deleted; an end stop stays and only gets its normal
  // look back.
  if (!DeletePosition(FSelectIndex)) DrawImage();
}

}  // namespace vg::ui
