// libFuzzer target: the recorded records of the lighting and floor filters on arbitrary bytes.
// Lighting: the header's count and lengths, the ambient colour, the lightness and the light.
// Floor: the parameters and two texture images of arbitrary sizes (empty and not a power of two
// included). Each runs through its kernel and the plain reference over a small layer with an
// arbitrary working rectangle and lock; whatever the bytes say, a kernel stays inside its images
// and refuses what it cannot draw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/TrueCnvs.h"
#include "filterFuzzScene.h"
#include "filters/floorFilters.h"
#include "filters/lightingFilters.h"

namespace {

// The bytes after the scene's eight, zero past the end.
struct FuzzBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 8;
  void read(void* out, std::size_t n) {
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n; ++i, ++pos) o[i] = pos < size ? data[pos] : 0;
  }
};

void runLighting(FilterFuzzScene& scene, FuzzBytes& in, bool plain) {
  vg::sFltObjComplex r;
  in.read(&r, vg::kFltObjComplexWireLen);
  vg::Byte light[56];
  in.read(light, sizeof light);
  r.data = light;
  (plain ? &vg::kernelLightingPlain : &vg::kernelLighting)(&scene.params, &r, vg::kFltLenComplex);
}

void runFloor(FilterFuzzScene& scene, FuzzBytes& in, vg::Byte AKind) {
  vg::SFltFloor r;
  vg::initFltFloor(r);
  in.read(&r.sfloor, sizeof r.sfloor);
  vg::Byte sides[4];
  in.read(sides, sizeof sides);
  // Sides 0..47: empty, powers of two and others.
  vg::TMTC t0(sides[0] % 48, sides[1] % 48), t1(sides[2] % 48, sides[3] % 48);
  for (vg::TMTC* t : {&t0, &t1})
    for (vg::Integer y = 0; y < t->Height(); ++y)
      for (vg::Integer x = 0; x < t->Width(); ++x) {
        vg::Cardinal c;
        in.read(&c, 4);
        t->seekPixel(x, y)->setWord(c);
      }
  r.stex[0].tc = &t0;
  r.stex[1].tc = &t1;
  const vg::fptrFilter4 kernels[] = {&vg::kernelFloor, &vg::kernelFloorOld, &vg::kernelFloorPlain,
                                     &vg::kernelFloorOldPlain};
  kernels[AKind % 4](&scene.params, &r, vg::kFltLenFloor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  FilterFuzzScene scene(data, size, 0, 0);
  FuzzBytes in{data, size};
  const vg::Byte kind = data[0] % 6;
  if (kind < 2)
    runLighting(scene, in, kind == 1);
  else
    runFloor(scene, in, vg::Byte(kind - 2));
  return 0;
}
