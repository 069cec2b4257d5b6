// How the layer list paints its rows: the draw state, the thumbnails' sizes, the row layouts of
// the list and text types, and the marks drawn while rows are dragged.
#include <algorithm>
#include <cstdio>

#include "document/paper.h"
#include "layers/layerBlendTable.h"
#include "layers/layerMngr.h"
#include "platform/displaySurface.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/listIcons.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace vg {

using namespace ui;

namespace {

constexpr Integer kEyeWidth = 13;    // the eye and link images
constexpr Integer kClipWidth = 9;    // the clipping mark
constexpr Integer kMarkSize = 16;    // the lock, alpha-lock and extend marks
constexpr Integer kGlyphInset = 4;   // the marks are the glyphs' central 16 x 16
// Equals 2 * kEyeWidth + 6, the offset at which layoutOf starts a row without nesting. The drop
// frame and the drag bar begin here, so it must change together with the cell widths.
constexpr Integer kLeftColumn = 32;  // the eye and link cells with their separators
constexpr Cardinal kLineFormat =
    platform::kDtSingleLine | platform::kDtVCenter | platform::kDtEndEllipsis;

// The manager is created at first use, so rows can be painted before anything else has asked for
// it.
TAppearanceManager& rowAppearance() {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  return *AppearanceManager;
}

Integer widthOf(const TRect& r) { return r.x1 - r.x0; }
Integer heightOf(const TRect& r) { return r.y1 - r.y0; }

void fillCells(TMemoryGraphic& g, const TRect& r, TColor32 c) {
  g.FillRectangle(r, c, BlendCopy, BlendCopy);
}

// An image drawn by its alpha with its top-left corner at (x, y).
void overlay(TMemoryGraphic& g, const TMemoryGraphic& img, Integer x, Integer y) {
  g.BlendImage(x, y, img.Width(), img.Height(), img, 0, 0, BlendByte, BlendKeep);
}

// The same image at x, centred on the row between T and B.
void overlayCentred(TMemoryGraphic& g, const TMemoryGraphic& img, Integer x, Integer T, Integer B) {
  // For a row from 10 to 40 and an image 13 high, the top is 10 + (30 - 13) / 2 = 18.
  overlay(g, img, x, T + (B - T - img.Height()) / 2);
}

// A rectangle of the size centred in the square [x, x + side) x [T, T + side).
TRect centredIn(Integer x, Integer T, Integer side, sSize size) {
  // A 32 x 24 thumbnail in a square of 40 gets margins of 4 at the sides and 8 above and below.
  const Integer l = x + (side - size.x) / 2, t = T + (side - size.y) / 2;
  return {l, t, l + size.x, t + size.y};
}

// A one-pixel frame just outside the rectangle.
void frameAround(TMemoryGraphic& g, const TRect& r, TColor32 c) {
  // Right and bottom edges are exclusive, so growing each side by one puts the line outside the
  // picture and covers none of it.
  g.DrawRectangle({r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1}, 1, c, BlendCopy, BlendCopy);
}

// A layer picture (RGBA rows) copied into the rectangle, with its transparency or opaque.
void copyPicture(TMemoryGraphic& g, const TRect& r, const TMTC* picture, bool opaque,
                 TMemoryGraphic& scratch) {
  // Without a picture nothing is drawn, and the row's background stays visible in the rectangle.
  if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0) return;
  // The picture is cut to the rectangle, not scaled: a larger one shows its top-left part, a
  // smaller one leaves the rest of the rectangle as it was.
  const Integer w = std::min(widthOf(r), picture->Width());
  const Integer h = std::min(heightOf(r), picture->Height());
  if (w <= 0 || h <= 0) return;
  // Treats the picture as one block of four-byte pixels whose rows follow each other at the
  // picture's width.
  const auto* rows = reinterpret_cast<const TColor32*>(picture->seekPixel(0, 0));
  if (!opaque) {
    g.Copy(r.x0, r.y0, w, h, rows, 0, 0, picture->Width(), picture->Height());
    return;
  }
  // The scratch image is kept between calls and resized only when the size differs. If it cannot
  // be resized, the thumbnail is left out.
  if ((scratch.Width() != w || scratch.Height() != h) && !scratch.SetSize(w, h)) return;
  scratch.Copy(0, 0, w, h, rows, 0, 0, picture->Width(), picture->Height());
  for (Integer y = 0; y < h; ++y) {
    PColor32 p = scratch.GetScanLine(y);
    // Alpha is forced in the scratch copy, so the layer's own picture keeps its values.
    for (Integer x = 0; x < w; ++x) p[x].a = 255;
  }
  g.Copy(r.x0, r.y0, w, h, reinterpret_cast<const TColor32*>(scratch.GetScanLine(0)), 0, 0, w, h);
}

}  // namespace

