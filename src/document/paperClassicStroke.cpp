// Strokes of the classic generations (paint levels kX1 and kX2): the stroke's own sample
// history with midpoint smoothing, the first generation's dab line (TStroke.DrawLine) and the
// second generation's line of small dabs by draw mode, both into the flow image and its 8-bit
// plane; the pencil's and the flow blur's plane composed into the image after every segment;
// the end writing the whole-stroke box into the layer or its mask with one undo record.
#include <algorithm>
#include <cmath>
#include <optional>

#include "brush/airMap.h"
#include "brush/blurDab.h"
#include "brush/pixelSetters.h"
#include "core/blendTable.h"
#include "core/channelDraw.h"
#include "core/dabCoverage.h"
#include "core/penPixel.h"
#include "document/paper.h"
#include "layers/layerData.h"

namespace vg {

namespace {

// Points further than this outside the flow image come from damaged recordings.
constexpr Single kFarOutside = 65536.0f;

// The smallest dab size of a draw mode under pressure, as a part of the width; -1: the stroke's
// own minimum.
constexpr Single kMinSizeRatio[DM_MAX_NUM] = {-1, 0.333f, 1, 1, 1, -1, -1, -1, -1};

// Truncation toward zero; values past ±2³⁰ (a damaged recording's radius) stop there and NaN
// gives 0, so the conversion never leaves the Integer range.
Integer trunc(Single v) {
  // Only NaN differs from itself. It has to be caught first, because clamp would let it through
  // and converting it to an integer is undefined.
  if (!(v == v)) return 0;
  return static_cast<Integer>(std::clamp(v, -1073741824.0f, 1073741824.0f));
}

// Besides dropping broken points, the limit bounds Draw2's loop, which takes one step per pixel.
// For a 1000 pixel wide image, x may lie between -65536 and 66536.
bool nearFlow(const SStrokeData& s, const TMTC* img) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.p)) return false;
  const Single w = static_cast<Single>(img->Width()), h = static_cast<Single>(img->Height());
  return s.x >= -kFarOutside && s.y >= -kFarOutside && s.x <= w + kFarOutside &&
         s.y <= h + kFarOutside;
}

sBGRA clampedPixel(const TMTC* img, Integer x, Integer y) {
  // Positions outside the image read the nearest edge pixel, so colour picked up near a border
  // does not mix in emptiness. An image without pixels gives a default pixel, as there is no edge
  // to clamp to.
  if (img->Width() <= 0 || img->Height() <= 0) return {};
  return sBGRA::fromWord(
      img->getColor(std::clamp(x, 0, img->Width() - 1), std::clamp(y, 0, img->Height() - 1)));
}

// The current pen surface with another final 32-bit put, current for the life of the object.
class FinalPutScope {
 public:
  // It starts from a copy of the surface in force, so it has to be created after the stroke's own
  // PenSurfaceScope. A null put keeps the one already in that surface, which is how the protected
  // cases below leave it unchanged.
  explicit FinalPutScope(fptrPixelPut4core put) : FSurface(currentPenSurface()) {
    if (put != nullptr) FSurface.finalPut4 = put;
    FScope.emplace(FSurface);
  }

 private:
  // The surface is declared before the scope built on it: members are destroyed in reverse order,
  // so the scope ends while the surface still exists.
  TPenSurface FSurface;
  std::optional<PenSurfaceScope> FScope;
};

}  // namespace

// Both ways of beginning a stroke end here, after the stroke has been initialised. The setters are
// prepared twice, for the stroke itself and, if there is one, for the pen surface of strokeMngr6.
void TPaper::prepareOlderStroke(TStroke* AStroke) {
  const CLayerData* active = getLayer(ActiveLayer());
  const bool activeLock = active != nullptr && active->MaskProtected();
  bindPaintWindow(*AStroke, FPaintWindow);
  preparePixelSetters(*AStroke, activeLock, actPaintLevel != PAINT_LEVEL_kX1, FEditMode);
  if (strokeMngr6 != nullptr)
    preparePixelSetters(strokeMngr6->PenSurface(), AStroke->m_bProtectMask,
                        actPaintLevel != PAINT_LEVEL_kX1, FEditMode);
  // -1 stands for no direction yet; Draw2 later stores 1 or 0. Setting FStrokingOlder is what lets
  // addClassicPoint and EventStrokeEnd do anything at all.
  m_bDirWold = -1;
  FStrokingOlder = true;
}

