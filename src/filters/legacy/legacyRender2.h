// The second generation's drawing filters, kept so that its recordings replay to the pixels
// they had: tiles of squares or triangles in up to three colours, and clouds and rocks from a
// tileable fractal noise in two colours. Both draw over the layer inside the work rectangle with
// the layer's own transparency lock choosing how alpha is written.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "core/exUtils.h"

namespace vg {

class CBlockVMTC;
class CLayerData;
class CMaskData;
class TChannel;
struct SLegacySelection;

// A tile record as the player builds it from a packet.
struct SFltTile2 {
  Integer colorCount = 0;  // 1 ... 3
  Integer shape = 0;       // 0 squares, 1 triangles
  Integer size = 0;        // the tile edge in pixels
  sBGRA colors[3]{};
};

// A clouds record as the player builds it from a packet.
struct SFltRock2 {
  sBGRA color0{};
  sBGRA color1{};
  Integer seed = 0;
  Integer scale = 0;  // the noise amplitude before its division
  Integer width = 0;  // the noise tile
  Integer height = 0;
};

// The largest tile mask of the triangles (bytes); a larger one is refused.
inline constexpr std::int64_t kLegacyTileMaskLimit = std::int64_t(1) << 26;

// False for a colour count outside 1 ... 3, triangles under 2 pixels or above the mask limit,
// and a selection that leaves nothing; true without change for size 0.
bool tileKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltTile2& ARecord);
bool filterTile2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltTile2& ARecord);
// The mask at (px, py) in colour c onto the layer, inside the layer and the selection.
void stampChannel(CBlockVMTC& AImage, const TChannel& AMask, Integer px, Integer py, Cardinal c,
                  const SLegacySelection& ASelection, bool AProtect);
// The mask cleared, then the triangle filled (corners rounded and moved by one pixel).
void drawTriangleChannel(TChannel& AMask, TPointF p0, TPointF p1, TPointF p2);

// The clouds generator: draws of 0 ... 254 from the record's seed.
double cosineWeight(double t);
void fillRandomChannel(TChannel& AChannel, SRand& ARandom);
// The source (wrapping) enlarged onto the first tw x th bytes of the destination with cosine
// weights.
void cosineUpscale(const TChannel& ASource, TChannel& ADest, Integer tw, Integer th);
void addNoiseOctave(const TChannel& ANoise, TChannel& ASum, Single AAmplitude, Integer tw,
                    Integer th);
// Each value weighted by itself, Gaussian in both directions (wrapping when asked); a position
// whose sums vanish keeps the destination's value.
bool gaussBlurChannel2(const TChannel& ASource, TChannel& ADest, Single ASigma, bool AWrap);
// Six octaves of noise summed around 128 into ASum, blurred into ANoise.
void makeCloudNoise(TChannel& ANoise, TChannel& ASum, SRand& ARandom, Single AAmplitude, Integer tw,
                    Integer th);
void stampNoiseTile(CBlockVMTC& AImage, const TChannel& ANoise, Integer px, Integer py,
                    const SFltRock2& ARecord, Integer ABand, const SLegacySelection& ASelection,
                    bool AProtect);
// Band -1: the noise value weighs color0 over color1; band 0 and more: a band of that width
// around mid-grey. False for an empty noise tile and a selection that leaves nothing; true
// without change for a scale of 0 or less.
bool rockKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltRock2& ARecord, Integer ABand);
bool filterRock2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 const SFltRock2& ARecord);
bool filterRockBand2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltRock2& ARecord, Integer ABand);

}  // namespace vg
