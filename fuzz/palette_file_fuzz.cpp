// libFuzzer target: a palette file's bytes; the first byte picks the kind (native, CR text,
// CR LF text, colour swatches). The colours read are written again in the same kind and must
// read back as as many colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream.h"
#include "materials/paletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  if (size < 1) return 0;
  const TPaletteFileKind kind = TPaletteFileKind(1 + data[0] % 4);
  std::vector<Cardinal> colors;
  sSize item{16, 16}, repeat{8, 8};
  const Integer n = readPaletteData(kind, data + 1, size - 1, colors, item, repeat);
  if (n <= 0) return 0;
  if (std::size_t(n) > colors.size()) std::abort();
  TMemoryStream out;
  bool ok = false;
  if (kind == pfNative)
    ok = writeNativePalette(out, colors.data(), n, item, repeat);
  else if (kind == pfAco)
    ok = writeAcoPalette(out, colors.data(), n);
  else
    ok = writeTextPalette(out, colors.data(), n, item, repeat, kind == pfTextCRLF);
  if (!ok) std::abort();
  std::vector<Cardinal> back;
  const Integer m =
      readPaletteData(kind, out.bytes().data(), out.bytes().size(), back, item, repeat);
  if (m != n) std::abort();
  return 0;
}