QString layerOpacityText(Byte AOpacity) {
  char text[16];
  // The factor is 100 / 255, and the format rounds to a whole number: 255 gives 100%, 128 gives
  // 50.2 and so 50%.
  std::snprintf(text, sizeof text, "%1.0f%%", AOpacity * 0.39215686274509803);
  return QString::fromLatin1(text);
}

// --- sizes

Integer TLayerListView::PreviewMax() const { return TkXListView::GetPreviewSize(0).x; }

// Pixels per nesting level. Painting, the name rectangle and the drag marks all multiply it by
// NestLevel, which keeps them aligned.
Integer TLayerListView::indent() const {
  switch (FType) {
    case lvListM:
      return 17;
    case lvListL:
      return 25;
    default:
      return 12;
  }
}

Integer TLayerListView::typeIconWidth() const {
  switch (FType) {
    case lvListS:
      return 17;
    case lvListL:
      return 41;
    case lvText:
      return 11;
    default:
      return 25;
  }
}

sSize TLayerListView::GetPreviewSize(Integer AIndex) const {
  const Integer P = PreviewMax();
  const CLayerData* ld = GetItemRef(AIndex);
  // Layer sets and text layers show an icon in place of a picture and take the full square, as
  // does a layer whose preview is not there yet.
  if (ld == nullptr || ld->isSetEntry() || ld->isTextLayer() || ld->Preview() == nullptr) {
    return {P, P};
  }
  const Integer w = ld->Preview()->Width(), h = ld->Preview()->Height();
  // The longer side fills the square and the other follows in whole pixels, rounded down: with P =
  // 32, a 400 x 300 preview gives 32 x 24 and a 300 x 400 one 24 x 32.
  if (w > h && w > 0 && h > 0) return {P, P * h / w};
  if (h > w && w > 0 && h > 0) return {P * w / h, P};
  return {P, P};
}

sSize TLayerListView::GetMaskPreviewSize(Integer AIndex) const {
  const Integer P = PreviewMax();
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld == nullptr || !ld->HasLayerMask() || ld->Preview() == nullptr) return {P, P};
  // The proportions come from the layer's preview, not from the mask's own picture, so the two
  // thumbnails of a row have the same shape.
  const Integer w = ld->Preview()->Width(), h = ld->Preview()->Height();
  if (w > h && w > 0 && h > 0) return {P, P * h / w};
  if (h > w && w > 0 && h > 0) return {P * w / h, P};
  return {P, P};
}

void TLayerListView::SetItemSize(sSize ASize) {
  const sSize before = GetItemSize();
  TkXListView::SetItemSize(ASize);
  // The sizes are compared after the base class has had its say, so a request that changes nothing
  // does not touch the layer previews.
  if (GetItemSize() == before || FPaper == nullptr) return;
  // The text type shows no thumbnails, so the previews keep their size for the other types.
  if (FType != lvText && FPaper->__getLayerMngr() != nullptr) {
    FPaper->__getLayerMngr()->setPreviewSize({PreviewMax(), PreviewMax()});
  }
  UpdateDisplayPosition(true);
}

// --- the draw state

TListViewItemStatus TLayerListView::GetItemState(Integer AIndex) const {
  TListViewItemStatus s;
  if (FPaper == nullptr || !IsValidIndex(AIndex)) return s;
  const Integer l = LayerOfRow(AIndex);
  // The row selected in the list and the layers selected in the document look alike.
  if (AIndex == GetSelectIndex() || FPaper->SelectedLayer(l)) s += lviSelect;
  if (FDown || FDragging) {
    // FLastIndex is the row where the press began; it is marked from the press on, before any
    // movement.
    if (AIndex == FLastIndex) s += lviDragTarget;
    // The members of the group being dragged, by layer index.
    if (IsValidIndex(FLastIndex) && hasGroups()) {
      const Integer head = LayerOfRow(FLastIndex);
      const Integer members = groupCountOf(head);
      // The head itself is left to the row test above. With the head at layer 5 and a count of 3,
      // layers 6 and 7 are marked.
      if (head < l && l < head + members) s += lviDragTarget;
    }
  }
  // The pressed row is not offered as its own target, and the comparison stands before CanDropItem
  // so that the costlier question is asked for one row at most.
  if (AIndex != FLastIndex && AIndex == FDropIndex &&
      CanDropItem(FDropIndex, FLastIndex, FIsDropUpper)) {
    s += lviDropTarget;
  }
  return s;
}

