// The version-5 stroke pipeline: CSmoother averages positions over a window of pen samples,
// CInterpolater joins the smoothed samples by straight segments or a uniform cubic B-spline,
// and CStrokeMngr5 walks each piece placing dabs at a spacing that follows the dab radius,
// handing them to the version-5 renderer; it keeps the rectangles changed by the last call and
// by the whole stroke.
#pragma once

#include <vector>

#include "brush/penRender5.h"
#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

class TStroke;
class TMTC;
class TChannel;
class IPaintSelection;

// The largest smoothing level a recording may ask for.
inline constexpr Integer kMaxSmoothLevel5 = 100;

class CSmoother {
 public:
  // Stores k when 0 <= k <= kMaxSmoothLevel5; answers whether it was stored.
  bool setSmoothLevel(Integer k);
  Integer smoothLevel() const { return sampleCount; }
  bool start(const SStrokeData& sd);
  bool add(const SStrokeData& sd);
  bool isEnabled() const { return sampleCount >= 0 && !window.empty(); }
  bool getData(SStrokeData& sd, Integer index) const;
  bool getSmoothData(SStrokeData& sd) const { return getData(sd, sampleCount); }
  bool getLastData(SStrokeData& sd) const { return getData(sd, 0); }
  Single getLastDistance() const;

 private:
  void calcAverage();

  Integer sampleCount = 0;
  std::vector<SStrokeData> window;  // 0 the newest
  Integer dataCount = 0;
  bool isFirstCalc = true;
  Single prevXSum = 0, prevYSum = 0;
};

class CInterpolater {
 public:
  CInterpolater();
  bool setType(eInterpolateType t);
  eInterpolateType getType() const { return iptType; }
  bool start(const SStrokeData& sd);
  void add(const SStrokeData& sd);
  void reset() { dataCount = 0; }
  // The points of the newest piece in path order; the pointers live until the next call.
  bool getInterpolatePoints(std::vector<const SStrokeData*>* list);
  // The curve point of the newest piece at t.
  SStrokeData bSplineAt(Single t) const;

 private:
  void subdivide(std::vector<const SStrokeData*>& list, std::size_t index, const SStrokeData* a,
                 const SStrokeData* b, Single t0, Single t1);

  eInterpolateType iptType = iptLinear;
  SStrokeData control[4]{};  // 0 the newest
  std::vector<SStrokeData> store;
  std::size_t used = 0;
  Integer dataCount = 0;
};

class CStrokeMngr5 {
 public:
  CStrokeMngr5(TStroke* stroke, CPenRender5* render);

  void setObject(TStroke* stroke, bool inDraw);
  void setRender(CPenRender5* render) { FPenRender = render; }
  CPenRender5* getRender() const { return FPenRender; }
  void setTarget(TMTC* image, TChannel* channel) {
    FTargetImage = image;
    FTargetChannel = channel;
  }
  Integer getSmoothLevel() const { return strokeParam.smooth; }
  bool setSmoothLevel(Integer l);
  eInterpolateType getInterpolateType() const { return strokeParam.interpolateType; }
  bool setInterpolateType(eInterpolateType t);
  void setParam(const SStrokeParam& p) { strokeParam = p; }
  void getParam(SStrokeParam& p) const { p = strokeParam; }
  void setPenShapeObj(CPenShapeObj* shape);
  void SetDrawMode(TPenDrawMode mode);

  bool InitStroke(Integer layerIndex, TMTC* image, TChannel* channel, TStroke* stroke);
  bool ResetStroke(Integer layerIndex);
  bool start(const SStrokeData& sd, const IPaintSelection* mask, Integer maskOffsetX,
             Integer maskOffsetY, Cardinal eraseColor);
  void add(const SStrokeData& sd);
  bool getLast(SStrokeData& sd) const { return FSmoother.getLastData(sd); }
  // Draws the newest piece of the path; the number of dabs placed.
  Integer stroker();
  void syncStroke();
  void getUpdateBox(sBox& box) const;
  void getUpdateAllBox(sBox& box) const;
  void clearFlowAlpha(const sBox* box, bool force);
  void endStroke();

  Integer PenPutCount() const { return penPutCount; }
  Single ResidueDist() const { return FResidueDist; }
  void setResidueDist(Single v) { FResidueDist = v; }
  Integer LayerIndex() const { return layerIdx; }
  // One segment from a to b (also the unit the stroker draws with).
  Integer renderSegment(const SStrokeData& a, const SStrokeData& b);

 private:
  bool putDab(Single x, Single y, Single r, Single w);
  void addUpdateRect(Integer cx, Integer cy, Integer rx, Integer ry, bool restart);

  TMTC* FTargetImage = nullptr;
  TChannel* FTargetChannel = nullptr;
  TStroke* Fstroke;
  CPenRender5* FPenRender;
  SStrokeParam strokeParam{};
  sRect updtRect{}, updtRectAll{};
  Integer layerIdx = -1;
  Integer penCount = 0;
  Integer penPutCount = 0;
  CSmoother FSmoother;
  CInterpolater FInterpolater;
  Single FResidueDist = 0;
  bool isFirst = true;
  std::vector<const SStrokeData*> FPoints;
};

}  // namespace vg