void TPaper::EventStrokeBegin(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                              bool AUndo) {
  if (AStroke == nullptr || AFlow == nullptr) return;
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeBegin(x, y, p);
  beginFlowUse(AFlow, AStroke->m_drawLayer);
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  const Cardinal bg = getModeFillColor(ld != nullptr ? ld->mode() : LM_STD);
  const TPoint vp = AFlow->ViewPos();
  // The point is passed on unshifted with the view position beside it, whatever the edit mode.
  // eventStrokeBegin2 instead adds the offset to the point, and only when a layer's image is
  // edited.
  AStroke->InitBeginStrokeOld(AFlow->getImage(0), x, y, p, bg, static_cast<Single>(vp.x),
                              static_cast<Single>(vp.y));
  prepareOlderStroke(AStroke);
}

void TPaper::eventStrokeBegin2(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                               bool AUndo) {
  if (AStroke == nullptr || AFlow == nullptr) return;
  // The recorder takes the point before the view offset is added, so playing it back through this
  // method does not add the offset twice.
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeBegin(x, y, p);
  beginFlowUse(AFlow, AStroke->m_drawLayer);
  if (FEditMode == emLayerImage) {
    x += static_cast<Single>(AFlow->ViewPos().x);
    y += static_cast<Single>(AFlow->ViewPos().y);
  }
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  AStroke->initBeginStroke(AFlow->getImage(0), x, y, p,
                           getModeFillColor(ld != nullptr ? ld->mode() : LM_STD));
  prepareOlderStroke(AStroke);
}