// --- painting

void TLayerListView::walkRows() {
  // One walk over the stack gives every row's layer, nesting and enclosing sets for the whole
  // paint. The nesting is the begin entries below less the end entries below (less one on an
  // end entry); a collapsed set is jumped over, its inner entries balancing out.
  FPaintRows.clear();
  // Used as a stack: its last element is the innermost expanded set around the entry being
  // visited.
  FPaintSets.clear();
  if (FPaper != nullptr) {
    const CLayerMngr& lm = *FPaper->__getLayerMngr();
    const Integer n = FPaper->getLayerCount();
    const Integer active = FPaper->ActiveLayer();
    FPaintSelect = -1;
    Integer open = 0;
    Integer i = 0;
    while (i < n) {
      const CLayerData* ld = FPaper->getLayer(i);
      const eLayerType t = ld->LayerType();
      if (t == ltSetBegin) {
        const Integer e = lm.pairIndex(i);
        ++open;
        // The jump lands on the end entry, which the next round turns into the set's single row.
        // open has already been raised and is lowered there. Asking for e > i keeps a begin entry
        // without a later partner from holding the loop in place.
        if (!ld->IsExpand() && e > i) {
          i = e;
          continue;
        }
        if (e > i) {
          const CLayerData* end = FPaper->getLayer(e);
          TPaintSet set{e, true, false, {}};
          // Each set starts from its parent's combined state, so the innermost element already
          // speaks for all sets around it: hidden if one of them is hidden, locked if one is
          // locked, with the nearest sheet colour that is set.
          if (!FPaintSets.empty())
            set = {e, FPaintSets.back().shown, FPaintSets.back().locked, FPaintSets.back().sheet};
          set.shown = set.shown && end->Visible();
          set.locked = set.locked || end->Locked();
          if (end->SheetColor() != lscNone) set.sheet = end->SheetColorInfo();
          FPaintSets.push_back(set);
        }
        ++i;
        continue;
      }
      // Popped before the row is made, so the set's own row takes its state from the sets outside
      // it. A collapsed set was not pushed, hence the comparison with end.
      if (t == ltSetEnd && !FPaintSets.empty() && FPaintSets.back().end == i) FPaintSets.pop_back();
      if (t < ltMax && layerTypeListRowTable[t] != 0) {
        if (i == active) FPaintSelect = Integer(FPaintRows.size());
        // For the entries begin, layer, end the layer gets nesting 1 and the end entry 1 - 1 = 0,
        // which puts the set's row one level left of its contents.
        TPaintRow row{i, open - (t == ltSetEnd ? 1 : 0), true, false, {}};
        if (!FPaintSets.empty()) {
          row.parentShown = FPaintSets.back().shown;
          row.parentLocked = FPaintSets.back().locked;
          row.parentSheet = FPaintSets.back().sheet;
        }
        FPaintRows.push_back(row);
      }
      if (t == ltSetEnd) --open;
      ++i;
    }
    // An active layer without a row (inside a collapsed set) lies past the last row.
    if (FPaintSelect < 0 && active >= 0) FPaintSelect = Integer(FPaintRows.size());
    // The opacity column is as wide as the widest opacity text measured the way it is drawn.
    TRect widest{0, 0, 1000, 100};
    FWork.DrawText(QStringLiteral("199%"), widest, font(), clWindowText32,
                   kLineFormat | platform::kDtCalcRect);
    FPaintPercentWidth = widest.x1 - widest.x0;
  }
  // Only a press or drag asks for the layer groups, then once.
  FPaintHasGroup = -1;
  // -1 means not asked yet, for the head here as for the flag above.
  FPaintGroupHead = -1;
  // From here on the group questions are answered from the walk's cache. The stack must not change
  // until the flag is cleared, or rows and layers no longer match.
  FPainting = FPaper != nullptr;
}

