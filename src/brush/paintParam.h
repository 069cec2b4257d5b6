// TPaintParam: one brush setting set: the pen method with every value the user can set for
// it, its name and icon. It carries a brush between the tool palette, the presets and every
// engine generation's records, and reads all of them back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brush/brushParam.h"
#include "brush/gradeMap.h"
#include "brush/nibRipmap.h"
#include "brush/paintMode.h"
#include "brush/penParam.h"
#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

class TStroke;
class TChannel;
class TMTC;
class CPenShapeObj;
class CPenMethodObj;

#pragma pack(push, 1)
// Width and height without default values, so the packed record below stays trivial.
struct TShapeImageSize {
  Integer cx, cy;
};
// A nib as the previews draw it. ShapeImage is a packed inverted image (see TPaintParam).
struct TShapeImageParam {
  Single Radius;
  Single MinRadius;
  Single Aspect;
  Single Rotation;  // degrees
  TPaintAirMap AirMap;
  Single Flat;
  Single Add;
  bool UseShapeImage;
  const Byte* ShapeImage;
  TShapeImageSize ShapeImageSize;
  Single ShapeImageScale;
  bool Digitize;
};
#pragma pack(pop)
static_assert(sizeof(TShapeImageParam) == 47);

// Radius, minimum radius and aspect 1; no image, scale 1; the rest zero.
void initShapeImageParam(TShapeImageParam& p);
// The preview description of a nib preset; an image nib gets its own packed copy of the
// picture (free it with freeShapeImageParam). Nothing for a nil nib.
void getNibShapeImageParam(TShapeImageParam& p, const CPenShapeObj* nib);
// Frees the picture copy of getNibShapeImageParam: no image, scale 1, size 0 × 0.
void freeShapeImageParam(TShapeImageParam& p);

class TPaintParam {
 public:
  explicit TPaintParam(TPaintMode mode = pmPencil6);
  // The preset's settings; ok tells whether the preset had a paint mode and its nib was read.
  TPaintParam(CPenMethodObj* preset, bool& ok);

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
  Single shapeImageScale() const { return FShapeImageScale; }

  // ---- Image nib: width × height bytes, each 255 minus the source byte. A side of 0 is no
  // image nib.
  void SetShapeImage(const Byte* packed, sSize size);
  // An inverted packed copy of the channel; nil or an empty channel drops the image nib. The
  // pyramid is not touched.
  void SetShapeImage(const TChannel* image);
  bool hasShapeImage() const { return FUseShapeImage; }
  // The packed image back as a channel (nil without an image nib).
  std::unique_ptr<TChannel> ShapeImageChannel() const;
  // The nib's pyramid: a nib preset's, referenced, when RefRipmaps, else the settings' own copy;
  // nil when none.
  const TNibRipmap* ShapeRipmaps() const { return FShapeRipmaps; }
  bool RefRipmaps() const { return FRefRipmaps; }
  // The description of this nib for the previews (the image shared, not copied).
  TShapeImageParam GetShapeImageParam() const;

  // ---- Icon: an owned copy, or the pen method's built-in icon.
  void SetIconImage(const TMTC* image);
  const TMTC* GetIconImage() const;
  bool UserIcon() const { return FUserIcon; }

  // ---- Reading (true on success)
  bool Read(const TPaintParam* other);
  bool Read(const TStroke* stroke);
  bool Read(const SPenParamKX2& p);
  bool Read(const TkX2PenAttr& p);
  // A recorded version-4/5/6 engine state with a round nib given by its records: false, nothing
  // changed, when the render attributes name no paint mode.
  bool Read(const SPenRenderAttr& attr, const SStrokeParam& stroke, const SGradeMapParam& grade,
            const SPenParam& pen, const SPenAttr& penAttr);
  // The recorded engine state of a version-4/5 stroke: its grade map, nib, render attributes
  // and stroke parameters. False unless both objects are given and the attributes name a mode.
  bool Read(const CGradeMapObj* grade, CPenShapeObj* shape, const SPenRenderAttr& attr,
            const SStrokeParam& stroke);
  // A nib preset; with refRipmaps an image nib's pyramid is referenced, else copied.
  bool Read(CPenShapeObj* shape, bool refRipmaps);
  // A brush preset with its nib.
  bool Read(CPenMethodObj* preset, bool refRipmaps);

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
  // Stores the nib. The records are built first; the nib is touched only when all of them
  // succeed (an air map without profile at the newer levels leaves it unchanged). An image
  // nib attaches the settings' pyramid when they reference one, else a copy of the picture;
  // with detachRipmaps the settings then forget the pyramid.
  bool Write(CPenShapeObj* shape, bool detachRipmaps, bool refRipmaps);
  // The nib (detached, copied), the render attributes and the stroke parameters, then the
  // preset's records, icon and name.
  bool Write(CPenMethodObj* preset);
  // The nib's records, zoom and identity into a nib that already holds the picture of these
  // settings (written by Write at the same ShapeRevision): the picture is not copied again.
  // False (nothing written) for settings without an image nib or a nib without a picture.
  bool WriteKeepingPicture(CPenShapeObj* shape) const;
  // The nib picture's revision: a new number, unique in the process, with every change of the
  // picture or its pyramid; copies of the settings share it.
  Cardinal ShapeRevision() const { return FShapeRevision; }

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
  bool readRecorded(const SPenRenderAttr& attr, const SStrokeParam& stroke,
                    const SGradeMapParam& grade, CPenShapeObj& shape);
  void dropShapeImage();
  void setPyramid(const TNibRipmap* pyramid, bool reference);

  TPaintMode FMode = pmPencil6;
  TPaintLevel FPaintLevel = pl6;
  TPaintParamTypes FSupportParams = 0;
  TPaintAirMapType FSupportAirMaps = pamt4;
  bool FUserIcon = false;
  bool FUseShapeImage = false;
  Cardinal FShapeRevision = 0;
  std::vector<Byte> FShapeImage;
  sSize FShapeImageSize;
  Single FShapeImageScale = 1;
  std::shared_ptr<const TMTC> FIconImage;
  const TNibRipmap* FShapeRipmaps = nullptr;
  bool FRefRipmaps = false;
  // The settings' own pyramid copy (shared by settings read from these).
  std::shared_ptr<const TNibRipmapStore> FOwnRipmaps;
};

// The range of image-nib scales for an image of size: never under 4 pixels on the shorter side
// nor over 512 on the longer.
void getShapeImageScaleRange(Single& minScale, Single& maxScale, sSize size);

}  // namespace vg
