// Screen tones: the tone attribute record and CToneMaker, which lays a rotated square screen
// of cells over the plane, fills each cell with a value function of the pattern type,
// thresholds the values at a coverage percentile with a soft band, and stores one period of
// the result as an 8-bit tile (with four pre-reduced levels) that getTone reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dynArray.h"
#include "core/types.h"

namespace vg {

class TChannel;

enum eTonePatType : Byte {
  tptRound,
  tptSimpleDot,
  tptCosDot,
  tptLine,
  tptLineX,
  tptLineY,
  tptSquare,
  tptCross,
  tptDiamond,
  tptRhomboid,
  tptMaxNum,
};

struct SToneAttr {
  Integer pattern = 0;  // an eTonePatType value
  Single dpi = 0;       // cell size in pixels = dpi / line
  Single line = 0;
  Single percent = 0;   // coverage 0..100
  Single degree = 0;    // screen angle
  Integer band = 0;     // half-width of the soft transition, in percent steps
  bool genName = true;  // the name is generated from the other attributes
  std::string name;
};
using PToneAttr = SToneAttr*;

void initToneAttr(SToneAttr& attr);
// Display name of a pattern type; "???" for anything outside the enumeration.
std::string getTonePatTypeName(Integer t);

// One entry of the level table: the value at a whole percentile and how many neighbouring
// entries directly below / above carry exactly the same value.
struct SToneLevel {
  Single value = 0;
  Integer backCnt = 0;
  Integer foreCnt = 0;
};

// The order the level table's tone values were first sorted in (the record sort of exUtils.h
// with this comparison, a NaN tying with everything): the reference of the table's sort.
Integer compareToneValues(const void* pa, const void* pb);

// Number of tile levels; level L shows the tone as it looks reduced by 2^L.
constexpr Integer kToneMipmapLevels = 5;

// Rebuilds levels 1..4 of `levels` from level 0, every level of level 0's size: each level
// is the 2x2 average of the previous one tiled 2x2. Shared by tones and plain patterns.
void buildTileMipmaps(TChannel* const* levels);

class CToneMaker {
 public:
  CToneMaker();
  ~CToneMaker();
  CToneMaker(const CToneMaker&) = delete;
  CToneMaker& operator=(const CToneMaker&) = delete;

  // Sets cell size (pixels), angle, coverage and band, rebuilding only what changed.
  // Answers the geometry result (true when the geometry did not change).
  bool buildTone(eTonePatType pat, Single _d, Single deg, Single per, Integer ba);
  // Ink coverage 0..255 at plane pixel (x, y) read from tile level AMipmapIndex (level 0 for
  // an index outside 0..4). A generator that has never been built answers 0.
  Cardinal getTone(Integer x, Integer y, Integer AMipmapIndex) const;
  // out[j] := getTone(x + j, y, AMipmapIndex) for j in 0..w-1 (x + j taken modulo 2^32), eight
  // pixels a step where the processor has AVX2 and the row lies well inside the 32-bit plane.
  void getToneRow(Integer x, Integer y, Integer w, Integer AMipmapIndex, Byte* out) const;
  // The same, pixel by pixel through getTone: the reference of the packed form.
  void getToneRowPlain(Integer x, Integer y, Integer w, Integer AMipmapIndex, Byte* out) const;
  // ch(x, y) := getTone(dx + x, dy + y, 0) for every pixel.
  bool fill(TChannel* ch, Integer dx, Integer dy) const;

  bool isBuilt() const { return FToneTile != nullptr && valAry.ptr != nullptr; }
  // Makes this generator, never built, what the built src is: its geometry, values, level
  // table and tiles. False (this one left unbuilt) when memory runs out or src is not built.
  bool copyBuilt(const CToneMaker& src);
  TChannel* tile(Integer level) const;

  Single d = 0;
  Single degree = 0;
  Single radian = 0;
  Single sn = 0, cn = 0;
  Single fa = 0, fb = 0;
  TPointF cp;
  Single U = 0;
  Integer A = 0, b = 0;
  Integer n = 0;
  Single k = 0;
  Single trueDeg = 0;
  eTonePatType patType = tptRound;
  Single percent = 0;
  Integer band = 0;
  TChannel* FToneTile = nullptr;  // level 0, owned by FTileMipmaps
  std::vector<std::unique_ptr<TChannel>> FTileMipmaps;
  SDynArray2D valAry;
  SToneLevel mapTbl[101];
  Single limitL = 0, limitR = 0, range = 0;

 private:
  bool makeGeometry(Single _d, Single deg);
  bool makeValues();
  void makeLevelTable();
  void makeTiles();
};

// buildTone on a generator never built: the last such request that built is kept, and the
// same request again (bit for bit) copies it instead of computing the tile anew (every new
// layer builds the same default tone). Any other generator builds as buildTone does.
bool buildToneCached(CToneMaker& maker, eTonePatType pat, Single d, Single deg, Single per,
                     Integer band);

}  // namespace vg