bool TLayerListView::hasGroups() const {
  if (!FPainting) return FPaper->hasLayerGroup();
  // The first question of a paint stores the answer as 0 or 1; later rows reuse it.
  if (FPaintHasGroup < 0) FPaintHasGroup = FPaper->hasLayerGroup() ? 1 : 0;
  return FPaintHasGroup == 1;
}

Integer TLayerListView::groupCountOf(Integer ALayer) const {
  if (!FPainting) return FPaper->getLayerGroupCount(ALayer);
  // Remembers one head only, which is enough because GetItemState asks about the same dragged row
  // for each row painted. Negative layers bypass the memory, since -1 marks it as empty.
  if (FPaintGroupHead != ALayer || ALayer < 0) {
    FPaintGroupHead = ALayer;
    FPaintGroupCount = FPaper->getLayerGroupCount(ALayer);
  }
  return FPaintGroupCount;
}

void TLayerListView::DrawItemsNormal() {
  // Rows already fixed by the caller are not walked again.
  const bool own = !FPainting;
  if (own) walkRows();
  paintRows();
  // Released only by the call that made the walk; a caller holding the rows fixed goes on using
  // them.
  if (own) FPainting = false;
}

TLayerListView::TFixedRows::TFixedRows(TLayerListView& AList)
    : FList(AList), FOwn(!AList.FPainting) {
  // The object keeps one walk valid for its lifetime, so several queries and paints can share it.
  // Nested objects do nothing, and the outermost one ends the state in its destructor.
  if (FOwn) FList.walkRows();
}

TLayerListView::TFixedRows::~TFixedRows() {
  if (FOwn) FList.FPainting = false;
}

void TLayerListView::paintRows() {
  const Integer count = GetItemCount();
  Integer first = GetIndexAt(FInnerRect.x0, FInnerRect.y0);
  Integer last = GetIndexAt(FInnerRect.x0, FInnerRect.y1 - 1);
  // In a list that runs from the bottom up the top edge belongs to the higher index, so the ends
  // are put in order before the loop.
  if (first > last) std::swap(first, last);
  // Points above or below the rows can give indexes outside the list; after clamping, an empty
  // list has last = -1 and the loop does not run.
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  for (Integer i = first; i <= last; ++i) DrawItemNormal(i, GetItemState(i));
  if (FDragging) {
    // Dropping into a row has priority over inserting between rows, so at most one of the two
    // marks appears. Both go on top of the finished rows.
    if (CanDropItem(FDropIndex, FLastIndex, FIsDropUpper)) {
      DrawDropTarget(FDropIndex);
    } else if (CanMoveItem(FDropIndex, FLastIndex, FIsCursorUpper)) {
      DrawDragPos(FDropIndex);
    }
  }
  if (!isEnabled()) {
    // A disabled list stays readable under a veil of the menu colour at about half strength, laid
    // over the drag marks as well.
    const TColor32 veil = MakeColor32(clMenu32.r, clMenu32.g, clMenu32.b, 127);
    FImage.FillRectangle({0, 0, FImage.Width(), FImage.Height()}, veil, BlendByte, BlendKeep);
  }
  InvalidateInner();
}

