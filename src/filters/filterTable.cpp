/*
 * Holds the constant table that ties a filter's id to its event codes, record kind, menu text,
 * kernel and last-used record, and answers lookups on it. Menu-side code gets a row by id through
 * a direct index, which works only because a compile-time check ties row position to id. Replay
 * goes the other way: a packet's group and code are searched among the rows' entries, giving the
 * row and the kernel generation to run. The record kind found in the row then gives the byte
 * length. The rows are constant, but their last-used pointers lead to records that can be written.
 */
#include "filters/filterTable.h"

#include "document/filterRecords.h"
#include "filters/blurFilters.h"
#include "filters/renderFilters.h"
#include "filters/floorFilters.h"
#include "filters/geometricFilters.h"
#include "filters/lightingFilters.h"
#include "filters/toneFilters.h"

namespace vg {
namespace {

// Leaving out gen gives generation 0, so the two codes of fiGamma4, 24 and 17 in group 34, both
// replay with the same generation.
constexpr SFilterEntry E(Byte g, Byte c, Byte gen = 0) { return {g, c, gen}; }

// The rows, in eFilterId order. Columns: id, group and code of the menu command's event, record,
// name id and text, menu command, dialog, entries (group, code, generation: 0 the oldest kernel
// of the row), kernel, last-used record.
// clang-format off
constexpr SFilterRow kRows[] = {
  {fiMono, 32, 87, frNone, 64518, "グレースケール", true, false, 1, {E(32, 87)}, &kernelMono, nullptr},
  {fiNega, 32, 81, frNone, 64481, "色調反転", true, false, 1, {E(32, 81)}, &kernelNega, nullptr},
  {fiContrast4, 34, 62, frObj4, 64516, "明るさ・コントラスト", true, true, 1, {E(34, 62)}, &kernelContrast4, &gLastContrast4},
  {fiGamma4, 34, 24, frObj4, 64522, "カラーバランス", true, true, 2, {E(34, 24), E(34, 17)}, &kernelGamma4, &gLastGamma4},
  {fiGradateMap, 38, 54, frGradientMap, 64507, "グラデーションマップ", true, true, 1, {E(38, 54)}, &kernelGradateMap, nullptr},
  {fiHLS4, 34, 113, frObj4, 64517, "色相・彩度", true, true, 2, {E(34, 61, 0), E(34, 113, 1)}, &kernelHLS4, &gLastHLS4},
  {fiLevels4, 35, 60, frObj6, 64514, "レベル補正", true, true, 1, {E(35, 60)}, &kernelLevels4, &gLastLevels4},
  {fiPoster4, 33, 27, frObj2, 64519, "ポスタリゼーション", true, true, 1, {E(33, 27)}, &kernelPoster4, &gLastPoster4},
  {fiMonotone, 33, 49, frObj2, 64503, "モノクロ2階調", true, true, 1, {E(33, 49)}, &kernelMonotone, &gLastMonotone},
  {fiSolarization, 32, 56, frNone, 64509, "ソラリゼーション", true, false, 1, {E(32, 56)}, &kernelSolarization, nullptr},
  {fiDens2A, 33, 63, frObj2, 0, "", true, false, 2, {E(33, 63), E(32, 52)}, &kernelDens2A, nullptr},
  {fiBlur, 32, 64, frNone, 64538, "ぼかし", true, false, 2, {E(32, 0, 0), E(32, 64, 1)}, &kernelBlur, nullptr},
  {fiBlurStrong, 32, 65, frNone, 64539, "ぼかし(強)", true, false, 2, {E(32, 1, 0), E(32, 65, 1)}, &kernelBlurStrong, nullptr},
  {fiBlurZoom, 33, 66, frObj2, 64541, "ぼかし(ズーム)", true, true, 1, {E(33, 66)}, &kernelBlurZoom, &gLastBlurZoom},
  {fiBlurMove4, 33, 4, frObj2, 64540, "ぼかし(移動)", true, true, 1, {E(33, 4)}, &kernelBlurMove4, &gLastBlurMove4},
  {fiGauss, 33, 112, frObj2, 64542, "ぼかし(ガウス)", true, true, 2, {E(33, 67, 0), E(33, 112, 1)}, &kernelGauss, &gLastGauss},
  {fiSharp4, 32, 12, frNone, 64543, "シャープ", true, false, 1, {E(32, 12)}, &kernelSharp4, nullptr},
  {fiSharpStrong4, 32, 13, frNone, 64512, "シャープ(強)", true, false, 1, {E(32, 13)}, &kernelSharpStrong4, nullptr},
  {fiSharpCustom4, 33, 14, frObj2, 64513, "シャープ(カスタム)", true, true, 1, {E(33, 14)}, &kernelSharpCustom4, &gLastSharpCustom4},
  {fiCustom55, 38, 51, frComplex, 64504, "カスタム", true, true, 1, {E(38, 51)}, &kernelCustom55, &gLastCustom55},
  {fiFindEdge, 32, 53, frNone, 64506, "輪郭検出", true, false, 1, {E(32, 53)}, &kernelFindEdge, nullptr},
  {fiEmboss4, 34, 50, frObj4, 64525, "エンボス", true, true, 1, {E(34, 50)}, &kernelEmboss4, &gLastEmboss4},
  {fiPolar, 33, 98, frObj2, 64508, "極座標", true, true, 2, {E(33, 55, 0), E(33, 98, 1)}, &kernelPolar, &gLastPolar},
  {fiTwist, 33, 68, frObj2, 64524, "渦巻き", true, true, 1, {E(33, 68)}, &kernelTwist, &gLastTwist},
  {fiWave, 33, 85, frObj2, 64526, "波", true, true, 3, {E(33, 69, 0), E(33, 80, 1), E(33, 85, 2)}, &kernelWave2, &gLastWave},
  {fiTile, 34, 73, frObj4, 64527, "タイル", true, true, 1, {E(34, 73)}, &kernelTile, &gLastTile},
  {fiFlipH, 32, 82, frNone, 0, "", false, false, 1, {E(32, 82)}, &kernelFlipH, nullptr},
  {fiFlipV, 32, 83, frNone, 0, "", false, false, 1, {E(32, 83)}, &kernelFlipV, nullptr},
  {fiFlipBoth, 32, 84, frNone, 0, "", false, false, 1, {E(32, 84)}, &kernelFlipBoth, nullptr},
  {fiRotate, 33, 58, frObj2, 0, "", false, false, 2, {E(33, 58, 0), E(33, 97, 1)}, &kernelRotate, nullptr},
  {fiScale, 34, 57, frObj4, 0, "", false, false, 2, {E(34, 57, 0), E(34, 96, 1)}, &kernelScale, nullptr},
  {fiMosaic4, 33, 26, frObj2, 64521, "モザイク", true, true, 1, {E(33, 26)}, &kernelMosaic4, &gLastMosaic4},
  {fiCloud, 34, 70, frObj4, 64496, "雲模様", true, false, 1, {E(34, 70)}, &kernelCloud, &gLastCloudRecord},
  {fiCloud2, 34, 70, frObj4, 64497, "雲模様2", true, false, 1, {E(34, 70)}, &kernelCloud, &gLastCloudRecord},
  {fiPlasma, 34, 71, frObj4, 64499, "プラズマ", true, true, 1, {E(34, 71)}, &kernelPlasma, &gLastPlasmaRecord},
  {fiRock, 35, 72, frObj6, 64498, "雲模様・岩模様", true, true, 1, {E(35, 72)}, &kernelRock, &gLastRockRecord},
  {fiLighting, 38, 74, frComplex, 64500, "照明", true, true, 1, {E(38, 74)}, &kernelLighting, &gLastLighting4Record},
  {fiFloor, 38, 99, frFloor, 64501, "床", true, true, 1, {E(38, 99)}, &kernelFloor, nullptr},
  {fiNoise4, 34, 25, frObj4, 64520, "ノイズ", true, true, 1, {E(34, 25)}, &kernelNoise4, &gLastNoise4},
  {fiHalftone, 34, 48, frObj4, 64502, "カラーハーフトーン", true, true, 1, {E(34, 48)}, &kernelHalftone, &gLastHalftone4},
  {fiDifuse, 34, 59, frObj4, 64480, "拡散", true, true, 1, {E(34, 59)}, &kernelDifuse, &gLastDifuse4},
  {fiMedian4, 33, 86, frObj2, 64485, "明るさの中間値", true, true, 1, {E(33, 86)}, &kernelMedian4, &gLastMedian4},
  {fiChromaticAberration, 35, 128, frObj6, 64486, "色収差", true, true, 1, {E(35, 128)}, &kernelChromaticAberration, &gLastChromatic},
};
// clang-format on

constexpr bool rowsInOrder() {
  // Swapping the first two rows would fail at i = 0, where the id found is 1; a duplicated or
  // skipped id fails in the same way.
  for (Integer i = 0; i < Integer(std::size(kRows)); ++i)
    if (kRows[i].id != i) return false;
  // The loop alone would accept a table whose last rows are missing, so the size must also equal
  // fiCount, the enumerator after the last id.
  return std::size(kRows) == fiCount;
}
// A new filter needs its enumerator and its row at the same position, or the build stops here.
static_assert(rowsInOrder(), "a filter row's index is its id");

}  // namespace

// The span views static storage, so it stays valid for the whole run and the caller owns nothing.
std::span<const SFilterRow> filterRows() { return kRows; }

// The index has no range check: AId must be below fiCount, which is itself not a row.
const SFilterRow& filterRow(eFilterId AId) { return kRows[AId]; }

// Matches old codes as well as the one the menu records: (33, 80) finds fiWave with generation 1,
// although that row's own code is 85. The search is linear and stops at entryCount, so the zeroed
// unused slots of entries are never compared.
const SFilterRow* findFilterEntry(Byte AGroup, Byte ACode, Byte* AGeneration) {
  // Table order decides between rows that share an entry: fiCloud and fiCloud2 both list (34, 70),
  // so the search returns fiCloud.
  for (const SFilterRow& row : kRows)
    for (Integer i = 0; i < row.entryCount; ++i)
      if (row.entries[i].group == AGroup && row.entries[i].code == ACode) {
        // Written only on a match.
        if (AGeneration != nullptr) *AGeneration = row.entries[i].generation;
        // Points into the constant table, so it must not be freed.
        return &row;
      }
  // AGeneration keeps its earlier value here, so a caller must test the returned row before using
  // it.
  return nullptr;
}

// The length depends on the record kind, not on the group: frComplex, frFloor and frGradientMap
// all belong to group 38 but have separate lengths.
Integer filterRecordLength(eFltRecord ARecord) {
  // frNone takes the default branch, and so would a new kind added without its own case, with no
  // error to show it.
  switch (ARecord) {
    case frObj2:
      return kFltLen2;
    case frObj4:
      return kFltLen4;
    case frObj6:
      return kFltLen6;
    case frComplex:
      return kFltLenComplex;
    case frFloor:
      return kFltLenFloor;
    case frGradientMap:
      return kFltLenGradientMap;
    default:
      return kFltLen0;
  }
}

}  // namespace vg
