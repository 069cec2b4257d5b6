// TViewGeometry: how a drawing window looks at its document. A zoom (36000 = 100 %), a rotation,
// a left-right mirror and the paper point at the viewport centre, kept in fixed point so that
// the blitters walk the paper with integer steps.
//
// Units: the document keeps its composite at five mip levels (level i halved i times, rounded
// up). The view shows the level GetImageIndex() picks for the zoom; FViewCenter is a point of
// that level in 1/32768 pixel (Q15), and FShiftSin, FShiftCos are the Q15 paper step of one view
// pixel along the view's axes at that level. Positions handed in and out are pixels of a level
// the caller names (0 = full-size paper pixels).
//
// Arithmetic: sine, cosine and zooms are Single; the conversions and steps below use double
// intermediates rounded as each method says (nearest rounds halves to even).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/types.h"
#include "view/viewBlitters.h"

namespace vg {

inline constexpr Integer kZoom100 = 36000;
inline constexpr Integer kZoomMin = 1125;
inline constexpr Integer kZoomMax = 1152000;
inline constexpr Integer kViewLevels = 5;

// The zoom steps, ascending (3.125 % … 3200 %).
// clang-format off
inline constexpr std::array<Integer, 23> kZoomTable = {
    1125, 1500, 2250, 3000, 4500, 6000, 9000, 12000, 18000, 24000, 27000, 36000,
    48000, 54000, 72000, 108000, 144000, 216000, 288000, 432000, 576000, 864000, 1152000};
// clang-format on

// The first table entry above the value / the last one below it; unchanged when there is none.
void zoomStepUp(Integer& AScale);
void zoomStepDown(Integer& AScale);

// The mip level that serves a zoom: 0 above 50 %, then one more per halving, at most 4.
Integer imageIndexForScale(Integer AScale);

// Level n of a paper size: halved n times, each halving rounded up.
sSize viewLevelSize(sSize APaper, Integer ALevel);

// One scroll bar's settings.
struct SScrollBarSetup {
  Integer Min = 0, Max = 0, PageSize = 0, SmallChange = 0, LargeChange = 0, Position = 0;
};

struct SViewportSetup {
  sSize viewport;  // the drawable client area
  bool barsVisible = false;
  SScrollBarSetup horz, vert;
};

class TViewGeometry {
 public:
  TViewGeometry();

  // ---- State ----
  Integer FViewScale = kZoom100;
  Single FViewRad = 0;
  Single FViewDegree = 0;
  Single FViewSin = 0;
  Single FViewCos = 1;
  Integer FShiftSin = 0;
  Integer FShiftCos = 32768;
  bool FViewFlipHorizontal = false;
  TPoint FViewCenter;
  sSize FViewportSize;
  // The document's paper size (0 x 0 without a document).
  sSize FPaperSize;

  // ---- Levels and zooms ----
  Integer GetImageIndex() const { return imageIndexForScale(FViewScale); }
  // FViewScale / 36000.
  Single GetZoomLevel() const;
  // The zoom relative to a level: FViewScale / 36000 x 2^level.
  Single GetZoomLevel(Integer AImageIndex) const;
  bool CanZoomIn() const { return GetZoomLevel() < 32.0f; }
  bool CanZoomOut() const { return GetZoomLevel() > 0.03125f; }
  // One of 6.25 %, 12.5 %, 25 %, 50 % or a whole multiple of 100 %.
  bool isSimpleScale() const;
  // The merged image size of the shown level.
  sSize levelSize() const { return viewLevelSize(FPaperSize, GetImageIndex()); }
  // Q15 paper width of one view pixel at the shown level: trunc(32768 / z).
  Integer step() const;
  // What the blitters walk with.
  SBlitView blitParams() const {
    return {FViewCenter, FShiftCos, FShiftSin, step(), FViewportSize, FViewFlipHorizontal};
  }

  // ---- Angle ----
  // Store radians, degrees, sine and cosine and recompute the steps. Quarter turns take exact
  // sines and cosines (0, 1, -1).
  void SetViewRad(Single ARad);
  void SetViewDegree(Single ADegree);
  void SetViewFlipHorizontal(bool AValue) { FViewFlipHorizontal = AValue; }
  // FShiftSin, FShiftCos for the shown level.
  void updateShift();

  // ---- Conversions (view = client pixels; paper = pixels of level AImageIndex) ----
  TPointF ViewPos2PaperPos(TPoint AViewPos, Integer AImageIndex) const;
  TPointF ViewPos2PaperPos(TPointF AViewPos, Integer AImageIndex) const;
  TPoint ViewPos2PaperPosFloor(TPoint AViewPos, Integer AImageIndex) const;
  TPointF PaperPos2ViewPos(TPointF APaperPos, Integer AImageIndex) const;
  TPoint PaperPos2ViewPosFloor(TPointF APaperPos, Integer AImageIndex) const;
  TPoint PaperPos2ViewPos(TPoint APaperPos, Integer AImageIndex) const;
  // The paper box under a view box, widened by 5 pixels on every side; and the converse.
  sBox ViewBox2PaperBox(const sBox& AViewBox, Integer AImageIndex) const;
  sBox PaperBox2ViewBox(const sBox& APaperBox, Integer AImageIndex) const;
  // The full-size paper point under the viewport centre.
  TPoint GetViewCenterPaperPos() const;

  // ---- Zoom (each leaves clamping and the viewport to the caller's applyViewChange) ----
  // One table step about the view point (cx, cy); false (nothing changed) at the limit.
  bool ZoomIn(Integer cx, Integer cy) { return stepZoom(true, cx, cy); }
  bool ZoomOut(Integer cx, Integer cy) { return stepZoom(false, cx, cy); }
  // Back to 100 %, the blank margin around the paper shrunk by the old zoom.
  void ZoomReset();
  // The scale that fits the rotated paper into the viewport less a margin of 24; nothing for
  // an empty paper. Without zin it never enlarges beyond 100 %.
  std::optional<Integer> ZoomAutoScale(bool zin) const;
  // The fit with a margin of 80 differs from the current scale.
  bool CanZoomAuto() const;
  // Sets the scale clamped to 1125..1152000, keeping the paper point at the viewport centre.
  void ChangeZoom(Integer AScale);

  // ---- Keeping the view sane ----
  // Pulls the centre back so that the rotated merged image still reaches the viewport.
  void clampViewCenter();
  // At the simple scales up to 100 % the centre snaps to whole level pixels.
  void adjustViewCenter();
  void MoveToCenter();

  // ---- Viewport and scroll bars ----
  // The viewport of a client area (less the bars when they are shown) and both bars' settings
  // for the view; the bars' thickness is given.
  SViewportSetup viewportSetup(sSize AClient, bool AShowScrollBar, Integer ABarWidth,
                               Integer ABarHeight) const;
  // The view shift of moving a bar from one position to another (limited to Max - PageSize).
  static Integer scrollShift(const SScrollBarSetup& ABar, Integer ANewPos);
  // Moves the centre by a whole number of view pixels (the x shift mirrored when flipped).
  void shiftCenter(Integer AShiftX, Integer AShiftY);

 private:
  void setAngle(Single ARad, Single ADegree);
  bool stepZoom(bool AIn, Integer cx, Integer cy);
  // The paper point under view (cx, cy) in Q15 of the shown level, with the current steps.
  void q15Under(Integer dx, Integer dy, std::int64_t& X, std::int64_t& Y) const;
  void centreFrom(std::int64_t Px, std::int64_t Py, Integer dx, Integer dy, double f);
};

}  // namespace vg
