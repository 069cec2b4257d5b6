// The per-mode record of the blend modes, the program-wide table of the 23 rows, its version
// binding, and the two lookup tables of the blend kernels.
#pragma once

#include <array>
#include <string>

#include "core/mixTypeFlag.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// One row of the blend-mode table; fields in stored order.
struct SLayerParam {
  TLayerMode mode;           // equal to the row index
  std::string Name;          // display name (UTF-8)
  sBGRA bg;                  // neutral colour: a layer filled with it changes nothing below
  fptrPixelPut4core fnPutA;  // brush put at weight a * col alpha / 255
  fptrPixelPut4core fnPut;   // brush put: the mode's colour painted at weight a, alpha kept
  sBGRA c0;                  // the colour a mixing step starts from
  fptrPixelPut4core fnBlt;   // composite over an opaque destination, alpha kept
  fptrPixelPut4core fnMix;   // composite over any destination, alpha rewritten
  bsMixTypeFlag flags;
};

using TLayerParamTable = std::array<SLayerParam, LM_MAX_NUM>;

// The program-wide table. Everything but Name is constant; Name starts as the built-in text
// and the layer module may replace it once at start-up. Documents copy rows from it.
TLayerParamTable& defaultLayerParamTable();

// Puts the kernels that belong to a document version into a copy of the table: up to 0x70000
// the older pass-through mix, up to 0xA0000 the older saturation blit and mix; newer versions
// get the current kernels back. No other cell is touched.
void bindLayerParamTable(TLayerParamTable& table, Cardinal version);

// The neutral fill colour of a mode (its bg word). A value past the table gives LM_STD's.
Cardinal getModeFillColor(TLayerMode mode);

// Division by a byte n as ((x + bias) * mult) >> shift in 32-bit unsigned arithmetic; exact for
// every n in 1..255 and x in 0..255*n+255. Entry 0 gives quotient 0.
struct SDivRecip {
  Cardinal bias, mult, shift;
};
extern const std::array<SDivRecip, 256> alphaRecipTable;

inline Cardinal divByAlpha(Cardinal x, Cardinal n) {
  const SDivRecip& r = alphaRecipTable[n];
  return ((x + r.bias) * r.mult) >> r.shift;
}

// Soft-light results indexed [s][d] (source byte first). Built on first use (it needs pow).
using TSoftLightTable = Byte[256][256];
const TSoftLightTable& softLightTable();

}  // namespace vg