void TLayerListView::DrawItemList(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld == nullptr) return;
  TAppearanceManager& look = rowAppearance();
  const Integer l = LayerOfRow(AIndex);
  // With L = 0 the eye cell spans 0 to 15 with its separator at 15, and the link cell 16 to 32
  // with its separator at 32. Right edges are exclusive.
  const Integer L = ARect.x0, T = ARect.y0, B = ARect.y1, H = B - T, E = kEyeWidth;
  const TColor32 sheet = sheetOf(AIndex, *ld);
  const bool shown = parentShown(AIndex);
  // 1. The eye cell and its separator.
  FWork.DrawRectangle({L, T, L + E + 2, B}, 1, clBtnHighlight32, clBtnShadow32, BlendCopy,
                      BlendCopy);
  fillCells(FWork, {L + 1, T + 1, L + E + 1, B - 1}, sheet);
  overlayCentred(FWork, look.GetEyeImage(ld->Visible(), shown ? gsNone : gsDisabled), L + 1, T, B);
  fillCells(FWork, {L + E + 2, T, L + E + 3, B}, clWindowFrame32);
  // 2. The link cell and its separator.
  FWork.DrawRectangle({L + E + 3, T, L + 2 * E + 6, B}, 1, clBtnHighlight32, clBtnShadow32,
                      BlendCopy, BlendCopy);
  fillCells(FWork, {L + E + 4, T + 1, L + 2 * E + 5, B - 1}, sheet);
  const TMemoryGraphic* link = nullptr;
  // The active layer shows its own image in the link cell; the others show whether they are
  // linked.
  if (l == FPaper->ActiveLayer()) {
    link = &look.ActiveImage();
  } else {
    link = &look.GetLinkImage(linkedRow(l));
  }
  overlayCentred(FWork, *link, L + E + 4, T, B);
  fillCells(FWork, {L + 2 * E + 6, T, L + 2 * E + 7, B}, clWindowFrame32);
  // 3. and 4. The indentation and the clipping mark.
  const TRowLayout lay = layoutOf(AIndex, ARect);
  if (lay.clip >= 0) {
    const TMemoryGraphic& clip = look.ClippingImage();
    FWork.BlendImage(lay.clip, T + (H - clip.Height()) / 2, clip.Width(), clip.Height(), clip, 0, 0,
                     BlendMultiply, BlendKeep);
  }
  // 5. The preview square; a rectangle too small for a thumbnail ends the row.
  const TRect& p = lay.preview;
  if (p.x1 <= p.x0 || p.y1 <= p.y0) return;
  const bool selected = State.Contains(lviSelect), dragged = State.Contains(lviDragTarget);
  // Tells which thumbnail is being edited. On a selected row the highlighted frame goes round the
  // mask in this mode and round the preview otherwise, while the other one stays grey.
  const bool maskMode = ld->HasLayerMask() && FPaper->EditMode() == emLayerMask;
  if (ld->LayerType() == ltSetEnd) {
    DrawLayersetIcon(FWork, p, AIndex, State);
  } else if (ld->isTextLayer()) {
    DrawTextIcon(FWork, p, AIndex, State);
  } else {
    if (FBorder) {
      TColor32 c = clGrayText32;
      if (selected && !maskMode) {
        c = clHighlightText32;
      } else if (dragged && !selected) {
        c = clWindowText32;
      }
      frameAround(FWork, p, c);
    }
    DrawPreviewIcon(FWork, p, AIndex, State);
  }
  // 6. The layer mask: its link, then its thumbnail.
  if (ld->HasLayerMask()) {
    overlayCentred(FWork, look.GetLinkImage(ld->LinkMask()), lay.maskLink, T, B);
    if (FBorder) {
      TColor32 c = clGrayText32;
      if (selected && maskMode) {
        c = clHighlightText32;
      } else if (!selected && dragged) {
        c = clWindowText32;
      }
      frameAround(FWork, lay.mask, c);
    }
    DrawMaskPreviewIcon(FWork, lay.mask, AIndex, State);
  }
  // 7. The screen tone.
  if (ld->EffectTone()) {
    // The tone frame does not follow the selection, only the drag.
    if (FBorder) frameAround(FWork, lay.tone, dragged ? clWindowText32 : clGrayText32);
    DrawTonePreviewIcon(FWork, lay.tone, AIndex, State);
  }
  // 8. The texts.
  DrawItemText({lay.text, T, ARect.x1, B}, AIndex, State);
}

