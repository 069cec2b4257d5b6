// The free transform's enumerations, its ten-point frames and the per-destination-pixel mapping
// record handed to the resampling.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "core/types.h"

namespace vg {

// Every enumeration is stored in one byte; the k...Count constants bound the valid bytes.
enum eMarkerType : Byte {
  mtTopLeft,
  mtTopRight,
  mtBottomRight,
  mtBottomLeft,
  mtTop,
  mtRight,
  mtBottom,
  mtLeft,
  mtAnchor,
  mtCenter,
  mtInnerBoundary,
  mtOuterBoundary,
  mtNone
};
inline constexpr Integer kPointCount = 10;  // the markers held in a point set

enum eTransformMode : Byte { tmScale, tmRotate, tmSkew, tmPerspective, tmDistort, tmFreeTransform };
inline constexpr Integer kTransformModeCount = 6;

enum eTransformCommand : Byte {
  tcMove,
  tcMoveOneSide,
  tcAnchor,
  tcScale,
  tcScaleProportionally,
  tcScaleAnchor,
  tcScaleAnchorProportionally,
  tcRotate,
  tcSkew,
  tcSkewSymmetry,
  tcSkewAnchor,
  tcPerspective,
  tcDistort,
  tcDistortSymmetry,
  tcDistortAnchor,
  tcDoNothing
};

enum eTransformMethod : Byte { tmMesh, tmWarp, tmHomography };
inline constexpr Integer kTransformMethodCount = 3;

enum eTransformTarget : Byte {
  ttLayerImage,
  ttSelection,
  ttLayerImageWithSelection,
  ttLayerMask,
  ttLayerMaskWithSelection
};
inline constexpr Integer kTransformTargetCount = 5;

enum eMappingMethod : Byte { mmNearestNeighbor, mmIntegration, mmAnisotropic };
inline constexpr Integer kMappingMethodCount = 3;

// Bit 0 Alt, bit 1 Ctrl, bit 2 Shift.
enum eCommandShiftType : Byte {
  csNone,
  csAlt,
  csCtrl,
  csCtrlAlt,
  csShift,
  csShiftAlt,
  csShiftCtrl,
  csShiftCtrlAlt
};
inline constexpr Integer kCommandShiftCount = 8;

// Four corners, four edge midpoints, the anchor and the centre, indexed by eMarkerType.
using TStdTransformPoints = std::array<TPointF, kPointCount>;

// Marks a destination pixel without a source (both components).
inline constexpr Integer kNoSource = std::numeric_limits<Integer>::min();

// One destination pixel of the mapping: the source of its centre in 1/64 pixel and the ripmap
// levels (with the weight towards the next coarser level) its footprint needs.
struct TTransformInfo {
  TPoint tiTransformCenter{kNoSource, kNoSource};
  std::int8_t tiURipmapLevel = 0;
  Byte tiURipmapInterpolate = 0;
  std::int8_t tiVRipmapLevel = 0;
  Byte tiVRipmapInterpolate = 0;
};
static_assert(sizeof(TTransformInfo) == 12);

class CBlockVMTC;
// A bilinear colour sampler: output pixel, image, position in 1/64 pixel.
using TCalcBilinearColorProc = void (*)(sBGRA& out, const CBlockVMTC& image, TPoint p);

}  // namespace vg
