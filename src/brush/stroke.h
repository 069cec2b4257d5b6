// TStroke: the stroke state of the first painting generations: what is drawn (draw mode,
// colours, opacity, air map, tone, gradation and mask protection), how the pen responds (size,
// minimum size, pressure switches, gamma, effect, environment, speed, spacing), the last eight
// pen samples and the rectangles a stroke has touched. One object serves a whole document.
#pragma once

#include <array>

#include "brush/strokeParam.h"
#include "core/colorConv.h"
#include "core/modedef.h"
#include "core/penPixel.h"
#include "core/penTC.h"
#include "core/types.h"

namespace vg {

class TChannel;
class CBlockVMTC;

// Stroke points further than this outside their image come from damaged recordings.
inline constexpr Single kFarOutside = 65536.0f;

// Empty when x0 = y0 = 65535 and x1 = y1 = −65535.
struct SUpdateRange {
  Single x0 = 65535, x1 = -65535, y0 = 65535, y1 = -65535;
};

struct SWaterColorWork {
  sBGRA firstCol{};
  sBGRA blendCol[2]{};
  sfRGBA penCol{};
};

class TStroke {
 public:
  explicit TStroke(Integer ver = 0);
  virtual ~TStroke();
  TStroke(const TStroke&) = delete;
  TStroke& operator=(const TStroke&) = delete;

  // ---- Virtual operations
  virtual void SetDrawColor(Cardinal color);
  virtual void SetDrawLayer(Integer index) { m_drawLayer = index; }
  virtual void setFgCol(Cardinal cc) { m_drawColor = cc; }
  virtual void setBgCol(Cardinal cc) { m_bgCol = cc; }
  virtual void setOpaque(Single v);
  // Store the switch, reselect the pixel setters when updt; answer whether it differed.
  virtual bool switchScreenTone(bool sw, bool updt);
  virtual bool switchGradation(bool sw, bool updt);
  virtual bool switchMaskProtection(bool sw, bool updt);
  virtual bool isScreenToneSupported() const;
  virtual bool isGradationSupported() const;

  // ---- Setters that mark the stroke changed when the value differs
  void SetDrawMode(TDrawMode dm);
  void SetPenMin(Single size);
  void SetPenIfSize(bool enabled);
  void SetPenIfTrans(bool enabled);
  void SetPenIfEdge(bool enabled);
  void SetPenEffect(Single effect);
  void SetPenEnv(Single env);
  void SetPenSpeed(Single speed);
  void SetPenWidth(Single width);  // then clamped to 0.1..500
  void SetPenGamma(Single gamma);  // clamped to 0.01..6

  // ---- Classic stroke start and dab line (strokeLine.cpp)
  // Counters, progress and the whole-stroke range reset, every sample (x, y, 0), then the draw
  // mode's start (water colour's first colour, the rub pen's first tip, the lightness curve).
  void initBeginStroke(const TMTC* ADstImage, Single _x, Single _y, Single _p, Cardinal ABGColor);
  // The first generation's start: the samples shifted by (AShiftX, AShiftY), the mode's start
  // at the point as given.
  void InitBeginStrokeOld(const TMTC* dst, Single _x, Single _y, Single _p, Cardinal ABGColor,
                          Single AShiftX, Single AShiftY);
  // The brush preview's start: a white layer background, the whole-stroke range kept.
  void InitPreviewStroke(Single AX, Single AY, Single AP, const TMTC* ADstImage);
  // Takes a sample; unless raw points are on, sample 1 becomes the midpoint of 0 and 2.
  void AddStroke(Single x, Single y, Single p);
  // Draws the segment from (x1, y1) to (x2, y2) in unit steps along its longer axis, a dab of
  // the draw mode on every l-th step of the stroke, into the flow image and its 8-bit plane;
  // the layer's level-0 image feeds the blur and its blend mode gives the erase colour. A
  // segment with an end that is not finite or lies more than 65536 px outside the flow image
  // draws nothing.
  void DrawLine(Single x1, Single y1, Single p1, Single x2, Single y2, Single p2, TMTC* imageflow,
                TChannel* alphaflow, const CBlockVMTC* layerImage, TLayerMode layerMode);
  // The dab interval of a segment from pressure p1 to p2.
  Integer dabInterval(Single p1, Single p2) const;

  // ---- Rub pen tips: tip 0 captured at the start; the single rub pen recaptures tip 0 at
  // every new whole-pixel position, the double one alternates between the two tips. Each
  // next answers whether the position moved.
  void initRubPen(const TMTC* dst, Single x, Single y, Single p, Single r);
  bool nextSingleRubPen(const TMTC* dst, Single x, Single y, Single r);
  bool nextDoubleRubPen(const TMTC* dst, Single x, Single y, Single r);
  bool nextDoubleRubPen(const TMTC* dst, Single x, Single y);  // the stroke's width
  // Nil outside 0..1.
  CPenTC* getPenTC(Integer idx);
  // The capture made one step before the newest; nil before the second capture.
  CPenTC* getLastPenTC();

  // ---- Setters without the mark
  void SetMaskFGValue(Cardinal v) { m_MaskFGValue = v; }
  void SetMaskBGValue(Cardinal v) { m_MaskBGValue = v; }
  void setPenSpacing(Single sp);  // clamped to 0.02..2
  void setPenProgress(Single v) { m_penProgress = v; }
  void SetChanged(bool ifChanged) { m_changed = ifChanged; }