TLayerListView::TRowLayout TLayerListView::layoutOf(Integer ARow, const TRect& ARect) const {
  // A clip of -1 means no clipping mark, and the empty preview rectangle makes DrawItemList stop
  // after the two cells.
  TRowLayout lay{-1, {}, 0, {}, {}, ARect.x0};
  const CLayerData* ld = GetItemRef(ARow);
  if (ld == nullptr) return lay;
  const Integer T = ARect.y0, H = ARect.y1 - ARect.y0, E = kEyeWidth;
  // In the middle list type, a row at nesting 1 outside any group starts at 32 + 17 = 49. Being
  // clipped puts the mark at 51 and the preview square at 61.
  Integer x = ARect.x0 + 2 * E + 6 + 9 * ld->getGroupLevel() + NestLevel(ARow) * indent();
  if (ld->isClipped()) {
    x += 2;
    lay.clip = x;
    x += kClipWidth + 1;
  }
  lay.preview = centredIn(x, T, H, GetPreviewSize(ARow));
  // The thumbnails and texts follow the preview square.
  x += H;
  if (ld->HasLayerMask()) {
    lay.maskLink = x;
    x += E;
    lay.mask = centredIn(x, T, H, GetMaskPreviewSize(ARow));
    // Unlike the preview, the mask takes only the room up to its right edge. With a row height of
    // 40 and x at 114, a mask 24 wide lies from 122 to 146, and the next item starts at 146.
    x = lay.mask.x1;
  }
  if (ld->EffectTone()) {
    // The tone shares the mask's thumbnail size; for a layer without a mask that is the full
    // square.
    lay.tone = centredIn(x, T, H, GetMaskPreviewSize(ARow));
    x = lay.tone.x1;
  }
  lay.text = x;
  return lay;
}

Integer TLayerListView::textColumnsEnd(Integer ARow, Integer ALeft) const {
  const CLayerData* ld = GetItemRef(ARow);
  if (ld == nullptr || FType != lvText) return ALeft;
  // Adds up the same steps DrawItemText takes in its first part, and the two must change together,
  // or the name rectangle drifts from the painted name. At nesting 1, with no group, clip or icon,
  // the sum is 30 + 3 + 12 = 45.
  Integer x =
      ALeft + 2 * (kEyeWidth + 2) + 8 * ld->getGroupLevel() + 3 + NestLevel(ARow) * indent();
  if (ld->isClipped()) x += 2 + kClipWidth;
  if (ld->LayerType() == ltSetEnd || ld->isTextLayer()) x += 2 + 11;
  return x;
}

Integer TLayerListView::marksLeft(Integer ARow, Integer ARight) const {
  const CLayerData* ld = GetItemRef(ARow);
  Integer r = ARight - 3;
  if (ld == nullptr) return r;
  const Integer l = LayerOfRow(ARow);
  // The lock, inherited lock and alpha lock share one place, so together they take 16 pixels at
  // most. A locked layer with the extend mark and ARight = 200 leaves 197 - 32 = 165.
  if (ld->Locked() || parentLocked(ARow) || ld->MaskProtected()) r -= kMarkSize;
  if (FPaper->LayerHasExtendsize(l)) r -= kMarkSize;
  return r;
}

TRect TLayerListView::GetItemNameRect(Integer AIndex) {
  if (!IsValidIndex(AIndex)) return {};
  const TRect row = GetItemRect(AIndex);
  // The right and bottom pixel of the row are left out of the cell that the layout is computed
  // for.
  const TRect cell{row.x0, row.y0, row.x1 - 1, row.y1 - 1};
  Integer x = FType == lvText ? textColumnsEnd(AIndex, cell.x0) : layoutOf(AIndex, cell).text;
  // The same gap of 3 that DrawItemText puts before the name.
  x += 3;
  const Integer r = marksLeft(AIndex, cell.x1);
  // The larger types keep the lowest 14 pixels for opacity and blend mode, so the name ends above
  // them.
  const Integer b = FType == lvListS || FType == lvText ? cell.y1 : cell.y1 - 14;
  // In a list too narrow for its columns no name rectangle is left, and the empty one says so.
  if (r <= x) return {};
  return {x, cell.y0, r, b};
}