void TPaper::addClassicPoint(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my,
                             Single Press, bool AUndo, sBox* AUpdateBox, bool ASecond) {
  if (AStroke == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  // The raw values are recorded before both the shift and the limiting of the pressure, so a
  // replay runs through the same steps.
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeAdd(mx, my, Press);
  if (FEditMode == emLayerImage) {
    mx += static_cast<Single>(AFlow->ViewPos().x);
    my += static_cast<Single>(AFlow->ViewPos().y);
  }
  // Pressures lie in 0..1; a damaged recording's is held there (so a dab is never wider than
  // the pen nor stronger than full). NaN stays: the line drops such a point.
  if (Press > 1)
    Press = 1;
  else if (Press < 0)
    Press = 0;
  // The point must be in the history before drawing, since Draw and Draw2 take no point and read
  // the last two smoothed ones back from the stroke.
  AStroke->AddStroke(mx, my, Press);
  if (ASecond)
    Draw2(AFlow, AStroke);
  else
    Draw(AFlow, AStroke);
  sBox box;
  AStroke->GetMinimumMoveRange(box);
  // The range comes back in flow image coordinates and is shifted back for the update. With a view
  // position of 30, a pen at x = 100 is drawn at 130, and a box starting at 120 is reported as 90.
  if (FEditMode == emLayerImage) offsetBox(box, -AFlow->ViewPos().x, -AFlow->ViewPos().y);
  updateFlowBox(AFlow, AStroke, box);
  if (AUpdateBox != nullptr) *AUpdateBox = box;
}

void TPaper::EventStrokeAdd(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my, Single Press,
                            Integer /*handle*/, bool AUndo, sBox* AUpdateBox) {
  addClassicPoint(AFlow, AStroke, mx, my, Press, AUndo, AUpdateBox, false);
}

void TPaper::EventStrokeAdd2(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my,
                             Single Press, bool AUndo, sBox* AUpdateBox) {
  addClassicPoint(AFlow, AStroke, mx, my, Press, AUndo, AUpdateBox, true);
}

void TPaper::EventStrokeEnd(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo) {
  // The caller's box is emptied first, so it never holds an old value when there is no stroke to
  // end.
  ABox = {};
  if (AStroke == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  sBox all;
  AStroke->GetMinimumStrokeRange(all);
  endOlderStroke(AFlow, AStroke, all, ABox, AUndo);
  // The 8-bit plane is cleared over the stroke's whole box, and only after endOlderStroke, so that
  // its coverage does not carry into the next stroke. Strokes on a layer mask skip this.
  if (FEditMode != emLayerMask && isUsingAlphaPaint(AStroke)) {
    sBox b = all;
    AFlow->getMask(0)->fillBox(&b, 0);
  }
  if (m_paperMode == PM_NETWORK) updateFlowBox(AFlow, AStroke, ABox);
  endFlowUse();
}

void TPaper::Draw(TFlowImage* AFlow, TStroke* AStroke) {
  SStrokeData s1, s2;
  AStroke->getSD(s1, 1);
  AStroke->getSD(s2, 2);
  // A gamma of 0 means no curve here, since raising to the power 0 would turn every pressure into
  // 1. With gamma 2 a pressure of 0.5 becomes 0.25.
  if (AStroke->m_penGamma != 0) {
    const Single g = AStroke->m_penGamma;
    s1.p = std::clamp(static_cast<Single>(std::pow(s1.p, g)), 0.0f, 1.0f);
    s2.p = std::clamp(static_cast<Single>(std::pow(s2.p, g)), 0.0f, 1.0f);
  }
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  const PenSurfaceScope surface(AStroke->penSurface());
  // The line runs from the older point to the newer one. A missing layer is passed on as a null
  // image with the standard mode.
  AStroke->DrawLine(s2.x, s2.y, s2.p, s1.x, s1.y, s1.p, AFlow->getImage(0), AFlow->getMask(0),
                    ld != nullptr ? ld->Image() : nullptr, ld != nullptr ? ld->mode() : LM_STD);
}

void TPaper::Draw2(TFlowImage* AFlow, TStroke* AStroke) {
  AStroke->MinimumRectUpdate();
  const TDrawMode mode = AStroke->m_drawMode;
  if (mode < DM_PEN || mode > DM_LIGHTEN) return;
  SStrokeData s1, s2;
  AStroke->getSD(s1, 1);
  AStroke->getSD(s2, 2);
  TMTC* img = AFlow->getImage(0);
  if (img == nullptr || !nearFlow(s1, img) || !nearFlow(s2, img)) return;
  const Single gamma = AStroke->m_penGamma;
  const Single p1 = static_cast<Single>(std::pow(s1.p, gamma));
  const Single p2 = static_cast<Single>(std::pow(s2.p, gamma));
  const Single dx = s1.x - s2.x, dy = s1.y - s2.y, dp = p1 - p2;
  const Single m = std::max(std::fabs(dx), std::fabs(dy));
  // Two equal points put no dab and leave the pen count and progress alone, which also keeps the
  // divisions by m below valid.
  if (m == 0) return;
  m_bDirW = std::fabs(dx) >= std::fabs(dy);
  Single sx = dx, sy = dy, sp = dp;
  // Each step moves one pixel along the longer axis: dx = 6 and dy = 3 give six steps of (1, 0.5).
  // A move shorter than a pixel is taken whole in a single step.
  if (m >= 1) {
    sx = dx / m;
    sy = dy / m;
    sp = dp / m;
  }
  Single x = s2.x + 0.5f, y = s2.y + 0.5f, f = p2;
  const Integer n = static_cast<Integer>(std::ceil(m));
  // This is four times the length of one step, so a straight move gives 4 and a diagonal one about
  // 5.66. It is weighted by the pressure when added to the progress that drives the water colour.
  const Single v = 4 * std::hypot(dx, dy) / m;
  const Single W = AStroke->m_penWidth;
  Single r = W, o = 0;
  if (AStroke->m_penIfSize) {
    Single ratio = kMinSizeRatio[mode];
    // Version 0 strokes use the mode's ratio from the table where it is positive; all others use
    // the pen's own minimum in percent. At a width of 30 a ratio of 0.333 gives r of about 10 and
    // o of about 20, so half pressure draws a size of about 20, while a ratio of 1 ignores the
    // pressure.
    if (AStroke->m_versionID > 0 || !(ratio > 0))
      ratio = std::clamp(AStroke->m_penMin / 100, 0.0f, 1.0f);
    r = W * ratio;
    o = W - r;
  }
  // The distance between dabs in steps is rounded up: width 10 with spacing 0.25 gives 3. It is
  // kept at 1 or more because it is the divisor of the remainder below.
  const Integer w = std::max(static_cast<Integer>(std::ceil(W * AStroke->getPenSpacing())), 1);
  const PenSurfaceScope surface(AStroke->penSurface());
  for (Integer i = 0; i < n; ++i) {
    // The pen count lives in the stroke, not in this loop, so the spacing continues across
    // segments instead of starting again at each point.
    if (AStroke->m_penCount % w == 0) {
      drawClassicDab(AFlow, AStroke, x, y, AStroke->m_penIfTrans ? f : 1.0f, r + o * f);
      ++AStroke->m_penPutCount;
    }
    m_bDirWold = m_bDirW ? 1 : 0;
    x += sx;
    y += sy;
    m_lastPos = {x, y};
    // A fractional length rounds up to one more whole step, 2.5 pixels taking three, so the
    // pressure could run past its end value. The clamp keeps it within 0 to 1.
    f = std::clamp(f + sp, 0.0f, 1.0f);
    AStroke->IncPenCount();
    AStroke->AddPenProgress(v * f);
  }
}

void TPaper::drawClassicDab(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single a,
                            Single r) {
  TMTC* img = AFlow->getImage(0);
  TChannel* ch = AFlow->getMask(0);
  const Single opacity = AStroke->getOpaque();
  const bool protect = AStroke->m_bProtectMask;
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  switch (AStroke->m_drawMode) {
    case DM_PEN:
      if (ch == nullptr) break;
      // Dabs below size 3 are filled both by rows and by columns. Larger ones are drawn as full
      // circles until five have been put, and after that in one pass chosen by the segment's
      // direction. The stroke's opacity is not applied to the plane here.
      if (r < 3) {
        fillDabChannelRows(ch, x, y, r, 255, a);
        fillDabChannelCols(ch, x, y, r, 255, a);
      } else if (AStroke->m_penPutCount < 5) {
        ch->exDrawCircle8(x, y, r, 255, a, true, true);
      } else if (m_bDirW) {
        fillDabChannelCols(ch, x, y, r, 255, a);
      } else {
        fillDabChannelRows(ch, x, y, r, 255, a);
      }
      break;
    case DM_WC:
      drawClassicWaterColour(img, AStroke, x, y, a, r);
      break;
    case DM_BLUR: {
      if (ld == nullptr || ld->Image() == nullptr) break;
      const Single effect = std::clamp(AStroke->m_penEffect, 0.0f, 100.0f);
      // The blur's reach is a share of the dab's size: size 12.5 at an effect of 50 gives 6. The
      // pixels are read from the layer and written to the flow image, so dabs do not blur each
      // other's result.
      const Integer g = trunc(r * effect / 100);
      if (protect) {
        blurCircleColorOnly(img, ld->Image(), x, y, r, a * opacity, g);
      } else {
        const FinalPutScope put(&blendPixelLerpAlpha);
        blurCircleAlphaWeighted(img, ld->Image(), x, y, r, a * opacity, g);
      }
      break;
    }
    case DM_ERASE: {
      // With protection on, the null put leaves the surface's own setter in place; otherwise the
      // dab works through the erasing one. The colour is the fill colour of the layer's mode.
      const FinalPutScope put(protect ? nullptr : &erasePixelAlpha);
      img->exDrawCircle(x, y, r, getModeFillColor(ld != nullptr ? ld->mode() : LM_STD), a * opacity,
                        true, AStroke->m_penIfEdge);
      break;
    }
    case DM_AIRBRUSH:
      drawDabTMTCEx(img, x, y, r, AStroke->m_drawColor, a * opacity);
      break;
    case DM_RUBPEN: {
      // The tip has to be advanced for this position before it is fetched. If there is none, the
      // dab is left out.
      AStroke->nextDoubleRubPen(img, x, y);
      if (const CPenTC* tip = AStroke->getLastPenTC()) {
        const FinalPutScope put(protect ? nullptr : &blendPixelLerpAlpha);
        drawDabTMTCOffset(img, x, y, r, AStroke->ActiveLayerBg().word(), tip, a * opacity);
      }
      break;
    }
    case DM_DARKEN:
    case DM_LIGHTEN: {
      const FinalPutScope put(&putPixelLightnessGamma);
      drawDabTMTCEx(img, x, y, r, AStroke->m_drawColor, a * opacity);
      break;
    }
    default:
      break;  // DM_BLUR2: the flow blur after the segment does the work
  }
}

void TPaper::drawClassicWaterColour(TMTC* img, TStroke* AStroke, Single x, Single y, Single a,
                                    Single r) {
  SWaterColorWork& w = AStroke->m_wcWork;
  // The mix starts again from the stroke's base colour at each dab, so the blends below do not add
  // up from dab to dab. The picked up colour in penCol is what carries over.
  w.blendCol[1] = w.blendCol[0];
  const Single run = 2 * AStroke->m_penSpeed * AStroke->m_penWidth;
  // The pen's colour gains weight as the stroke advances: speed 2 and width 20 give a run of 80,
  // so a progress of 40 gives 127 of 255. A run of 0 means full weight at once and avoids dividing
  // by zero.
  const Cardinal weight =
      run == 0 ? 255
               : static_cast<Cardinal>(
                     trunc(255 * std::clamp(AStroke->m_penProgress / run, 0.0f, 1.0f)));
  putPixelLegacy(&w.blendCol[1], AStroke->m_drawColor, weight);
  // The colours around the dab, picked up into the pen colour.
  const Integer ix = trunc(x), iy = trunc(y);
  const sBGRA around[4] = {
      clampedPixel(img, ix, trunc(y + r + 1)), clampedPixel(img, ix, trunc(y - r + 1)),
      clampedPixel(img, trunc(x + r + 1), iy), clampedPixel(img, trunc(x - r + 1), iy)};
  Cardinal sr = 0, sg = 0, sb = 0;
  for (const sBGRA& c : around) {
    sr += c.r;
    sg += c.g;
    sb += c.b;
  }
  const Single env = std::clamp(AStroke->m_penEnv, 0.0f, 100.0f);
  // L is the most a channel may move toward the surroundings per dab. At an env of 50 it is 5, so
  // 100 goes to 105 when the average is 120, and a gap below 5 closes at once. At 0 the colour
  // does not move.
  const Single L = env / 10;
  auto follow = [L](Single& c, Cardinal sum) {
    const Single avg = static_cast<Single>(sum / 4);
    if (std::fabs(avg - c) < L)
      c = avg;
    else
      c += avg > c ? L : -L;
  };
  follow(w.penCol.R, sr);
  follow(w.penCol.G, sg);
  follow(w.penCol.B, sb);
  auto byte = [](Single v) { return static_cast<Cardinal>(std::clamp(trunc(v), 0, 255)); };
  const Cardinal pen =
      0xFF000000u | byte(w.penCol.R) << 16 | byte(w.penCol.G) << 8 | byte(w.penCol.B);
  // The same env sets how strongly the picked up colour covers the mix: 50 gives a weight of 127,
  // and 0 leaves the mix alone.
  putPixelLegacy(&w.blendCol[1], pen, static_cast<Cardinal>(trunc(env * 2.55f)));
  // A dab reaches at most 0.35 of the stroke's opacity; with pressure on transparency, half
  // pressure brings that to 0.175.
  const Single alpha = (AStroke->m_penIfTrans ? a * 0.35f : 0.35f) * AStroke->getOpaque();
  img->exDrawCircle(x, y, r, w.blendCol[1].word(), alpha, true, AStroke->m_penIfEdge);
}

bool TPaper::flowBltAlphaKX2(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  // These two modes need their plane composed into the image. The others have already drawn their
  // dabs straight into it, so false reports that nothing was done.
  switch (AStroke->m_drawMode) {
    case DM_PEN:
      return flowBltAlphaStd(AFlow, AStroke, ABox);
    case DM_BLUR2:
      return flowBltAlphaBlur2(AFlow, AStroke, ABox);
    default:
      return false;
  }
}

bool TPaper::flowBltAlphaBlur2(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  TMTC* img = AFlow->getImage(0);
  const TChannel* ch = AFlow->getMask(0);
  if (ld == nullptr || ld->Image() == nullptr || img == nullptr || ch == nullptr) return false;
  // The blur reads from the layer rather than the flow image, with the plane as its coverage, so
  // composing the same box again does not blur an already blurred result.
  blurFlowBox3x3(img, ld->Image(), ch, ABox, nullptr);
  return true;
}

bool TPaper::flowBltAlphaEraseMask(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  TMTC* img = AFlow->getImage(0);
  const TChannel* ch = AFlow->getMask(0);
  if (ld == nullptr || ld->Image() == nullptr || img == nullptr || ch == nullptr) return false;
  TPoint pos = ABox.pos();
  sBox box = ABox;
  // The box is first refilled from the layer, so each pass erases from the original pixels by the
  // plane's present coverage and overlapping segments do not erase twice.
  ld->Image()->bltTo(img, &pos, &box, 255, false);
  const PenSurfaceScope surface(AStroke->penSurface());
  const FinalPutScope put(AStroke->m_bProtectMask ? nullptr : &erasePixelAlpha);
  // Position and box went to the blit by pointer, so they are set again from ABox before the
  // second use.
  pos = ABox.pos();
  box = ABox;
  return fillCoverageBox(img, ch, &pos, &box, getModeFillColor(ld->mode()),
                         static_cast<Integer>(AStroke->OpaqueDWORD()), false, false);
}

}  // namespace vg
