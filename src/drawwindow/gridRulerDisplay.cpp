/*
 * Draws the grid into the composition image and the active ruler into an image of its own.
 * drawGrid finds the paper area behind a view box, picks the multiples of the thinned cell size
 * inside it and maps those lines back to the view; an unturned view takes the row-by-row path for
 * straight lines, a turned one the anti-aliased path for slanted lines. For the ruler,
 * makeRulerImage brings the view positions its type needs up to date and then draws, and
 * mixRulerImage blends the finished image. makeRulerImage must run again after the ruler or the
 * view changes, while mixRulerImage can repeat on the same image.
 */
#include "drawwindow/gridRulerDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"
#include "document/paper.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "view/viewGeometry.h"

namespace vg {

namespace {

// The sign tells on which side of the line through o and q the point p lies, and 0 means the three
// are in line. The coordinates are widened before the subtraction because ends far outside the
// view would overflow 32 bits in the products.
std::int64_t gridCross(TPoint o, TPoint p, TPoint q) {
  return (std::int64_t(q.x) - o.x) * (std::int64_t(p.y) - o.y) -
         (std::int64_t(q.y) - o.y) * (std::int64_t(p.x) - o.x);
}

// A zero belongs to neither side, so a segment that merely touches the other is not ruled out.
bool sameStrictSide(std::int64_t a, std::int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// The first multiple of step at or above v (v >= 0 here, paper rectangles being clipped).
Integer firstGridLine(Integer v, Integer step) {
  // With step 16, v = 17 gives q = 1, and as 16 lies below 17 the answer is 32; v = 32 is a
  // multiple already and stays 32.
  const Integer q = v / step;
  return q * step >= v ? q * step : (q + 1) * step;
}

// A step past any paper side draws at most the first line.
Integer gridStep(Integer size, Single zoom) {
  // One more than the skipped count: a 16 pixel cell at zoom 0.1 skips 2 lines, so the step is 48
  // paper pixels. The product is formed in 64 bits, and the cap keeps the callers' x += sx within
  // Integer.
  const std::int64_t s = std::int64_t(size) * (std::int64_t(gridSkipCount(size, zoom)) + 1);
  return static_cast<Integer>(std::min<std::int64_t>(s, std::int64_t(1) << 30));
}

// A vertical or horizontal line reduced to its place and its span (both ends in), clipped to
// the image as drawAALine clips it; false when nothing of it is inside.
struct SAxisSpan {
  Integer at, lo, hi;
};

bool clipAxisSpan(Integer at, Integer e0, Integer e1, Integer atSize, Integer spanSize,
                  SAxisSpan& out) {
  // A line off the image across its own direction is dropped whole; one that only sticks out along
  // its direction is cut to the image's first and last pixel.
  if (at < 0 || at > atSize - 1) return false;
  const Integer lo = std::min(e0, e1), hi = std::max(e0, e1);
  if (lo >= spanSize || hi < 0) return false;
  out = {at, std::max(lo, 0), std::min(hi, spanSize - 1)};
  return true;
}

void drawGridAngle0(TMTC& img, const TViewGeometry& g, const TRect& v, const TRect& p, Integer sx,
                    Integer sy, Cardinal col) {
  std::vector<TPoint> columns, rows;
  // The upper bound is the last multiple of sx not past p.x1. The box is already clipped to the
  // paper, so both bounds are 0 or more and the integer division rounds down.
  for (Integer x = firstGridLine(p.x0, sx); x <= (p.x1 / sx) * sx; x += sx) {
    TPoint a = g.PaperPos2ViewPos(TPoint{x, p.y0}, 0);
    TPoint b = g.PaperPos2ViewPos(TPoint{x, p.y1}, 0);
    if (a.x < v.x0 || a.x > v.x1) continue;
    // The clamps below take a for the upper end, so the ends are put in order first.
    if (a.y > b.y) std::swap(a, b);
    if (a.y < v.y0) a.y = v.y0;
    // The far side of v is exclusive while a line's end pixel is drawn, hence the 1 taken off.
    if (b.y >= v.y1) b.y = v.y1 - 1;
    columns.push_back(a);
    columns.push_back(b);
  }
  for (Integer y = firstGridLine(p.y0, sy); y <= (p.y1 / sy) * sy; y += sy) {
    TPoint a = g.PaperPos2ViewPos(TPoint{p.x0, y}, 0);
    TPoint b = g.PaperPos2ViewPos(TPoint{p.x1, y}, 0);
    if (a.y < v.y0 || a.y > v.y1) continue;
    if (a.x > b.x) std::swap(a, b);
    if (a.x < v.x0) a.x = v.x0;
    if (b.x >= v.x1) b.x = v.x1 - 1;
    rows.push_back(a);
    rows.push_back(b);
  }
  const Integer nc = static_cast<Integer>(columns.size() / 2);
  const Integer nr = static_cast<Integer>(rows.size() / 2);
  const Integer alpha = static_cast<Integer>(col >> 24);
  // A false answer comes before any pixel is touched, so the fallback below never blends a line a
  // second time. It is reached when rounding or the view mapping leaves the two ends of some line
  // on different columns or rows.
  if (drawStraightGridLines(img, columns.data(), nc, rows.data(), nr, col, alpha)) return;
  for (Integer i = 0; i < nc; ++i)
    img.drawAALine(columns[2 * i].x, columns[2 * i].y, columns[2 * i + 1].x, columns[2 * i + 1].y,
                   col, alpha, putPixelStdSSE);
  for (Integer i = 0; i < nr; ++i)
    img.drawAALine(rows[2 * i].x, rows[2 * i].y, rows[2 * i + 1].x, rows[2 * i + 1].y, col, alpha,
                   putPixelStdSSE);
}

// Keeps the line from a to b when it has a part in v.
void addGridLineRotated(std::vector<TPoint>& ends, const TRect& v, TPoint a, TPoint b) {
  // isDrawableGridLine looks only at the four edges, so a line lying wholly within v crosses none
  // of them and would be lost without this test.
  const bool inside = v.x0 <= std::min(a.x, b.x) && std::max(a.x, b.x) < v.x1 &&
                      v.y0 <= std::min(a.y, b.y) && std::max(a.y, b.y) < v.y1;
  if (inside || isDrawableGridLine(v, a, b)) {
    ends.push_back(a);
    ends.push_back(b);
  }
}

// The lines drawn in their order (columns, then rows) a band of view rows at a time.
void drawGridRotation(TMTC& img, const TViewGeometry& g, const TRect& v, const TRect& p, Integer sx,
                      Integer sy, Cardinal col) {
  // The box p only chooses which lines are considered. Each runs across the full paper, so its
  // ends, and with them its slope, are the same whichever view box is repainted; v limits what is
  // drawn.
  const sSize ps = g.FPaperSize;
  std::vector<TPoint> ends;
  for (Integer x = firstGridLine(p.x0, sx); x <= (p.x1 / sx) * sx; x += sx)
    addGridLineRotated(ends, v, g.PaperPos2ViewPos(TPoint{x, 0}, 0),
                       g.PaperPos2ViewPos(TPoint{x, ps.y}, 0));
  for (Integer y = firstGridLine(p.y0, sy); y <= (p.y1 / sy) * sy; y += sy)
    addGridLineRotated(ends, v, g.PaperPos2ViewPos(TPoint{0, y}, 0),
                       g.PaperPos2ViewPos(TPoint{ps.x, y}, 0));
  img.drawAALines(ends.data(), static_cast<Integer>(ends.size() / 2), col,
                  static_cast<Integer>(col >> 24), putPixelStdSSE, v);
}

TPointF toView(const TViewGeometry& g, TPointF p) { return g.PaperPos2ViewPos(p, 0); }
TPointF toPaper(const TViewGeometry& g, TPointF p) { return g.ViewPos2PaperPos(p, 0); }

// Only the positions are copied; whatever else the view handles hold is left as it was.
void lineToView(const TViewGeometry& g, SPersLineData& view, const SPersLineData& src) {
  view.movePoint.pos = toView(g, src.movePoint.pos);
  view.rotPoint1.pos = toView(g, src.rotPoint1.pos);
  view.rotPoint2.pos = toView(g, src.rotPoint2.pos);
}

}  // namespace

bool drawStraightGridLines(TMTC& AImage, const TPoint* AColumns, Integer AColumnCount,
                           const TPoint* ARows, Integer ARowCount, Cardinal AColor, Integer alpha) {
  const Integer W = AImage.Width(), H = AImage.Height();
  std::vector<SAxisSpan> columns, rows;
  columns.reserve(std::size_t(std::max(AColumnCount, 0)));
  rows.reserve(std::size_t(std::max(ARowCount, 0)));
  // Both lists are checked to the end before the first put, which is what lets the function answer
  // false with the image unchanged.
  for (Integer i = 0; i < AColumnCount; ++i) {
    const TPoint a = AColumns[2 * i], b = AColumns[2 * i + 1];
    if (a.x != b.x) return false;
    SAxisSpan s;
    if (clipAxisSpan(a.x, a.y, b.y, W, H, s)) columns.push_back(s);
  }
  for (Integer i = 0; i < ARowCount; ++i) {
    const TPoint a = ARows[2 * i], b = ARows[2 * i + 1];
    if (a.y != b.y) return false;
    SAxisSpan s;
    if (clipAxisSpan(a.y, a.x, b.x, H, W, s)) rows.push_back(s);
  }
  const Cardinal w = Cardinal(alpha) & 0xFFu;
  // Nothing visible to draw still counts as success, otherwise the caller would go through the
  // same lines again one by one.
  if (w == 0 || (columns.empty() && rows.empty())) return true;
  // A pixel's puts keep their order: a row is reached only while that row is drawn, the
  // columns first and then the rows on it, each in its order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SAxisSpan& l, const SAxisSpan& r) { return l.at < r.at; });
  // Starts as an empty range, which the lines widen to the image rows they really touch.
  Integer y0 = H, y1 = -1;
  for (const SAxisSpan& c : columns) {
    y0 = std::min(y0, c.lo);
    y1 = std::max(y1, c.hi);
  }
  if (!rows.empty()) {
    y0 = std::min(y0, rows.front().at);
    y1 = std::max(y1, rows.back().at);
  }
  // r passes through the sorted rows once. y starts no later than the first row and moves by one,
  // so no row is stepped over, and several lines on the same row are all drawn by the inner loop.
  std::size_t r = 0;
  for (Integer y = y0; y <= y1; ++y) {
    const psBGRA line = AImage.seekPixel(0, y);
    for (const SAxisSpan& c : columns)
      if (c.lo <= y && y <= c.hi) vtcrows::stdPixel(line + c.at, AColor, w);
    for (; r < rows.size() && rows[r].at == y; ++r)
      vtcrows::stdRowConst(line + rows[r].lo, AColor, rows[r].hi - rows[r].lo + 1, w);
  }
  return true;
}

bool isCrossLineSegment(TPoint a1, TPoint a2, TPoint b1, TPoint b2) {
  // d1 and d2 place the ends of a against the line through b, d3 and d4 the ends of b against the
  // line through a; both pairs must be split. For (0,0)-(10,10) and (0,10)-(10,0) they are -100,
  // 100 and 100, -100, so the segments cross.
  const std::int64_t d1 = gridCross(b1, a1, b2), d2 = gridCross(b1, a2, b2);
  if (sameStrictSide(d1, d2)) return false;
  const std::int64_t d3 = gridCross(a1, b1, a2), d4 = gridCross(a1, b2, a2);
  return !sameStrictSide(d3, d4);
}

bool isDrawableGridLine(const TRect& r, TPoint AP0, TPoint AP1) {
  const TPoint lt{r.x0, r.y0}, rt{r.x1, r.y0}, rb{r.x1, r.y1}, lb{r.x0, r.y1};
  return isCrossLineSegment(AP0, AP1, lt, rt) || isCrossLineSegment(AP0, AP1, rt, rb) ||
         isCrossLineSegment(AP0, AP1, rb, lb) || isCrossLineSegment(AP0, AP1, lb, lt);
}

Integer gridSkipCount(Integer AGridSize, Single AZoom) {
  // Finds the smallest n for which (n + 1) * d is at least 4. A 16 pixel cell at zoom 0.1 gives d
  // = 1.6 and 4 / 1.6 - 1 = 1.5, rounded up to 2, so the drawn lines are 4.8 view pixels apart.
  const Single d = static_cast<Single>(AGridSize) * AZoom;
  // Written as a negation so that a NaN also ends here, as well as a zero or negative size that
  // the division below could not use.
  if (!(d > 0)) return 0;
  const Single n = std::ceil(4.0f / d - 1.0f);
  if (!(n >= 1.0f)) return 0;
  // A step this coarse already spans any paper.
  return n > 1.0e6f ? 1000000 : static_cast<Integer>(n);
}

SGridSkip drawGrid(TMTC& AImage, const TViewGeometry& g, const sBox& AViewBox, sSize AGridSize,
                   Cardinal AColor) {
  SGridSkip skip;
  if (AGridSize.x < 1 || AGridSize.y < 1) return skip;
  const sSize ps = g.FPaperSize;
  sBox pb = g.ViewBox2PaperBox(AViewBox, 0);
  TRect p{pb.x + 5, pb.y + 5, pb.x + pb.w - 5, pb.y + pb.h - 5};
  // The clamp to 0 gives firstGridLine the non-negative start it relies on.
  p = {std::max(p.x0, 0), std::max(p.y0, 0), std::min(p.x1, ps.x), std::min(p.y1, ps.y)};
  if (p.x1 <= p.x0 || p.y1 <= p.y0) return skip;
  TRect v{std::max(AViewBox.x, 0), std::max(AViewBox.y, 0),
          std::min(AViewBox.x + AViewBox.w, AImage.Width()),
          std::min(AViewBox.y + AViewBox.h, AImage.Height())};
  if (v.x1 <= v.x0 || v.y1 <= v.y0) return skip;
  const Single z = g.GetZoomLevel();
  skip.x = gridSkipCount(AGridSize.x, z);
  skip.y = gridSkipCount(AGridSize.y, z);
  const Integer sx = gridStep(AGridSize.x, z), sy = gridStep(AGridSize.y, z);
  // Any angle other than exactly 0 takes the slanted path, since the straight one needs columns
  // and rows that keep to one coordinate.
  if (g.FViewRad == 0)
    drawGridAngle0(AImage, g, v, p, sx, sy, AColor);
  else
    drawGridRotation(AImage, g, v, p, sx, sy, AColor);
  return skip;
}

bool isShowRuler(const TPaper* APaper) {
  const TRulerData* r = APaper != nullptr ? APaper->getActiveRulerData() : nullptr;
  return r != nullptr && r->visible();
}

bool canUseRuler(const TPaper* APaper) {
  // isShowRuler goes first because it is what rejects a null APaper before the count is asked for.
  return isShowRuler(APaper) && APaper->getRulerCount() > 0;
}

void setPersViewPos(TPerspectiveData& R, const TViewGeometry& g, bool AEditing) {
  const SPersLineData& eye = AEditing ? R.tmpEyeLevel() : R.eyeLevel();
  const TArrayVanishingPoint& vps = AEditing ? R.tmpVanishings() : R.vanishingPoints();
  const SPersGridData& gp = AEditing ? R.tmpGridPoint() : R.gridPoint();
  lineToView(g, R.viewEyeLevel(), eye);
  TArrayVanishingPoint& view = R.viewVanishings();
  // The view list only grows, and its size follows the stored points even while editing. The loop
  // also stops at the end of the list being read, as the temporary one may have a different
  // length.
  if (view.size() < R.vanishingPoints().size()) view.resize(R.vanishingPoints().size());
  for (std::size_t i = 0; i < R.vanishingPoints().size() && i < vps.size(); ++i) {
    view[i].vanishingPoint.pos = toView(g, vps[i].vanishingPoint.pos);
    lineToView(g, view[i].persLine1, vps[i].persLine1);
    lineToView(g, view[i].persLine2, vps[i].persLine2);
  }
  SPersGridData& vg = R.viewGridPoint();
  for (auto m :
       {&SPersGridData::floorPoint1, &SPersGridData::floorPoint2, &SPersGridData::floorPoint3,
        &SPersGridData::floorPoint4, &SPersGridData::heightPoint1, &SPersGridData::heightPoint2,
        &SPersGridData::widthPoint, &SPersGridData::horizonLevel, &SPersGridData::groundLevel})
    (vg.*m).pos = toView(g, (gp.*m).pos);
}

void setPersRelativePos(TPerspectiveData& R, const TViewGeometry& g) {
  // The results go into the stored data, not the temporary copy. Only the rotation points and the
  // two level handles are written back; the move points, the vanishing points and the other grid
  // handles keep their paper positions.
  R.eyeLevel().rotPoint1.pos = toPaper(g, R.viewEyeLevel().rotPoint1.pos);
  R.eyeLevel().rotPoint2.pos = toPaper(g, R.viewEyeLevel().rotPoint2.pos);
  TArrayVanishingPoint& vps = R.vanishingPoints();
  const TArrayVanishingPoint& view = R.viewVanishings();
  for (std::size_t i = 0; i < vps.size() && i < view.size(); ++i) {
    for (auto line : {&SVanishingPoint::persLine1, &SVanishingPoint::persLine2}) {
      (vps[i].*line).rotPoint1.pos = toPaper(g, (view[i].*line).rotPoint1.pos);
      (vps[i].*line).rotPoint2.pos = toPaper(g, (view[i].*line).rotPoint2.pos);
    }
  }
  R.gridPoint().horizonLevel.pos = toPaper(g, R.viewGridPoint().horizonLevel.pos);
  R.gridPoint().groundLevel.pos = toPaper(g, R.viewGridPoint().groundLevel.pos);
}

void setCircleRulerViewPos(TCircleRulerData& R, const TViewGeometry& g, bool AEditing) {
  // Editing and stored data share one view copy, so it holds whichever was converted last and must
  // be refreshed when AEditing changes.
  const SCircleRulerData& d = AEditing ? R.tmpData() : R.data();
  SCircleRulerData& v = R.viewData();
  for (auto m :
       {&SCircleRulerData::ctrlCenter, &SCircleRulerData::ctrlTop, &SCircleRulerData::ctrlBottom,
        &SCircleRulerData::ctrlRight, &SCircleRulerData::ctrlLeft})
    (v.*m).pos = toView(g, (d.*m).pos);
}

bool makeRulerImage(TMTC& AImage, TPaper& APaper, const TViewGeometry& g, bool AEditing,
                    bool AEventPlaying, bool AShowControls) {
  TRulerData* r = APaper.getActiveRulerData();
  if (!canUseRuler(&APaper) || r == nullptr || AImage.Width() <= 0) return false;
  // The alpha is 0 everywhere, so pixels the ruler leaves alone add nothing when the image is
  // blended, and nothing of the previous drawing remains.
  AImage.fillAll(0x00FFFFFFu);
  const Single rad = g.FViewRad;
  // An FViewScale of 36000 becomes 1.0 and 18000 becomes 0.5.
  const Single scale = static_cast<Single>(g.FViewScale) / 36000.0f;
  const bool flip = g.FViewFlipHorizontal;
  switch (r->rulerType()) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree: {
      auto& p = static_cast<TPerspectiveData&>(*r);
      // The order matters: the view data is set up, then filled from the paper positions, and only
      // then are the angles worked out and the ruler drawn from it.
      p.initViewData(AEditing);
      setPersViewPos(p, g, AEditing);
      p.setPaperToViewAngle(AEditing);
      // During replay the relative handles are recalculated in the view and carried back to the
      // paper, so the stored ruler changes as a side effect of drawing.
      if (AEventPlaying) {
        p.calcRelativeControlPoint();
        setPersRelativePos(p, g);
      }
      p.drawPers(AImage, rad, scale, flip, AShowControls);
      break;
    }
    case typeRulerParallel:
      static_cast<TParallelData&>(*r).drawRuler(AImage, rad, scale, flip, AEditing);
      break;
    case typeRulerRadiation: {
      auto& d = static_cast<TRadiantData&>(*r);
      // The centre is converted afresh and handed over directly, so this ruler has no view copy to
      // keep in step here.
      const TPointF c = toView(g, AEditing ? d.tmpData().pos : d.data().pos);
      d.drawRuler(AImage, c, rad, scale, flip, AEditing);
      break;
    }
    case typeRulerCircle: {
      auto& c = static_cast<TCircleRulerData&>(*r);
      setCircleRulerViewPos(c, g, AEditing);
      c.drawRuler(AImage, rad, scale, flip, AEditing, AShowControls);
      break;
    }
    // A type without a case leaves the cleared image and still answers true.
    default:
      break;
  }
  return true;
}

bool mixRulerImage(TMTC& AImage, const TMTC& ARulerImage, const TPaper& APaper, bool AEditing,
                   const sBox& ABox) {
  const TRulerData* r = APaper.getActiveRulerData();
  if (!canUseRuler(&APaper) || r == nullptr) return false;
  blendRulerImage(AImage, ARulerImage, AEditing ? r->tmpDens() : r->dens(), ABox);
  return true;
}

void blendRulerImageRef(TMTC& AImage, const TMTC& ARulerImage, Cardinal AOpacity,
                        const sBox& ABox) {
  ARulerImage.bltPartEx2(&AImage, ABox.x, ABox.y, ABox.w, ABox.h, ABox.x, ABox.y, AOpacity,
                         blendPixelBySourceAlpha);
}

// The packed rows of the normal put at the source's alpha times the opacity (the AVX2 form
// where the processor has it); a ruler image is mostly transparent, and those rows pass over
// a step of empty pixels without touching the destination.
void blendRulerImage(TMTC& AImage, const TMTC& ARulerImage, Cardinal AOpacity, const sBox& ABox) {
  // Source and destination use the same coordinates, so the box is cut to what both images cover.
  // Only the low byte of the opacity counts, so it must lie in 0..255.
  const Integer x0 = std::max(ABox.x, 0), y0 = std::max(ABox.y, 0);
  const Integer x1 = std::min({ABox.x + ABox.w, AImage.Width(), ARulerImage.Width()});
  const Integer y1 = std::min({ABox.y + ABox.h, AImage.Height(), ARulerImage.Height()});
  if (x1 <= x0 || y1 <= y0) return;
  // Row by row through the row table: an image's rows need not be evenly spaced.
  for (Integer y = y0; y < y1; ++y)
    vtcrows::stdRowSrcAlpha(AImage.seekPixel(x0, y), ARulerImage.seekPixel(x0, y), x1 - x0,
                            AOpacity & 0xFFu);
}

}  // namespace vg