void TLayerListView::DrawItemText(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld == nullptr) return;
  TAppearanceManager& look = rowAppearance();
  TkXGlyphManager& glyphs = GetGlyphManager();
  const Integer l = LayerOfRow(AIndex);
  const Integer T = ARect.y0, B = ARect.y1, R = ARect.x1, E = kEyeWidth;
  const bool selected = State.Contains(lviSelect);
  const TColor32 C = selected ? clHighlightText32 : clWindowText32;
  const TGlyphState markState = selected ? gsNone : gsDisabled;
  Integer x = ARect.x0;
  // 1. The text type's own compact columns.
  if (FType == lvText) {
    const TColor32 sheet = sheetOf(AIndex, *ld);
    fillCells(FWork, {x, T, x + E + 2, B}, sheet);
    overlayCentred(FWork,
                   look.GetEyeImage(ld->Visible(), parentShown(AIndex) ? gsNone : gsDisabled),
                   x + 1, T, B);
    x += E + 2;
    fillCells(FWork, {x, T, x + E + 2, B}, sheet);
    const Integer active = FPaper->ActiveLayer();
    const TMemoryGraphic& link =
        l == active ? look.ActiveImage() : look.GetLinkImage(FPaper->isLinked(active, l));
    overlayCentred(FWork, link, x + 1, T, B);
    // A group level is 8 pixels wide in this type, against 9 in layoutOf; textColumnsEnd uses the
    // same 8.
    x += E + 2 + 8 * ld->getGroupLevel() + 3 + NestLevel(AIndex) * indent();
    if (ld->isClipped()) {
      x += 2;
      const TMemoryGraphic& clip = look.ClippingImage();
      FWork.BlendImage(x, T + (B - T - clip.Height()) / 2, clip.Width(), clip.Height(), clip, 0, 0,
                       BlendMultiply, BlendKeep);
      x += kClipWidth;
    }
    if (ld->LayerType() == ltSetEnd) {
      x += 2;
      overlayCentred(FWork, layersetIcon(lvText, ld->IsExpand()), x, T, B);
      x += 11;
    } else if (ld->isTextLayer()) {
      x += 2;
      overlayCentred(FWork, textLayerIcon(lvText), x, T, B);
      x += 11;
    }
  }
  // 2. The marks from the right.
  x += 3;
  Integer r = R - 3;
  const auto mark = [&](TkXGlyphType glyph, TGlyphState state) {
    // r moves before the drawing, so after the last mark it is the left edge of them all and
    // limits the name and the blend mode below.
    r -= kMarkSize;
    FWork.BlendImage(r, T + (B - T - kMarkSize) / 2, kMarkSize, kMarkSize,
                     glyphs.GetGlyphs(glyph, state), kGlyphInset, kGlyphInset, BlendByte,
                     BlendKeep);
  };
  // The layer's own lock comes before an inherited one, which is drawn dimmed, and both hide the
  // alpha lock. marksLeft counts on there being one mark here.
  if (ld->Locked()) {
    mark(zgLayerLock, gsNone);
  } else if (parentLocked(AIndex)) {
    mark(zgLayerLock, gsDisabled);
  } else if (ld->MaskProtected()) {
    mark(zgProtectAlpha, markState);
  }
  if (FPaper->LayerHasExtendsize(l)) mark(zgExtend, markState);
  // 3. and 4. The name, and in the larger types the opacity and blend mode below it.
  const QString name = GetItemName(AIndex);
  if (FType == lvListS || FType == lvText) {
    TRect n{x, T, r, B};
    FWork.DrawText(name, n, font(), C, kLineFormat);
    return;
  }
  TRect n{x, T, r, B - 14};
  FWork.DrawText(name, n, font(), C, kLineFormat);
  // The opacity column is as wide as the widest opacity text measured the way it is drawn.
  Integer w = FPaintPercentWidth;
  // Outside a paint the stored width may be missing or stale, so it is measured again.
  if (!FPainting) {
    TRect widest{0, 0, 1000, 100};
    FWork.DrawText(QStringLiteral("199%"), widest, font(), C, kLineFormat | platform::kDtCalcRect);
    w = widest.x1 - widest.x0;
  }
  // Aligned right in a column of fixed width, so that the percent signs of all rows stand below
  // one another and the blend modes start at the same distance.
  TRect o{x, B - 14, x + w, B};
  FWork.DrawText(layerOpacityText(ld->Opacity()), o, font(), C, kLineFormat | platform::kDtRight);
  std::string mode;
  getLayerModeName(ld->mode(), mode);
  TRect m{x + w + 4, B - 14, r, B};
  FWork.DrawText(QString::fromStdString(mode), m, font(), C, kLineFormat);
}

// --- thumbnails

void TLayerListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                     TListViewItemStatus) {
  const CLayerData* ld = GetItemRef(AIndex);
  // Transparency is kept here, while masks and tones below are copied opaque.
  if (ld != nullptr) copyPicture(AImage, ARect, ld->Preview(), false, FThumb);
}

