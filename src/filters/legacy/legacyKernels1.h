// The first generation's filter kernels, kept so that recordings of that generation replay to
// the pixels they had: sharpen, grayscale, the table-driven tone filters (levels,
// brightness/contrast, posterize), hue/saturation, noise, mosaic, motion and radial blur.
// Arithmetic is as the generation computed it: Single where it rounded to single precision,
// truncations through legacyTrunc, 32-bit integers wrapping.
//
// Kernels that read neighbours read the working copy (a copy of the layer image made before the
// kernel ran) and write the layer; the others map each layer pixel by itself. A kernel with a
// work rectangle answers false, before writing anything, when the selection leaves nothing of
// the layer. Pixels whose selection weight is 0 are left untouched.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"

namespace vg {

class CBlockVMTC;
class CLayerData;
class CMaskData;

// The selection seen from the layer: a layer pixel (x, y) lies at (x + offset.x, y + offset.y)
// in the selection image.
struct SLegacySelection {
  const CMaskData* mask = nullptr;  // nil: no selection, every weight 255
  TPoint offset{};
  Cardinal weight(Integer x, Integer y) const;
};
// The document's active selection (nil or without an image: none) placed on the layer.
SLegacySelection legacySelection(const CLayerData& ALayer, const CMaskData* ASelection);

// The generation's random numbers: one 32-bit seed; a draw below n steps the seed and answers
// (seed * n) >> 32.
class TLegacyRandom {
 public:
  explicit TLegacyRandom(Cardinal ASeed = 0) : FSeed(ASeed) {}
  Cardinal draw(Cardinal n) {
    FSeed = FSeed * 134775813u + 1u;
    return Cardinal((std::uint64_t(FSeed) * n) >> 32);
  }
  Cardinal seed() const { return FSeed; }

 private:
  Cardinal FSeed;
};

// The 3 x 3 neighbourhood of the sharpen kernels; the first digit is the row (0 above), the
// second the column (0 left).
class TPixelMatrix {
 public:
  void setWeights(const Single (&AWeights)[9]);
  void setPixels(const Cardinal (&APixels)[9]);
  // Only the middle weight row and the middle pixel column take part: a vertical three-tap
  // filter of the pixels above, at and below, divided by the row's sum (1 when it is 0),
  // truncated and held to 0 ... 255, per channel (alpha included).
  Cardinal calcPixel() const;

 private:
  Single m_f[9]{};
  Cardinal m_p[9]{};
};

// The nine working-copy pixels around (x, y), row by row from the one above, clamped.
void legacyNeighbours(const CBlockVMTC& ACopy, Integer x, Integer y, Cardinal (&APixels)[9]);

// Three 256-entry tables, B, G and R.
using TLegacyChannelTables = std::array<std::array<Byte, 256>, 3>;

// 1 / (1 - 0.007 |v|) for v >= 0, 1 - 0.007 |v| for v < 0 (Single).
Single curveExponent(Single v);

bool filterSharpen3(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                    const Single (&AWeights)[9]);
bool filterSharpen(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection);
bool filterSharpenStrong(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection);
bool filterGrayscale(CLayerData& ALayer, const CMaskData* ASelection);
// The tables put over the work rectangle (transparent pixels skipped, alpha kept).
bool applyChannelTables(CLayerData& ALayer, const CMaskData* ASelection,
                        const TLegacyChannelTables& ATables);
// The tables of the three tone filters (the same values for the three channels).
void levelsTable(Integer ABlack, Integer AMiddle, Integer AWhite, Integer AOutBlack,
                 Integer AOutWhite, std::array<Byte, 256>& ATable);
void brightnessContrastTable(Integer AContrast, Integer ABrightness, std::array<Byte, 256>& ATable);
// False outside 2 ... 254 levels.
bool posterizeTable(Integer ALevels, std::array<Byte, 256>& ATable);
bool filterLevels(CLayerData& ALayer, const CMaskData* ASelection, Integer ABlack, Integer AMiddle,
                  Integer AWhite, Integer AOutBlack, Integer AOutWhite);
bool filterBrightnessContrast(CLayerData& ALayer, const CMaskData* ASelection, Integer AContrast,
                              Integer ABrightness);
bool filterPosterize(CLayerData& ALayer, const CMaskData* ASelection, Integer ALevels);
// The saturation (s from -100: Trunc(s * 2.55) must lie in -256 ... 255) and lightness (-127
// ... 127) tables in 16.16; false for values without a table.
bool hueSaturationTables(Integer ASaturation, Integer ALightness, std::array<Integer, 256>& ASat,
                         std::array<Integer, 256>& ALight);
bool filterHueSaturation(CLayerData& ALayer, const CMaskData* ASelection, Integer AHue,
                         Integer ASaturation, Integer ALightness);
// Always true.
bool filterNoise(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Integer ARange, bool AMonochrome, Integer ASeed);
// The largest cell: each cell visits size x size positions.
inline constexpr Integer kLegacyMosaicMaxCell = 4096;
bool filterMosaic(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Integer ASize, bool AProtect);
// False for a distance or angle that is not finite, or whose sample positions leave 32 bits.
bool filterMotionBlur(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single ADistance, Single AAngle, bool AProtect);
// False for an amount that is not finite, or a centre whose sample positions leave 32 bits.
bool filterRadialBlur(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single AAmount, Integer ACenterX, Integer ACenterY, bool AProtect);

}  // namespace vg
