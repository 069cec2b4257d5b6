// The version-4 stroke manager: each pen sample passes the corrector, and stroker walks the
// newest corrected segment in unit steps along its longer axis, placing a dab with the
// version-4 renderer every few steps (the dab interval runs on across segments). It keeps the
// rectangles changed by the last walk and by the whole stroke.
#pragma once

#include "brush/penRender.h"
#include "brush/strokeCorrect.h"
#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

class TStroke;
class TMTC;
class TChannel;
class CBlockVMTC;

// x0 and y0 rounded down to even, x1 and y1 up to even, as a box.
void rectToEvenBox(const sRect& rect, sBox& box);
// The rectangle (cx - rx - 2, cy - ry - 2, cx + rx + 2, cy + ry + 2) taken into the rectangles
// of the last drawing call and of the whole stroke: both become it before the stroke's first
// dab; otherwise the call's restarts with it when asked, or takes the union, as the stroke's
// does.
void addStrokeUpdateRect(sRect& part, sRect& all, bool beforeFirstDab, Integer cx, Integer cy,
                         Integer rx, Integer ry, bool restart);
// Zeroes the box of the channel, or all of it without a box.
void clearChannelBox(TChannel* ch, const sBox* box);

class CStrokeMngr {
 public:
  CStrokeMngr(TStroke* stroke, CPenRender* render);

  void setObject(TStroke* stroke, bool inDraw);
  void setRender(CPenRender* render) { penRender = render; }
  CPenRender* getRender() const { return penRender; }
  TStroke* getObject() const { return Fstroke; }
  void setTarget(TMTC* image, TChannel* channel, const CBlockVMTC* srcImage);
  void setPenShapeObj(CPenShapeObj* shape);
  eCorrectType getCorrection() const { return correcter.getType(); }
  void setCorrection(eCorrectType t) { correcter.setType(t); }
  void setParam(const SStrokeParam& p) { strokeParam = p; }
  void getParam(SStrokeParam& p) const { p = strokeParam; }
  void setInfluenceOpaque(bool v) { FIsInfluenceOpaque = v; }

  bool reset(Integer layerIndex, TMTC* image, TChannel* channel, const CBlockVMTC* srcImage,
             TStroke* stroke);
  bool start(const SStrokeData& sd, Cardinal eraseColor);
  bool add(const SStrokeData& sd) { return correcter.add(sd); }
  bool getLast(SStrokeData& sd) const { return correcter.getLast(sd); }
  // Walks the newest segment; the number of dabs placed.
  Integer stroker();
  void syncStroke();
  void getUpdateBox(sBox& box) const { rectToEvenBox(updtRect, box); }
  void getUpdateAllBox(sBox& box) const { rectToEvenBox(updtRectAll, box); }
  // Clears the box (nil: all) of the target channel when forced or the dabs go there.
  void clearFlowAlpha(const sBox* box, bool force);
  void endStroke();

  Integer PenCount() const { return penCount; }
  Integer PenPutCount() const { return penPutCount; }
  TPointF LastPos() const { return lastPos; }
  Integer LayerIndex() const { return layerIdx; }

 private:
  bool putDab(Single x, Single y, Single r, Single w);
  void addUpdateRect(Integer cx, Integer cy, Integer rx, Integer ry, bool restart);

  TMTC* FTargetImage = nullptr;
  TChannel* FTargetChannel = nullptr;
  const CBlockVMTC* FSrcImage = nullptr;
  bool FIsInfluenceOpaque = true;
  TStroke* Fstroke;
  CPenRender* penRender;
  SStrokeParam strokeParam{};
  CCorrect correcter;
  sRect updtRect{}, updtRectAll{};
  Integer layerIdx = -1;
  TPointF lastPos{};
  Integer penCount = 0;
  Integer penPutCount = 0;
  bool bDirW = true;
  Integer bDirWold = -1;
};

}  // namespace vg