void TLayerListView::DrawLayersetIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                      TListViewItemStatus) {
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld == nullptr) return;
  const TMemoryGraphic& icon = layersetIcon(FType, ld->IsExpand());
  overlay(AImage, icon, ARect.x0 + (widthOf(ARect) - icon.Width()) / 2,
          ARect.y0 + (heightOf(ARect) - icon.Height()) / 2);
}

void TLayerListView::DrawTextIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer,
                                  TListViewItemStatus) {
  const TMemoryGraphic& icon = textLayerIcon(FType);
  overlay(AImage, icon, ARect.x0 + (widthOf(ARect) - icon.Width()) / 2,
          ARect.y0 + (heightOf(ARect) - icon.Height()) / 2);
}

void TLayerListView::DrawMaskPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                         TListViewItemStatus) {
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld == nullptr || !ld->HasLayerMask()) return;
  copyPicture(AImage, ARect, ld->MaskPreview(), true, FThumb);
  if (!ld->EnabledLayerMask()) {
    const Single l = Single(ARect.x0), t = Single(ARect.y0);
    // The right and bottom edges are exclusive, so one is taken off to end the red cross of a
    // disabled mask on its last pixels.
    const Single r = Single(ARect.x1 - 1), b = Single(ARect.y1 - 1);
    AImage.DrawLine({l, t}, {r, b}, clRed32, BlendByte, BlendKeep);
    AImage.DrawLine({l, b}, {r, t}, clRed32, BlendByte, BlendKeep);
  }
}

void TLayerListView::DrawTonePreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                         TListViewItemStatus) {
  const CLayerData* ld = GetItemRef(AIndex);
  if (ld != nullptr && ld->EffectTone())
    copyPicture(AImage, ARect, ld->TonePreview(), true, FThumb);
}

// --- drag feedback

void TLayerListView::DrawDropTarget(Integer AIndex) {
  const Integer count = GetItemCount();
  if (count <= 0) return;
  // Indexes past either end mark the nearest row.
  AIndex = std::clamp(AIndex, 0, count - 1);
  TRect r = GetItemRect(AIndex);
  // The frame leaves out the eye and link cells and starts at the row's own nesting, so it
  // surrounds the part that belongs to the target.
  r.x0 += NestLevel(AIndex) * indent() + kLeftColumn;
  FImage.DrawRectangle(r, 2, clHighlight32, BlendCopy, BlendCopy);
}

void TLayerListView::DrawDragPos(Integer AIndex) {
  Integer N = 0;
  if (AIndex < 0) {
    AIndex = 0;
  } else {
    // The index may equal the row count: the gap after the last row is a valid place too.
    AIndex = std::min(AIndex, GetItemCount());
    N = NestLevel(AIndex);
  }
  // Taken after the nesting was read, so the bar shows the depth of the row under the pointer
  // although it lies at the neighbouring gap.
  if (FIsCursorUpper) ++AIndex;
  // Where the moved layers would stay where they are, nothing is marked.
  const Integer dragged = LayerOfRow(FLastIndex), at = gapLayer(AIndex);
  // The gaps on both sides of the dragged layer leave it in place: for layer 4 these are gaps 4
  // and 5.
  if (at == dragged || at == dragged + 1) return;
  const TRect rc = GetItemRect(AIndex);
  const Integer l = rc.x0, w = rc.x1 - rc.x0;
  // In a bottom-up list the preceding row lies below, so the gap is at the lower edge of the
  // rectangle.
  const Integer y = FDirection == lvdBottomUp ? rc.y1 : rc.y0;
  const TColor32 c = clWindowFrame32;
  const auto bar = [&](Integer bx, Integer by, Integer bw, Integer bh, TColor32 col) {
    FImage.FillRectangle({bx, by, bx + bw, by + bh}, col, BlendCopy, BlendCopy);
  };
  // The pieces are 7, 5 and 3 pixels high around the line y - 1, which gives the bar flared ends.
  bar(l, y - 4, 1, 7, c);
  bar(l + 1, y - 3, 1, 5, c);
  bar(l + w - 2, y - 3, 1, 5, c);
  bar(l + w - 1, y - 4, 1, 7, c);
  bar(l + 2, y - 2, w - 4, 3, c);
  // Drawn last, over the plain bar; its left end shows the nesting level at which the layers would
  // be inserted.
  bar(l + N * indent() + kLeftColumn, y - 2, w, 3, clHighlight32);
}

}  // namespace vg
