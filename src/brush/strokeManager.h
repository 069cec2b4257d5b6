// TStrokeManager: the version-6 engine as the document and the event player see it. It holds
// the brush parameters, takes the pen packets of one stroke one by one, smooths and
// interpolates them when asked, places dabs along the resulting line at a spacing derived from
// the dab size, varies each dab by pressure and by seeded jitter generators, mixes the canvas
// colour into the brush colour as it goes, and has each dab drawn by its shape renderer.
// After every packet StrokePartRect holds the rectangle that packet changed; StrokeRect holds
// the whole stroke's.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "brush/brushParam.h"
#include "brush/shapeRenderer.h"
#include "brush/strokeSmooth.h"
#include "brush/xorShift.h"
#include "core/types.h"

namespace vg {

class CBlockImage;
class TChannel;
class TMTC;

class TStrokeManager {
 public:
  // A zero-filled brush record (not the defaults of TBrushParam::Init), simBSpline, seed 0.
  TStrokeManager();
  virtual ~TStrokeManager() = default;
  TStrokeManager(const TStrokeManager&) = delete;
  TStrokeManager& operator=(const TStrokeManager&) = delete;

  TStrokeInterpolateMode InterpolateMode() const { return FInterpolateMode; }
  void SetInterpolateMode(TStrokeInterpolateMode AMode) { FInterpolateMode = AMode; }

  const TBrushParam& Parameter() const { return FBrushParam; }
  const TRect& StrokeRect() const { return FStrokeRect; }
  const TRect& StrokePartRect() const { return FStrokePartRect; }

  Integer JitterSeed() const { return FSeed; }
  void SetJitterSeed(Integer ASeed) { FSeed = ASeed; }

  Cardinal ShapeRendererVersion() const { return FShapeRenderer.Version(); }
  void SetShapeRendererVersion(Cardinal AVersion) { FShapeRenderer.SetVersion(AVersion); }

  // Copies the whole record, then applies its smoothing level and render mode.
  void SetBrushParam(const TBrushParam& AParam);
  // One field, converted from the value (how the event player applies recorded changes).
  // A value that does not convert leaves the field as it was and answers false.
  bool SetBrushParam(const TBrushParamValue& AValue, TBrushParamType AType);
  void SetBrushColor(sBGRA AColor, sBGRA ABgColor);
  void SetColor(sBGRA AColor);
  // The nib pattern pyramid, referenced only.
  void SetBrushNibRipmap(const TNibRipmap* ARipmap);
  void SetDrawMode(TPenDrawMode ADrawMode);
  // The flow image's 8-bit and 32-bit planes and the selection mask with its offset; none is
  // owned.
  void SetStrokeTarget(TChannel* A8BitImage, TMTC* A32BitImage, CBlockImage* AMaskImage,
                       TPoint AMaskOffset, bool AMaskEnabled);

  // Starts a stroke: empty moving average and rectangles, generators seeded from JitterSeed.
  void InitStroke(bool AProtectAlpha);
  // One packet of the stroke: the first marked siBeginStroke, the last siEndStroke, the
  // others siStroking. In simBSpline mode the begin packet's pressure is set to 0 in the
  // caller's packet (the line starts thin; a stroke that never moves gets its one dab with
  // the first packet's pressure at the end).
  void AddStrokePacket(TStrokePacket& APacket);

  const TShapeRenderer& ShapeRenderer() const { return FShapeRenderer; }
  // The pen surface the stroke's dabs are drawn through.
  TPenSurface& PenSurface() { return FShapeRenderer.PenSurface(); }
  const TStrokeRenderer& StrokeRenderer() const { return FStrokeRenderer; }
  sBGRA DrawColor() const { return FDrawColor; }

  // Spacing to the next dab for a dab of diameter D, roundness q and hardness h.
  Single DabSpacing(Single D, Single q, Single h) const;
  // Half the chord of a circle of diameter a at depth z*a/2 from its centre, with z from the
  // hardness; a quarter of a for small dabs.
  static Single CalcAutoSpace(Single a, Single h);
  // How much of the picked-up colour is left (255 at the start, falling to 0) at stroke
  // distance ATotal: the pick-up fades over diameter x 50 x colorMixInfluence pixels, but
  // never over less than one diameter.
  Byte mixFade(Single ATotal) const;

  // Off by default: along a segment, dabs that cannot reach the targets are not rendered, and
  // runs of them whose spacing needs no random draw are stepped over arithmetically (far or
  // wild packets would otherwise walk millions of dabs off the canvas). On: every dab of a
  // segment goes through RenderDab, the plain walk the skipping one is held to.
  void UsePlainDabWalk(bool AOn) { FPlainDabWalk = AOn; }
  // Dabs of segments stepped one at a time since InitStroke, drawn or not: what the stroke's
  // walk cost, apart from the runs stepped over at once.
  std::uint64_t SingleSteps() const { return FSingleSteps; }

 protected:
  // Draws one dab; DrawRect of the shape renderer then holds what it touched. Replaceable so
  // that a caller can watch the dabs of a stroke.
  virtual void RenderDab(const TShapeRenderParam& AParam);

 private:
  void startStroke(const TStrokePacket& APacket);
  void drawDabAt(const TStrokePacket& P);
  void drawDabLine(const TStrokePacket& A, const TStrokePacket& B);
  void drawInterpolated();
  void updateMixedColor();
  // The colour updateMixedColor makes from ADrawColor after a stroke distance ATotal.
  sBGRA mixedColor(sBGRA ADrawColor, Single ATotal) const;
  // The centres [lo, hiX] x [lo, hiY] outside which a dab of diameter D and roundness q,
  // pushed up to AReach pixels further by spray, cannot touch either target; false when no
  // such bound holds.
  bool dabWindow(Single D, Single q, Single AReach, double& lo, double& hiX, double& hiY) const;
  // Bounds [sLo, sHi] on DabSpacing(D, q, h) for every D in [D0, D1] (D0 <= D1, both above
  // 0); false when no such bound can be given.
  bool spacingRange(Single D0, Single D1, Single q, Single h, Single& sLo, Single& sHi) const;
  // False only when that dab centred at (x, y) cannot touch either target.
  bool dabMayTouch(Single x, Single y, Single D, Single q, Single AReach) const;
  void choosePattern(Single D, Single q);
  sBGRA dabColor() const;
  bool eraseOnLockedAlpha() const;

  TStrokeRenderer FStrokeRenderer;
  TShapeRenderer FShapeRenderer;
  TStrokeInterpolateMode FInterpolateMode = simBSpline;
  TStrokePacket FPrevPacket;
  TBrushParam FBrushParam;
  TRect FStrokeRect, FStrokePartRect, FLineRect;
  Single FLastDrawDistance = 0;
  Single FBeginPressure = 0;
  bool FDrawn = false;
  Single FTotalDistance = 0;
  sBGRA FFirstDrawColor{}, FDrawColor{};
  Integer FSeed = 0;
  bool FProtectAlpha = false;
  bool FPlainDabWalk = false;
  std::uint64_t FSingleSteps = 0;
  TChannel* F8BitTarget = nullptr;
  TMTC* F32BitTarget = nullptr;
  TXorShift DiameterJitterGenerator, OpacityJitterGenerator, RoundnessJitterGenerator,
      AngleJitterGenerator, SprayUJitterGenerator, SprayVJitterGenerator, HueJitterGenerator,
      SaturationJitterGenerator;
};

}  // namespace vg
