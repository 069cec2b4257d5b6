// Grayscale and invert: the two filters without parameters that map each pixel by its own
// value. Both keep every pixel's alpha, whatever the layer's transparency lock.
#include "filters/filterPointOps.h"
#include "filters/filterTable.h"

namespace vg {

bool kernelNega(sFlt4Params* param, const void* /*obj*/, Integer len) {
  if (!isValidFlt4Params(param) || len != 0) return false;
  Cardinal table[256];
  for (Cardinal i = 0; i < 256; ++i) table[i] = (i << 24) | ((255 - i) * 0x010101u);
  return applyLUT4(param, table, true);
}

bool kernelMono(sFlt4Params* param, const void* /*obj*/, Integer len) {
  if (!isValidFlt4Params(param) || len != 0) return false;
  Cardinal table[256];
  for (Cardinal i = 0; i < 256; ++i) table[i] = i * 0x01010101u;
  return applyPaletteByLuma(param, table, true);
}

}  // namespace vg