  // ---- Adders
  void SetPenMinAdd(Single add);     // clamped to 0..100
  void SetPenEffectAdd(Single add);  // clamped to 0..100
  void SetPenEnvAdd(Single add);     // clamped to 0..100
  void SetPenSpeedAdd(Single add);   // clamped to 0..100
  void SetPenWidthAdd(Single add);   // clamped to 0.1..500
  void AddPenProgress(Single add) { m_penProgress += add; }
  void IncPenCount() { ++m_penCount; }

  // ---- Readers
  Single getPenSpacing() const;
  Single getOpaque() const;
  Integer OpaqueDWORD() const;
  bool IfPenMinEnabled() const;
  bool IfPenIfSizeEnabled() const;
  bool IfPenIfTransEnabled() const;
  bool IfPenIfEdgeEnabled() const;
  bool IfPenEffectEnabled() const;
  bool IfPenEnvEnabled() const;
  bool IfPenSpeedEnabled() const;
  bool IfPenWidthEnabled() const { return true; }
  bool IfPenGammaEnabled() const { return true; }
  // The dab radius for pressure p.
  Single GetPenWidth(Single p) const;

  void initPenSetting(TDrawMode dm);
  // The start step of the draw mode at (x, y) on the destination image.
  void startDrawMode(const TMTC* dst, Single x, Single y, Single p);
  // The water-colour dab of the classic line at (cx, cy): the colour run, the pick-up of the
  // colours around the dab, and the circle.
  void drawWaterColourDab(TMTC* img, Single cx, Single cy, Single p, bool trans);

  void getSD(SStrokeData& sd, Integer idx) const;
  void getLastSD(SStrokeData& sd) const { sd = strokeData[0]; }
  void setStrokePos(Single x1, Single y1, Single p1, Single x2, Single y2, Single p2);

  // The squares of half side penWidth + 2 around samples 1 and 2: the newest segment's range,
  // also added to the whole stroke's.
  void MinimumRectUpdate();
  void GetMinimumMoveRange(sBox& box) const;
  void GetMinimumStrokeRange(sBox& box) const;

  // ---- Properties read through their fields
  Cardinal FgCol() const { return m_drawColor; }
  Cardinal BgCol() const { return m_bgCol; }
  Cardinal DrawColor() const { return m_drawColor; }
  Integer DrawLayer() const { return m_drawLayer; }
  TDrawMode DrawMode() const { return m_drawMode; }
  eAirMap AirMap() const { return m_abMap; }
  bool Changed() const { return m_changed; }
  bool isScreenToneON() const { return m_bUseTone; }
  bool isGradationON() const { return m_bUseGradation; }
  bool isMaskProtected() const { return m_bProtectMask; }
  bool rawPointMode() const { return m_bRawPoint; }
  bool drawShapeMode() const { return m_bDrawShape; }
  Cardinal MaskFGValue() const { return m_MaskFGValue; }
  Cardinal MaskBGValue() const { return m_MaskBGValue; }
  bool PenIfSize() const { return m_penIfSize; }
  bool PenIfTrans() const { return m_penIfTrans; }
  bool PenIfEdge() const { return m_penIfEdge; }
  Single PenMin() const { return m_penMin; }
  Single PenWidth() const { return m_penWidth; }
  Single PenGamma() const { return m_penGamma; }
  Single PenEffect() const { return m_penEffect; }
  Single PenEnv() const { return m_penEnv; }
  Single PenSpeed() const { return m_penSpeed; }
  Integer PenCount() const { return m_penCount; }
  Single PenProgress() const { return m_penProgress; }
  Cardinal PenPutCount() const { return m_penPutCount; }
  Integer VersionID() const { return m_versionID; }
  sBGRA ActiveLayerBg() const { return curLayerBG; }
  const SWaterColorWork& WCWork() const { return m_wcWork; }
  // The pen surface this stroke's pens write through: its setters, air map and gamma curve and
  // the selection, tone and gradation of the document it was bound to at its begin.
  TPenSurface& penSurface() { return m_surface; }
  const TPenSurface& penSurface() const { return m_surface; }
  // Builds the darken and lighten pens' lightness curve for exponent into the stroke's own
  // table, which its surface reads.
  void buildPenGamma(Single exponent);

  SUpdateRange updtRange;
  SUpdateRange updtRangeAll;
  std::array<SStrokeData, 8> strokeData{};
  Cardinal m_bgCol = 0x00FFFFFF;
  Single m_opaque = 1;
  eAirMap m_abMap = ABMAP_LINEAR;
  bool m_bUseTone = false;
  bool m_bUseGradation = false;
  bool m_bRawPoint = false;
  bool m_bDrawShape = false;
  bool m_bProtectMask = false;
  bool m_changed = false;
  Cardinal m_drawColor = 0;
  Integer m_drawLayer = -1;
  TDrawMode m_drawMode = DM_PEN;
  Cardinal m_MaskFGValue = 255;
  Cardinal m_MaskBGValue = 0;
  bool m_penIfSize = false, m_penIfTrans = false, m_penIfEdge = false;
  Single m_penMin = 0;
  Single m_penWidth = 0.1f;
  Single m_penGamma = 1;
  Single m_penEffect = 0, m_penEnv = 0, m_penSpeed = 0;
  Integer m_penCount = 0;
  Single m_penProgress = 0;
  Single m_penSpacing = 0.5f;
  Cardinal m_penPutCount = 0;
  Integer m_versionID = 0;
  TPoint lastPos;
  sBGRA curLayerBG{};
  Integer actPenTC = -1;
  std::array<CPenTC, 2> penTC;
  SWaterColorWork m_wcWork;

 private:
  std::array<Integer, kAirMapSize> m_penGammaTable{};
  TPenSurface m_surface;
};

}  // namespace vg
