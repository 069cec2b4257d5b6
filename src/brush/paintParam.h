// TPaintParam: one brush setting set: the pen method with every value the user can set for
// it, its name and icon. It carries a brush between the tool palette, the presets and every
// engine generation's records, and reads all of them back.
#pragma once

#include <string>
#include <vector>

#include "brush/brushParam.h"
#include "brush/gradeMap.h"
#include "brush/paintMode.h"
#include "brush/penParam.h"
#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

class TStroke;

class TPaintParam {
 public:
  explicit TPaintParam(TPaintMode mode = pmPencil6);

  // Every value of the mode's default row; the nib pyramid, nib id, shape width and scale,
  // auto space, angle direction and the jitters keep what they hold.
  void SetDefaultParam(TPaintMode mode);
  // Compares the settings the mode supports (name, icon, gradation and tone never).
  bool isSameParameters(const TPaintParam& other) const;

  // ---- Sizes
  Single GetDiameter() const;
  void SetDiameter(Single d);
  Single GetRadius() const;
  void SetRadius(Single r);
  Single GetRealRadius() const;
  Single GetRealRadiusMin() const;
  Single GetRealRadiusMax() const;
  Single GetScaleMin() const;
  Single GetScaleMax() const;
  void SetShapeImageScale(Single x);

  // ---- Image nib: width × height bytes, each 255 minus the source byte. A side of 0 is no
  // image nib.
  void SetShapeImage(const Byte* packed, sSize size);
  bool hasShapeImage() const { return FUseShapeImage; }

  // ---- Reading (true on success)
  bool Read(const TPaintParam* other);
  bool Read(const TStroke* stroke);
  bool Read(const SPenParamKX2& p);
  bool Read(const TkX2PenAttr& p);
  // A recorded version-4/5/6 engine state with a round nib given by its records: false, nothing
  // changed, when the render attributes name no paint mode.
  bool Read(const SPenRenderAttr& attr, const SStrokeParam& stroke, const SGradeMapParam& grade,
            const SPenParam& pen, const SPenAttr& penAttr);

  // ---- Writing
  bool Write(TStroke* stroke, bool updateExPaint) const;
  bool Write(SStrokeParam& p) const;
  bool Write(SPenRenderAttr& p) const;
  bool Write(SPenParam& p) const;
  bool Write(SPenAttr& p) const;
  // False when the air map has no profile (pamFlat, pamNo): the record then holds the fallback.
  bool Write(SGradeMapParam& p) const;
  bool Write(TkX2PenAttr& p) const;
  bool Write(TBrushParam& p) const;
  bool Write(SPenParamKX2& p) const;

  // Effect captions of this mode.
  std::string GetEffectName(Integer index) const;
  std::string GetEffectNameLong(Integer index) const;
  std::string GetEffectHint(Integer index) const;

  TPaintMode mode() const { return FMode; }
  TPaintLevel PaintLevel() const { return FPaintLevel; }
  TPaintParamTypes SupportParams() const { return FSupportParams; }
  TPaintAirMapType SupportAirMaps() const { return FSupportAirMaps; }
  bool supports(TPaintParamType t) const { return hasPaintParam(FSupportParams, t); }
  sSize ShapeImageSize() const { return FShapeImageSize; }
  const std::vector<Byte>& ShapeImage() const { return FShapeImage; }

  void SetOpacityJitter(Single v);

  std::string FItemName;
  Single FDensity = 1;
  Single FSpace = 0.1f;
  Single FEffect1 = 0, FEffect2 = 0, FEffect3 = 0;
  Single FPrsGamma = 1;
  bool FPrsDensity = false;
  bool FPrsRadius = false;
  bool FUseGradient = false;
  bool FUseTone = false;
  TInterpolateType FInterpolateType = itLinear;
  Integer FSmoothLevel = 0;
  Single FDiameter = 2;
  Single FMinRadius = 0;
  Single FWholeDrawRadius = 0;
  Single FHiDensityRadius = 0;
  Single FAspect = 1;
  Single FRotation = 0;
  TPaintAirMap FAirMap = pamRoundTop;
  Single FFlat = 0;
  Single FAdd = 0;
  bool FSmoothEdge = false;
  bool FDigitize = false;
  Integer FShapeId = -1;
  Single FShapeWidth = 0;
  Single FShapeScale = 1;
  bool FAutoSpace = false;
  bool FAngleDirection = false;
  Single FDiameterJitter = 0, FOpacityJitter = 0, FRoundnessJitter = 0, FAngleJitter = 0,
         FSprayJitter = 0;

 private:
  void readStrokeFields(const SStrokeParam& p);
  void readEffects(const SPenRenderAttr& attr);
  void dropShapeImage();

  TPaintMode FMode = pmPencil6;
  TPaintLevel FPaintLevel = pl6;
  TPaintParamTypes FSupportParams = 0;
  TPaintAirMapType FSupportAirMaps = pamt4;
  bool FUserIcon = false;
  bool FUseShapeImage = false;
  std::vector<Byte> FShapeImage;
  sSize FShapeImageSize;
  Single FShapeImageScale = 1;
};

// The range of image-nib scales for an image of size: never under 4 pixels on the shorter side
// nor over 512 on the longer.
void getShapeImageScaleRange(Single& minScale, Single& maxScale, sSize size);

}  // namespace vg
