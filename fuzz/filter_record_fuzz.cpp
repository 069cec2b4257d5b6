// libFuzzer target: the recorded parameter records of the geometric and cell filters (polar,
// twirl, the three waves, tiles, mosaic, rotation and scaling of every generation, chromatic
// aberration) on arbitrary bytes, run over a small layer with an arbitrary working and
// destination rectangle and lock. Whatever a record says, a kernel must stay inside its images.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "filterFuzzScene.h"
#include "filters/geometricFilters.h"

namespace {

struct Kernel {
  vg::fptrFilter4 fn;
  vg::Integer len;
};

const Kernel kKernels[] = {
    {&vg::kernelPolar, 8},   {&vg::kernelPolarOld, 8},  {&vg::kernelTwist, 8},
    {&vg::kernelWave0, 8},   {&vg::kernelWave1, 8},     {&vg::kernelWave2, 8},
    {&vg::kernelTile, 16},   {&vg::kernelMosaic4, 8},   {&vg::kernelFlipH, 0},
    {&vg::kernelFlipV, 0},   {&vg::kernelFlipBoth, 0},  {&vg::kernelRotate, 8},
    {&vg::kernelRotate2, 8}, {&vg::kernelRotateOld, 8}, {&vg::kernelScale, 16},
    {&vg::kernelScale2, 16}, {&vg::kernelScaleOld, 16}, {&vg::kernelChromaticAberration, 24},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const Kernel& k = kKernels[data[0] % std::size(kKernels)];
  FilterFuzzScene scene(data, size, data[7] >> 4, data[7] >> 6);
  k.fn(&scene.params, k.len == 0 ? nullptr : scene.record, k.len);
  return 0;
}
