/*
 * Draws one sample stroke into an off-screen image, which paintEvent then copies to the widget.
 * SetPaintParam spreads a brush over the stroke state, the nib and the parameter records;
 * DrawSample paints the background, runs the routine of the brush's generation and, for erasers,
 * adds a checkerboard. Pencil types first gather coverage in FAlphaImage, which PaintCoverage
 * colours at the end. FStrokeManager3 serves every generation, at least as the source of the draw
 * colour.
 */
#include "ui/brushStrokePreview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/paintParam.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "brush/penShape.h"
#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "brush/strokeManager.h"
#include "brush/strokeMngr4.h"
#include "brush/strokeMngr5.h"
#include "core/channelDraw.h"
#include "core/dabCoverage.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/vtc.h"
#include "platform/qt/qtDisplaySurface.h"

namespace vg::ui {

namespace {

constexpr Integer kPreviewSeed = 346143;
constexpr Cardinal kEraseWhite = 0x00FFFFFF;

bool isEraser(TPaintMode m) {
  return m == pmEraser3 || m == pmEraser4 || m == pmEraser5 || m == pmEraser6;
}

bool isBlurBackground(TPaintMode m) { return isReworkPaintMode(m); }

// Needs n of at least 1; n = 0 would give -1.
Integer clampIndex(Integer v, Integer n) { return std::min(std::max(v, 0), n - 1); }

}  // namespace

std::vector<TBrushSamplePoint> BrushSamplePath(Integer w, Integer h, Integer r, Integer step) {
  std::vector<TBrushSamplePoint> path;
  const Integer half = w / 2;
  // Too narrow a preview has no room for the wave (the pressure's divisors would vanish).
  if (half <= r + 1 || step <= 0) return path;
  const Integer end = w - r;
  // Both divisions are done in integers before the conversion: h = 60 gives an amplitude of 7 and
  // a middle of 30.
  const double amplitude = h / 8;
  const double mid = h / 2;
  const auto at = [&](Integer off, double pressure) {
    const double y = mid - std::sin((off - r) * 2.0 * std::numbers::pi / (end - r)) * amplitude;
    path.push_back({Single(off), Single(y), Single(std::pow(pressure, 0.85))});
  };
  Integer off = r + step;
  // With w = 200, r = 10 and step 5, half is 100 and the pressure before the power runs from 5/90
  // at 15 to 90/90 at 100.
  for (; off <= half; off += step) at(off, double(off - r) / double(half - r));
  // Goes on from the offset where the first loop stopped. That is at least half + 1, so the
  // quotient cannot exceed 1; in the same example it falls from 85/89 at 105 to 5/89 at 185.
  for (; off < end; off += step) at(off, double(end - off) / double(end - half - 1));
  return path;
}

TBrushPreview3Rule BrushPreview3Rule(TPaintMode mode) {
  switch (mode) {
    case pmPencil3:
      return {8, 2};
    case pmEraser3:
      return {4, 3};
    default:
      // Zero thresholds switch both rules off, since no positive size lies below them.
      return {0, 0};
  }
}

TPaintMode BrushPreviewDrawType(TPaintMode mode) {
  switch (mode) {
    case pmBlur1:
    case pmBlur3:
    case pmFingerTip3:
    case pmBurn3:
    case pmDodge3:
      return pmAirBrush3;
    case pmBlur4:
    case pmFingerTip4:
    case pmSpread4:
    case pmBurn4:
    case pmDodge4:
      return pmAirBrush4;
    default:
      return mode;
  }
}

// The engines are built with raw pointers to FStrokeManager3 and their renderers. The class must
// therefore keep declaring those members before the engines, because members are initialised in
// declaration order and destroyed in reverse.
TBrushStrokePreview::TBrushStrokePreview(QWidget* parent)
    : TPresetPreview(parent),
      FPreviewImage(true),
      FBlurSourceImage(std::make_unique<CBlockVMTC>(32, 32)),
      FStrokeManager3(std::make_unique<TStroke>(2)),
      FPenShape(std::make_unique<CPenShapeObj>()),
      FShapeRender4(std::make_unique<CPenRender>(FStrokeManager3.get(), true)),
      FShapeRender5(std::make_unique<CPenRender5>(FStrokeManager3.get(), true)),
      FStrokeManager4(std::make_unique<CStrokeMngr>(FStrokeManager3.get(), FShapeRender4.get())),
      FStrokeManager5(std::make_unique<CStrokeMngr5>(FStrokeManager3.get(), FShapeRender5.get())),
      FStrokeManager6(std::make_unique<TStrokeManager>()) {
  FStrokeManager5->setInterpolateType(iptLinear);
  FStrokeManager5->setSmoothLevel(0);
  FStrokeManager6->SetJitterSeed(kPreviewSeed);
  resetPixelSetters(*FStrokeManager3);
  preparePixelSetters(FStrokeManager6->PenSurface(), false, true, 0);
}

// Defined here because the header only forward-declares the owned classes, and unique_ptr needs
// the complete types to delete them.
TBrushStrokePreview::~TBrushStrokePreview() = default;

void TBrushStrokePreview::SetPaintParam(TPaintParam& param, bool updatePreview,
                                        bool updateShapeImage) {
  // The drawing sits in a destructor so that it runs on every way out, on the normal path after
  // FSetParam is set. Nothing in it may throw: destructors are noexcept by default, so an
  // exception would end the program.
  struct Finish {
    TBrushStrokePreview* self;
    bool update;
    ~Finish() {
      if (!update) return;
      // Also after a failure while the brush was read.
      self->DrawSample();
      TTC& image = self->FPreviewImage;
      // The frame colour has red in its low byte and the image word has it in the third, so
      // 0x0000FF becomes 0xFFFF0000.
      image.drawBox(0, 0, image.m_dwWidth, image.m_dwHeight,
                    0xFF000000u | swapRB(self->FFrameColor & 0xFFFFFF), 255);
      self->update();
    }
  } finish{this, updatePreview};
  FBrushType = param.mode();
  param.Write(FStrokeManager3.get(), false);
  if (updateShapeImage) param.Write(FPenShape.get(), false, true);
  param.Write(FStrokeParam);
  param.Write(FPenRenderAttr);
  const TPaintMode drawn = BrushPreviewDrawType(FBrushType);
  // A substituted type cannot keep the render mode just read for the brush's own type, so this
  // must come after FPenRenderAttr is written.
  if (drawn != FBrushType) {
    FBrushType = drawn;
    FPenRenderAttr.renderMode = PRMODE_Std;
  }
  param.Write(FBrushParam);
  // Without updateShapeImage the nib of an earlier call is still in FPenShape and decides here.
  const bool image = FPenShape->hasImage();
  FBrushParam.drawPattern = image ? -1 : 0;
  if (image) {
    FBrushParam.nibPatternWidth =
        FPenShape->shapeCH != nullptr ? Single(FPenShape->shapeCH->m_dwWidth) : 0.0f;
    FBrushParam.nibPatternRipmap = FPenShape->GetImageRipmap();
  }
  // Until this is set, DrawSample paints the background but no stroke.
  FSetParam = true;
}

void TBrushStrokePreview::UpdatePreview() {
  DrawSample();
  update();
}

void TBrushStrokePreview::SetColor(Cardinal color) { FStrokeManager3->setFgCol(color); }

void TBrushStrokePreview::DrawBackground() {
  const Integer w = width(), h = height();
  if (!FPreviewImage.isEnable()) return;
  // Tested first because the last branch's range check could also take in eraser types. The black
  // is opaque so that the stroke has alpha to remove.
  if (isEraser(FBrushType)) {
    FPreviewImage.fillBox(0, 0, w, h, 0xFF000000);
  } else if (isBlurBackground(FBrushType)) {
    FPreviewImage.fillAll(0x00FFFFFF);
    sRect r{0, 0, w, h};
    const TPoint phase{0, 0};
    const sSize cell{12, 12};
    FPreviewImage.mixInvCheckBoard(&r, &phase, &cell, 0xFFEFEFEF, 0xFF050505);
    // SetPaintParam stores pmBlur4 as pmAirBrush4, so this copy is made only when SetBrushType has
    // put pmBlur4 in place.
    if (FBrushType == pmBlur4 && FBlurSourceImage->Resize(w, h)) {
      TPoint at{0, 0};
      sBox box{0, 0, w, h};
      FBlurSourceImage->bltFromEx(&FPreviewImage, &at, &box, 255, putPixelCopy);
    }
  } else if (FBrushType <= pmAirBrush6) {
    FPreviewImage.fillBox(0, 0, w, h, 0xFFFFFFFF);
  }
}

void TBrushStrokePreview::DrawSample() {
  if (!FPreviewImage.isEnable()) return;
  DrawBackground();
  if (FSetParam) {
    // Compares from the highest generation down, which relies on TPaintMode listing the
    // generations in ascending blocks, each beginning with its pencil type.
    if (FBrushType >= pmPencil6) {
      DrawSample6();
    } else if (FBrushType >= pmPencil5) {
      DrawSample5();
    } else if (FBrushType >= pmPencil4) {
      DrawSample4();
    } else {
      DrawSample3();
    }
  }
  // Has to follow the stroke: the board shows through where the eraser has lowered the alpha of
  // the black.
  if (isEraser(FBrushType)) {
    sRect r{0, 0, width(), height()};
    const TPoint phase{0, 0};
    const sSize cell{8, 8};
    FPreviewImage.mixInvCheckBoard(&r, &phase, &cell, 0x00C8C8C8, 0x00E0E0E0);
  }
}

// Applies the draw colour in one pass over the whole coverage channel. The callers clear the
// channel before their stroke, or the previous sample would be coloured again.
void TBrushStrokePreview::PaintCoverage() {
  TPoint at{0, 0};
  sBox box{0, 0, FAlphaImage.m_dwWidth, FAlphaImage.m_dwHeight};
  fillCoverageBox(&FPreviewImage, &FAlphaImage, &at, &box, FStrokeManager3->DrawColor(), 255, false,
                  true);
}

// --- generation 3

void TBrushStrokePreview::DrawSample3() {
  TStroke& s = *FStrokeManager3;
  const Integer h = height();
  // Limits the width to between 0.5 and a quarter of the image height, so an image 60 high allows
  // 15. The limited value replaces the one in the stroke state.
  s.SetPenWidth(std::max(std::min(s.PenWidth(), Single(FPreviewImage.m_dwHeight / 4)), 0.5f));
  const Integer r = std::min(h / 2, roundToInt(s.PenWidth()));
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(width(), h, r, 5);
  if (path.empty()) return;
  // The stroke begins at the left margin with no pressure, one step before the first path point,
  // so the first AddStroke already completes a segment.
  s.initBeginStroke(&FPreviewImage, Single(r), Single(h / 2), 0, kEraseWhite);
  switch (FBrushType) {
    case pmPencil3:
      FDrawFunction = &TBrushStrokePreview::DrawPencil3;
      FAlphaImage.PixelFill(0);
      break;
    case pmEraser3:
      FDrawFunction = &TBrushStrokePreview::DrawEraser3;
      break;
    case pmWaterColor3:
      FDrawFunction = &TBrushStrokePreview::DrawWaterColor3;
      break;
    case pmAirBrush3:
      FDrawFunction = &TBrushStrokePreview::DrawAirBrush3;
      break;
    // SetPaintParam turns these types into pmAirBrush3; they arrive here only through SetBrushType
    // and leave the background bare.
    case pmBlur1:
    case pmBlur3:
    case pmFingerTip3:
    case pmBurn3:
    case pmDodge3:
      FDrawFunction = &TBrushStrokePreview::DrawNothing3;
      break;
    default:
      return;
  }
  const PenSurfaceScope surface(s.penSurface());
  for (const TBrushSamplePoint& pt : path) {
    s.AddStroke(pt.x, pt.y, pt.pressure);
    DrawSegment3();
  }
  if (FBrushType == pmPencil3) PaintCoverage();
}

// Walks from the previous point to the newest one, so AddStroke must come first. Steps are at most
// one pixel along the longer axis, and a dab falls on every e-th of them. The step counter lives
// in the stroke, which lets the spacing run on across segments. For dx = 5 and dy = -3, m is 5,
// giving five steps of (1, -0.6).
void TBrushStrokePreview::DrawSegment3() {
  TStroke& s = *FStrokeManager3;
  SStrokeData a, b;
  s.getSD(a, 2);
  s.getSD(b, 1);
  const Single p0 = Single(std::pow(double(a.p), double(s.PenGamma())));
  const Single p1 = Single(std::pow(double(b.p), double(s.PenGamma())));
  const Single dx = b.x - a.x, dy = b.y - a.y, dp = p1 - p0;
  const Single m = std::max(std::fabs(dx), std::fabs(dy));
  // Two equal points have no direction and would divide by zero below.
  if (!(m > 0)) return;
  Single sx = dx, sy = dy, sp = dp;
  // Tells DrawPencil3 which way the stroke mainly runs.
  FDirW = std::fabs(dx) >= std::fabs(dy);
  // A shorter segment keeps its whole difference as a single step, since n then rounds up to 1.
  if (m >= 1) {
    sx = dx / m;
    sy = dy / m;
    sp = dp / m;
  }
  Integer n = ceilToInt(m);
  // Four times the length of one step: dx = 3 and dy = 4 give 5 / 4 * 4 = 5. Weighted by pressure,
  // it feeds the progress that DrawWaterColor3 reads.
  const Single v = std::hypot(dx, dy) / m * 4;
  const Single w0 = s.PenWidth();
  // PenMin is a percentage of the full width: width 20 with PenMin 25 gives a base of 5 and a
  // range of 15, so pressure 0.5 yields 12.5.
  const Single base = s.PenIfSize() ? w0 * s.PenMin() / 100 : w0;
  const Single range = w0 - base;
  const auto sizeAt = [&](Single p) { return s.PenIfSize() ? base + range * p : w0; };
  Integer e = ceilToInt(w0 * s.getPenSpacing());
  const TBrushPreview3Rule rule = BrushPreview3Rule(FBrushType);
  const Single size0 = sizeAt(p0), size1 = sizeAt(p1);
  // One thin end is enough to trigger either rule. A pencil end below 8 gets a dab at every step,
  // and one below 2 also has its steps halved to close gaps.
  if (size0 < Single(rule.dabEveryBelow) || size1 < Single(rule.dabEveryBelow)) e = 1;
  if (size0 < Single(rule.doubleBelow) || size1 < Single(rule.doubleBelow)) {
    n *= 2;
    sx /= 2;
    sy /= 2;
    sp /= 2;
  }
  // A spacing of zero would otherwise make the modulo below divide by zero.
  if (e < 1) e = 1;
  Single x = a.x + 0.5f, y = a.y + 0.5f, p = p0;
  for (Integer i = 0; i < n; ++i) {
    // The dab counter rises after the call, so the drawing routine sees 0 for its first dab.
    if (s.m_penCount % e == 0) {
      (this->*FDrawFunction)(x, y, s.PenIfTrans() ? p : 1.0f, sizeAt(p));
      ++s.m_penPutCount;
    }
    x += sx;
    y += sy;
    // Rounding n up can carry the walk past the end point, as with m = 4.2 and five steps, so the
    // pressure is held within 0 to 1.
    p = std::min(std::max(p + sp, 0.0f), 1.0f);
    s.IncPenCount();
    s.AddPenProgress(v * p);
  }
}

void TBrushStrokePreview::DrawPencil3(Single x, Single y, Single p, Single pw) {
  // Thin dabs are drawn by rows and by columns. Wider ones start with five full circles that form
  // the stroke's beginning; after that one direction is enough, columns for a mainly horizontal
  // stroke and rows for a steep one.
  if (pw < 3) {
    drawDabChannelRows(&FAlphaImage, x, y, pw, 255, p);
    drawDabChannelCols(&FAlphaImage, x, y, pw, 255, p);
  } else if (FStrokeManager3->m_penPutCount < 5) {
    FAlphaImage.DrawCircle8(x, y, pw, 255, p, true, true);
  } else if (FDirW) {
    drawDabChannelCols(&FAlphaImage, x, y, pw, 255, p);
  } else {
    drawDabChannelRows(&FAlphaImage, x, y, pw, 255, p);
  }
}

void TBrushStrokePreview::DrawEraser3(Single x, Single y, Single p, Single pw) {
  // The circle's pixels lower the alpha instead of painting.
  TPenSurface erase = currentPenSurface();
  erase.finalPut4 = &erasePixelAlpha;
  const PenSurfaceScope scope(erase);
  FPreviewImage.drawCircle(x, y, pw, kEraseWhite, p * FStrokeManager3->getOpaque(), true,
                           FStrokeManager3->PenIfEdge());
}

void TBrushStrokePreview::DrawAirBrush3(Single x, Single y, Single p, Single pw) {
  drawDabTMTC(&FPreviewImage, x, y, pw, FStrokeManager3->DrawColor(),
              p * FStrokeManager3->getOpaque());
}

void TBrushStrokePreview::DrawWaterColor3(Single x, Single y, Single p, Single pw) {
  TStroke& s = *FStrokeManager3;
  SWaterColorWork& wc = s.m_wcWork;
  const Single run = s.PenSpeed() * s.PenWidth() * 2;
  // Moves from the start colour to the draw colour as the stroke advances: speed 2 and width 10
  // make a run of 40, so progress 10 gives t = 0.25 and a weight of 63. A run of zero takes the
  // draw colour at once.
  const Single t = run == 0 ? 1.0f : std::min(1.0f, s.PenProgress() / run);
  wc.blendCol[1] = wc.blendCol[0];
  putPixelLegacy(&wc.blendCol[1], s.DrawColor(), Cardinal(truncToInt(t * 255)));
  const Single density = s.PenIfTrans() ? p * 0.35f : 0.35f;
  const Integer w = FPreviewImage.m_dwWidth, h = FPreviewImage.m_dwHeight;
  // Samples below, above, right and left around the dab's edge, before the dab is painted, so
  // earlier dabs are picked up as well. Points off the image are clamped to its border.
  const TPoint at[4] = {{truncToInt(x), truncToInt(y + pw + 1)},
                        {truncToInt(x), truncToInt(y - pw + 1)},
                        {truncToInt(x + pw + 1), truncToInt(y)},
                        {truncToInt(x - pw + 1), truncToInt(y)}};
  Integer sum[3] = {0, 0, 0};
  for (const TPoint& q : at) {
    const sBGRA c = *FPreviewImage.seekPixel(clampIndex(q.x, w), clampIndex(q.y, h));
    sum[0] += c.r;
    sum[1] += c.g;
    sum[2] += c.b;
  }
  // The carried colour moves towards the average by at most this much per dab and channel. With
  // PenEnv 50 the step is 5, so 200 heading for 255 becomes 205; a difference below the step snaps
  // to the average, which avoids swinging around it.
  const Single step = s.PenEnv() / 10;
  Single* pen[3] = {&wc.penCol.R, &wc.penCol.G, &wc.penCol.B};
  for (int i = 0; i < 3; ++i) {
    const Single avg = Single(sum[i] / 4);
    Single& c = *pen[i];
    if (std::fabs(avg - c) < step) {
      c = avg;
    } else {
      c += avg > c ? step : -step;
    }
  }
  const Cardinal col = Cardinal(truncByte(wc.penCol.R)) << 16 |
                       Cardinal(truncByte(wc.penCol.G)) << 8 | Cardinal(truncByte(wc.penCol.B));
  // Turns the percentage into a weight out of 255, so 50 gives 127, and mixes the picked-up colour
  // over the ramped one.
  putPixelLegacy(&wc.blendCol[1], col, Cardinal(truncToInt(s.PenEnv() * 2.55f)));
  FPreviewImage.drawCircle(x, y, pw, wc.blendCol[1].word(), density * s.getOpaque(), true,
                           s.PenIfEdge());
}

// --- generations 4 and 5

void TBrushStrokePreview::DrawSample4() {
  if (!FShapeRender4) return;
  CPenShapeObj& nib = *FPenShape;
  const Integer h = height(), imageH = FPreviewImage.m_dwHeight;
  if (nib.hasImage() && nib.imageRadius > 0) {
    // Only ever lowers the zoom, so that the scaled radius is at most about the image height:
    // radius 200 in an image 60 high allows 30 percent.
    nib.changeZoom(std::min(nib.zoomRate, roundToInt(double(imageH) * 100 / nib.imageRadius)));
  } else {
    nib.setRadiusSingle(std::max(std::min(nib.getRadiusSingle(), Single(imageH / 4)), 0.5f));
  }
  FShapeRender4->setStroke(FStrokeManager3.get());
  FShapeRender4->changeRenderAttr(FPenRenderAttr, 7);
  FShapeRender4->setPenShapeObj(&nib, true, true, true);
  FStrokeManager4->reset(0, &FPreviewImage, &FAlphaImage, FBlurSourceImage.get(),
                         FStrokeManager3.get());
  FStrokeManager4->setParam(FStrokeParam);
  const Integer r = nib.hasImage()
                        ? std::min(h / 2, roundToInt(double(nib.imageRadius) * nib.zoomRate / 100))
                        : std::min(h / 2, roundToInt(nib.getRadiusSingle()));
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(width(), h, r, 5);
  if (path.empty()) return;
  const PenSurfaceScope surface(FStrokeManager3->penSurface());
  FStrokeManager4->start({Single(r), Single(h / 2), 0}, kEraseWhite);
  // Types outside this generation's block leave the background without a stroke.
  if (FBrushType < pmPencil4 || FBrushType > pmDodge4) return;
  if (FBrushType == pmPencil4) FAlphaImage.PixelFill(0);
  for (const TBrushSamplePoint& pt : path) {
    // Each point is drawn as soon as it is added, so the engine's steps follow the path order.
    FStrokeManager4->add({pt.x, pt.y, pt.pressure});
    FStrokeManager4->stroker();
  }
  if (FBrushType == pmPencil4) PaintCoverage();
}

void TBrushStrokePreview::DrawSample5() {
  if (!FShapeRender5) return;
  CPenShapeObj& nib = *FPenShape;
  const Integer h = height();
  if (nib.hasImage() && nib.imageRadius > 0) {
    nib.changeZoom(std::min(nib.zoomRate, roundToInt(double(h) * 100 / nib.imageRadius)));
  } else {
    nib.setRadiusSingle(std::max(std::min(nib.getRadiusSingle(), Single(h / 4)), 0.5f));
  }
  FShapeRender5->setStroke(FStrokeManager3.get());
  FShapeRender5->changeRenderAttr(FPenRenderAttr, 7);
  FShapeRender5->setPenShapeObj(&nib, true, true, true);
  FStrokeManager5->InitStroke(0, &FPreviewImage, &FAlphaImage, FStrokeManager3.get());
  FStrokeManager5->setParam(FStrokeParam);
  // Repeated after setParam, so that smoothing and interpolation are fixed for the sample whatever
  // the brush's stroke parameters bring.
  FStrokeManager5->setSmoothLevel(0);
  FStrokeManager5->setInterpolateType(iptLinear);
  const Integer r = nib.hasImage()
                        ? std::min(h / 2, roundToInt(double(nib.imageRadius) * nib.zoomRate / 100))
                        : std::min(h / 2, roundToInt(nib.getRadiusSingle()));
  // Samples every 4 pixels, where the older generations use 5.
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(width(), h, r, 4);
  if (path.empty()) return;
  const PenSurfaceScope surface(FStrokeManager3->penSurface());
  FStrokeManager5->start({Single(r), Single(h / 2), 0}, nullptr, 0, 0, kEraseWhite);
  if (FBrushType < pmPencil5 || FBrushType > pmAirBrush5) return;
  if (FBrushType == pmPencil5) FAlphaImage.PixelFill(0);
  for (const TBrushSamplePoint& pt : path) {
    FStrokeManager5->add({pt.x, pt.y, pt.pressure});
    FStrokeManager5->stroker();
  }
  if (FBrushType == pmPencil5) PaintCoverage();
}

// --- generation 6

void TBrushStrokePreview::DrawSample6() {
  const Integer h = height();
  const Cardinal color = FStrokeManager3->DrawColor();
  // SetColor changes only the stroke state, so the colour is copied from there for each drawing.
  FBrushParam.color = sBGRA::fromWord(color);
  FStrokeManager6->SetInterpolateMode(simRaw);
  const Single saved = FBrushParam.diameter;
  // Caps the diameter at half the height, 30 for a height of 60. The cap must be in place before
  // SetBrushParam, and Restore puts the brush's own value back on every return so that a later,
  // taller preview starts from it.
  FBrushParam.diameter = std::max(std::min(Single(h) * 0.5f, saved), 0.5f);
  struct Restore {
    TBrushParam& p;
    Single d;
    ~Restore() { p.diameter = d; }
  } restore{FBrushParam, saved};
  FStrokeManager6->InitStroke(false);
  FStrokeManager6->SetDrawMode(pdmBrush);
  FStrokeManager6->SetBrushParam(FBrushParam);
  FStrokeManager6->SetStrokeTarget(&FAlphaImage, &FPreviewImage, nullptr, {0, 0}, false);
  const Single diameter = FBrushParam.diameter, minimum = FBrushParam.minimumDiameter;
  // The margin follows the smallest dab, as the ends carry little pressure: diameter 40 with
  // minimum 0.5 gives 40 * 0.35 * 0.5 = 7.
  const Integer r = roundToInt(std::min(Single(h / 2), diameter * 0.35f * minimum));
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(width(), h, r, 4);
  if (path.empty()) return;
  if (FBrushType != pmPencil6 && (FBrushType < pmEraser6 || FBrushType > pmAirBrush6)) return;
  if (FBrushType == pmPencil6) FAlphaImage.PixelFill(0);
  const Single gamma = FBrushParam.pressureGamma;
  TStrokePacket packet;
  for (std::size_t i = 0; i < path.size(); ++i) {
    packet.info = i == 0 ? siBeginStroke : siStroking;
    packet.x = path[i].x;
    packet.y = path[i].y;
    // The gamma is applied before the packet is sent: pressure 0.5 with gamma 2 goes in as 0.25.
    packet.pressure = Single(std::pow(double(path[i].pressure), double(gamma)));
    packet.tilt = 0;
    // Sends a copy, so packet still holds the last point for the closing packet whatever the call
    // does to its argument.
    TStrokePacket sent = packet;
    FStrokeManager6->AddStrokePacket(sent);
  }
  // Ends the stroke at the last point with its pressure; the pencil's coverage is coloured only
  // after this.
  packet.info = siEndStroke;
  FStrokeManager6->AddStrokePacket(packet);
  if (FBrushType == pmPencil6) PaintCoverage();
}

// --- the widget

void TBrushStrokePreview::paintEvent(QPaintEvent*) {
  if (!FPreviewImage.isEnable()) return;
  QPainter p(this);
  platform::qt::QPainterTarget target(p, size());
  target.blit(FPreviewImage.pixelRows(), 0, 0);
}

void TBrushStrokePreview::resizeEvent(QResizeEvent* event) {
  TPresetPreview::resizeEvent(event);
  const Integer w = width(), h = height();
  // The images only grow: going from 200 x 40 to 100 x 60 makes them 200 x 60. Both get the same
  // size, which PaintCoverage relies on, and never less than 1 x 1.
  if (FPreviewImage.m_dwWidth < w || FPreviewImage.m_dwHeight < h || !FPreviewImage.isEnable()) {
    const Integer nw = std::max({w, FPreviewImage.m_dwWidth, 1});
    const Integer nh = std::max({h, FPreviewImage.m_dwHeight, 1});
    FPreviewImage.Resize(nw, nh);
    FAlphaImage.Resize(nw, nh);
  }
  // Needed even when the images are kept, because the path and background depend on the widget's
  // size.
  DrawSample();
}

}  // namespace vg::ui
