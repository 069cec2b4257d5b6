// The version-5 pen renderer: single dabs of an elliptic (or image) nib whose density falls
// from the centre along the version-5 grade table, into the 8-bit flow plane (pencils) or the
// 32-bit flow image, through the current pen surface's setters; water colour carries a colour
// picked up from the canvas, the eraser lowers alpha.
#pragma once

#include <vector>

#include "brush/brushParam.h"
#include "brush/gradeMap5.h"
#include "brush/penBitmapShape5.h"
#include "brush/penParam.h"
#include "brush/strokeParam.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TStroke;
class TMTC;
class TChannel;
class CPenShapeObj;
class IPaintSelection;

// The dab being drawn.
struct SPenRenderParam5 {
  TPointF pos{};
  sFSize size{};
  Single pres = 0;
  sRect rect{};
  TPoint ofs{};
  sBGRA color{};
};

// The nib ellipse of a radius: half-width W, half-height H and the shear s of the column form
// (vertical offsets from y = y0 + s (x - x0)) or the row form (horizontal offsets).
struct SEllipseShear {
  Single W = 0, H = 0, s = 0;
  bool column = true;
};
SEllipseShear calcEllipseShear(const SPenParam& p, Single r);

// Plain reference of the round-nib kernels: the weights 0..255 (row-major over target, 0 where
// nothing is put) of one dab of ellipse e at pos, by the small kernel below radius minR and the
// column or row form above it.
void renderRoundWeightsRef(const SEllipseShear& e, TPointF pos, Single r, Single minR,
                           bool antiAlias, const CGradeMapObj5& map, sSize target,
                           std::vector<Integer>& weights);

// The round-nib kernels take eight interior pixels at a time where the processor has AVX2; off,
// they take them one by one (the tests check both forms). Answers the setting in force.
bool roundNibWideForm();
void setRoundNibWideForm(bool on);

class CPenRender5 {
 public:
  CPenRender5(TStroke* stroke, bool useStdOnly);
  CPenRender5(const CPenRender5&) = delete;
  CPenRender5& operator=(const CPenRender5&) = delete;

  TStroke* setStroke(TStroke* stroke);
  TStroke* getStroke() const { return FStroke; }
  bool setPenShapeObj(CPenShapeObj* shape, bool takeGrade, bool takeParam, bool takeAttr);
  bool changePenParam(const SPenParam& p);
  bool changePenAttr(const SPenAttr& a);
  bool changeGradeParam(const SGradeMapParam& g) { return FMapObj.setParam(g); }
  // ren and shp 255 and sub below 0 leave their field; the render type is always stored.
  bool changeMode(Byte ren, Byte shp, Integer sub, Byte rentype);
  bool changeRenderMode(const SPenRenderAttr& a);
  bool changeRenderParam(const SPenRenderAttr& a, Integer mask);
  bool changeRenderAttr(const SPenRenderAttr& a, Integer mask);
  bool updatePenColor();

  void getPenParam(SPenParam& p) const { p = FPenParam; }
  void getPenAttr(SPenAttr& a) const { a = FPenAttr; }
  void getPenColor(SPenColor& c) const { c = FPenColor; }
  void getRenderAttr(SPenRenderAttr& a) const { a = FRenderAttr; }
  void getGradeParam(SGradeMapParam& g) const { g = FMapObj.param(); }
  const CGradeMapObj5& GradeMap() const { return FMapObj; }
  ePenRenderMode getRenderMode() const { return FRenderAttr.renderMode; }
  void setPenDrawMode(TPenDrawMode m) { FPenDrawMode = m; }

  bool isEnbRender1() const {
    return (FRenderAttr.renderType & kRenderTypeFlowAlpha) != 0 || FPenDrawMode == pdm1Channel;
  }
  Single getRadius() const;
  Single getMinRadius() const;
  Single calcPenSpace(Single r, Single space) const;
  void getRenderingSize(sSize& sz) const;

  void startRender(TMTC* image, Single x, Single y, Single p, const IPaintSelection* mask,
                   Integer maskOffsetX, Integer maskOffsetY, Cardinal eraseColor);
  void endRender();
  bool Rendering(TMTC* image32, TChannel* image8, const SStrokeData& dab, Single r,
                 Cardinal colour);
  bool render1chPen(TChannel* ch, const SStrokeData& dab, Single r, Byte value);
  bool render4chPen(TMTC* img, const SStrokeData& dab, Single r, Cardinal colour);
  const SPenRenderParam5& dab() const { return FRenderParam; }
  const CPenBitmapShape5& BitmapShape() const { return FBitmapShape; }

 private:
  bool setRenderParam(sSize target, const SStrokeData& dab, Single w, Single h, Cardinal colour);
  void startWaterColor(TMTC* image, Single x, Single y);
  sBGRA sampleWaterColorPixel(const TMTC* image, Integer x, Integer y, sBGRA pen) const;
  // Weights 0..255 of the round nib's pixels, handed to put(x, y, weight).
  template <class Put>
  void renderSmallDab(const SEllipseShear& e, sSize target, Put&& put) const;
  template <bool Column, class Put>
  void renderShearDab(const SEllipseShear& e, sSize target, Put&& put) const;
  template <class Put>
  void renderRound(Single r, Single minR, sSize target, Put&& put) const;
  void renderStdDab4(TMTC* img, Single r, Single pres);
  void renderWaterColorDab(TMTC* img, Single r, Single pres);
  // The image nib's map at the dab's zoom and the dab's box; false when nothing is drawn.
  bool prepareImageDab(sSize target, const SStrokeData& dab, Single r, Cardinal colour);
  template <class Put>
  void renderImageDab(Put&& put) const;

  TStroke* FStroke;
  const IPaintSelection* FMaskData = nullptr;
  TPoint FMaskOffset{};
  SPenParam FPenParam{};
  SPenAttr FPenAttr{};
  SPenColor FPenColor{};
  CGradeMapObj5 FMapObj;
  CPenBitmapShape5 FBitmapShape{&FMapObj};
  CPenShapeObj* FShapeObj = nullptr;
  bool FUseBitmap = false;
  Integer FBitmapZoom = 0;
  SPenRenderAttr FRenderAttr{};
  SPenRenderParam5 FRenderParam;
  SEllipseShear FEllipse;
  Cardinal FEraseColor = 0;
  bool FUseStdOnly;
  TPenDrawMode FPenDrawMode = pdmBrush;
};

}  // namespace vg
