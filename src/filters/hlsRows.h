// The current hue/saturation conversion of a row of pixels under its three integer tables: the
// packed form (eight pixels a step where the processor has AVX2) and the plain one, pixel by
// pixel, its reference; both give the same bytes.
#pragma once

#include "base/types.h"

namespace vg {

struct SHlsRowTables {
  Integer hue[360];     // whole degrees 0..359 to a new hue
  Integer sat[256];     // saturation 0..255 to a new one (0..255)
  Integer light[256];   // lightness, or with the linear rule each colour byte, 0..255
  bool linear = false;  // the lightness moves each colour byte after the conversion
  bool turn = true;     // with the linear rule: the hue and saturation change at all
};

// Fills the tables for hue shift H (0..359), saturation S and lightness L; false (as the kernel
// refuses) where the curve rule's table cannot hold L.
bool makeHlsRowTables(SHlsRowTables& ATables, Integer H, Integer S, Integer L, bool AMono,
                      bool ALinear);

// dst[i] takes src[i] converted: new blue, green and red, the alpha byte kept. dst may be src.
void hlsRow(const SHlsRowTables& ATables, const sBGRA* src, sBGRA* dst, Integer n);
void hlsRowPlain(const SHlsRowTables& ATables, const sBGRA* src, sBGRA* dst, Integer n);

}  // namespace vg
