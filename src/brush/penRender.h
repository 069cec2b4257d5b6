// The version-4 pen renderer: draws the dabs the version-4 stroke manager places. It keeps
// the current nib (pen parameters and attributes, grade map, image nib), the render
// attributes that choose the dab kind (standard, water colour, blur, eraser, burn and dodge)
// and the pen colours, builds the nib maps, and writes every pixel through the current pen
// surface, so the selection, screen tone, gradation and mask protection apply. A dab whose
// nib maps cannot be built (a radius over 512 px) draws nothing, answers false and warns once
// per stroke.
#pragma once

#include <memory>
#include <vector>

#include "brush/airMap.h"
#include "brush/gradeMap.h"
#include "brush/nibMap.h"
#include "brush/penParam.h"
#include "brush/penShape.h"
#include "core/types.h"

namespace vg {

class TStroke;
class TMTC;
class TChannel;
class CBlockVMTC;
class CPenTC;

// A dab position and its pressure.
struct SPenLocus {
  Single x = 0, y = 0, z = 0;
};

// The dab being drawn (16.16 unless said).
struct SPenRenderParam {
  TPoint pos;
  TPoint sizeR;
  fixp pres = 0;
  sRect rect;  // clipped pixel box, right and bottom exclusive
  TPoint ofs;  // how far clipping moved the box's top-left (pixels)
  sBGRA color{};
};

class CPenRender {
 public:
  CPenRender(TStroke* stroke, bool useStdOnly);
  ~CPenRender();
  CPenRender(const CPenRender&) = delete;
  CPenRender& operator=(const CPenRender&) = delete;

  TStroke* getStroke() const { return Fstroke; }
  TStroke* setStroke(TStroke* stroke);
  void getRenderAttr(SPenRenderAttr& out) const { out = renderAttr; }
  void getGradeParam(SGradeMapParam& out) const { out = mapObj.param(); }
  void getPenColor(SPenColor& out) const { out = penColor; }
  void getPenParam(SPenParam& out) const { out = penParam; }
  void getPenAttr(SPenAttr& out) const { out = penAttr; }
  void getPenShapeData(SPenShapeData& out) const;
  const CGradeMapObj& GradeMap() const { return mapObj; }
  const CPenShape& ShapeMap() const { return shapeMap; }
  const CPenShapeObj* PenShapeObj() const { return shapeObj; }
  bool ShapeDirX() const { return bShapeDirX; }
  void SetShapeDirX(bool v) { bShapeDirX = v; }

  // ---- Setters; true when a stored value changed.
  bool changePenParam(const SPenParam& p);
  bool changePenAttr(const SPenAttr& p);
  bool changePenColor(const SPenColor& p);
  bool changeGradeParam(const SGradeMapParam& p);
  bool setPenShapeData(const SPenShapeData& d);
  bool setPenShapeObj(CPenShapeObj* obj, bool grade, bool prm, bool atr);
  // ren and shp 255 and sub below 0 leave their field; the render type is always set.
  bool changeMode(Byte ren, Byte shp, Integer sub, Byte rentype);
  bool changeRenderMode(const SPenRenderAttr& attr);
  bool changeRenderParam(const SPenRenderAttr& attr, Integer mask);
  bool changeRenderAttr(const SPenRenderAttr& attr, Integer mask);
  // The colours from the stroke; false without a stroke.
  bool updatePenColor();
  void setBlurParam(Single r, const CBlockVMTC* img);

  // ---- Queries of the stroke manager
  bool isEnbRender1() const { return (renderAttr.renderType & kRenderTypeFlowAlpha) != 0; }
  Single getPenRadius() const;
  Single getPenMinRadius(Single r) const;
  Single calcPenSpacing(Single r, Single spc) const;
  void calcEffectivePenSize(Single r, sSize& size) const;

  // ---- Drawing
  void startRender(TMTC* tc, Single x, Single y, Single p, Cardinal eraseColor);
  bool render(TMTC* tc, const SPenLocus& locus, Single r, Cardinal col);
  bool render1(TChannel* ch, const SPenLocus& locus, Single r, Cardinal col);
  bool renderPen1(TChannel* ch, const SPenLocus& locus, Single r, Cardinal col);
  void endRender();

  const SPenRenderParam& dab() const { return renderParam; }
  Integer blurLength() const { return blurLen; }

 private:
  bool prepareDab(sSize target, const SPenLocus& locus, Single rx, Single ry, Cardinal col);
  bool prepareShapedDab(sSize target, const SPenLocus& locus, Single r, Cardinal col);
  bool updateShape(Single r);
  bool buildShape();
  Integer applyAntiOff(Integer v) const;
  fixp weightAt(Integer x, Integer y) const;
  fixp weightAtReady(Integer x, Integer y) const;
  void drawStdDab(TMTC* tc);
  void drawStdDab1(TChannel* ch);
  void drawEraseDab(TMTC* tc);
  void drawGammaDab(TMTC* tc);
  void drawBlurDab(TMTC* tc);
  template <bool Weighted>
  void blurDab(TMTC* tc);
  void drawWaterColourDab(TMTC* tc);
  void drawSpreadDab(TMTC* tc);
  void drawFingerDab(TMTC* tc);
  bool drawRubDab(TMTC* tc, const CPenTC* tip);
  void startWaterColour(TMTC* tc, Single x, Single y);
  void warnOnce();

  TStroke* Fstroke;
  CGradeMapObj mapObj;
  CPenShapeObj* shapeObj = nullptr;
  SPenParam penParam{};
  SPenAttr penAttr{};
  SPenColor penColor{};
  CPenShape shapeMap;
  bool bShapeDirX = false;
  bool bShapeImg = false;
  Integer shapeImgR = 0;
  SPenRenderAttr renderAttr{};
  SPenRenderParam renderParam;
  Cardinal FEraseColor = 0;
  bool FUseStdOnly;
  const CBlockVMTC* refImage = nullptr;
  Integer blurLen = 0;
  bool FWarned = false;
  // The lightness curve of the gamma dabs, built at each stroke's start.
  TPenGammaTable FGamma{};
};

}  // namespace vg
