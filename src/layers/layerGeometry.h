// Whole-layer geometry: new raster layers built from an existing one, copied to another size
// and place, trimmed or grown to just cover the paper and the visible content, turned by a
// quarter or any angle, or rescaled.
//
// Every operation but fitLayerToPaper leaves its source as it was (it may give the source's
// uniform blocks back, which changes no pixel) and returns a new, unlisted layer that belongs
// to the caller, or nil on failure with nothing left behind. The new layer keeps the source's
// index and blend mode, has no undo manager of its own, and, unless said otherwise, takes all
// of the source's attributes (copyAttr with text); its viewSize is the paper passed in.
//
// Every new image size is formed in 64 bits and must lie in 1..kMaxBlockImageSide on both
// sides before anything is allocated; a size that cannot be held answers nil (false).
//
// rotateLayer and zoomLayer are the first generation, rotateLayer2 and zoomLayer2 the second,
// whose callers rebuild the reduced levels themselves. Recordings name the generation, so both
// stay.
#pragma once

#include <cstdint>
#include <memory>

#include "core/scaleImage.h"
#include "core/types.h"

namespace vg {

class CLayerData;
class CBlockVMTC;

// A new raster layer of w x h with the source's index and blend mode, no undo manager, the
// given preview limit (both sides), filled with the mode's neutral colour. Nil when the size
// cannot be held or the layer cannot be made.
std::unique_ptr<CLayerData> makeGeometryLayer(const CLayerData* ASrc, std::int64_t AWidth,
                                              std::int64_t AHeight, Integer APreviewSize);
// The larger side of a layer's preview (0 without one): the preview limit of a layer built
// from it.
Integer layerPreviewLimit(const CLayerData* ALayer);

// The source's whole level-0 image copied into a new layer of ASize with its top-left at
// ADstPos; the new ViewPos is AViewPos and viewSize the source's. AMode 0 carries over only
// opacity, visibility and title; any other mode all attributes, and a positive mode then fits
// the layer to APaper. The preview limit is the larger component of APreviewLimit.
std::unique_ptr<CLayerData> copyLayerArea(CLayerData* ASrc, sSize ASize, sSize APreviewLimit,
                                          sSize APaper, TPoint AViewPos, TPoint ADstPos,
                                          Integer AMode);

// Replaces the layer by one whose image just covers the paper and the blocks holding visible
// pixels. False, with the layer unchanged, when the block grid would stay the same (even if
// another placement were possible), when the new size cannot be held, or on any failure.
bool fitLayerToPaper(sSize APaper, std::unique_ptr<CLayerData>& ALayer);

// A quarter turn (clockwise or not) about the paper's centre into an image that covers the
// paper and the turned content; rebuilds the reduced levels.
std::unique_ptr<CLayerData> rotateLayer90(sSize APaper, CLayerData* ALayer, bool AClockwise);

// A turn by AAngle degrees (positive: clockwise on screen) about the paper's centre, bilinear
// in 16.16 fixed point, into an image that covers the paper and the turned image rectangle.
// rotateLayer averages straight colours (transparent neighbours tint the edges) and rebuilds
// the reduced levels; rotateLayer2 weights colours by alpha and leaves the levels to the
// caller. The corner and centre arithmetic is 64-bit (the same as 32-bit wherever that holds).
std::unique_ptr<CLayerData> rotateLayer(sSize APaper, CLayerData* ALayer, Single AAngle);
std::unique_ptr<CLayerData> rotateLayer2(sSize APaper, CLayerData* ALayer, Single AAngle);

// The whole image rescaled to AWidth x AHeight at the new image's origin, which keeps the
// paper origin at its proportional place (rounded down); the image is widened so that the
// paper fits beyond it. zoomLayer averages plainly and rebuilds the reduced levels;
// zoomLayer2 weights colours by alpha and leaves the levels to the caller.
std::unique_ptr<CLayerData> zoomLayer(sSize APaper, CLayerData* ALayer, Integer AWidth,
                                      Integer AHeight);
std::unique_ptr<CLayerData> zoomLayer2(sSize APaper, CLayerData* ALayer, Integer AWidth,
                                       Integer AHeight);

// One destination pixel of the free turns, from its four neighbours' words and the 16.16
// weights (they sum to 65536): the plain average of straight colours, and the alpha-weighted
// one. Exposed for the tests' reference.
Cardinal rotateSamplePlain(const Cardinal* px, const Integer* w);
Cardinal rotateSampleAlpha(const Cardinal* px, const Integer* w);

// The area-averaging rescaler between two sparse layer images (neither owned): sources are
// read with clamped coordinates, destinations written through seekPixel, committing blocks.
class CScaleLayerImage : public CScaleImage {
 public:
  CScaleLayerImage(CBlockVMTC* ASrc, CBlockVMTC* ADst);
  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

  CBlockVMTC* srcImg = nullptr;
  CBlockVMTC* dstImg = nullptr;
};

}  // namespace vg
