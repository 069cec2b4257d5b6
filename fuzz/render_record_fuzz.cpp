// libFuzzer target: the recorded parameter records of the seeded render filters (clouds,
// plasma, clouds and rocks, both halftone kernels, noise, both diffuse kernels) on arbitrary
// bytes, run over a small layer with an arbitrary working and destination rectangle and lock.
// Whatever a record says, a kernel must stay inside its images and refuse what it cannot draw.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

#include "filterFuzzScene.h"
#include "filters/filterThreads.h"
#include "filters/renderFilters.h"

namespace {

struct RenderKernel {
  vg::fptrFilter4 fn;
  vg::Integer len;
};

const RenderKernel kRenderKernels[] = {
    {&vg::kernelCloud, 16},    {&vg::kernelPlasma, 16},         {&vg::kernelRock, 24},
    {&vg::kernelHalftone, 16}, {&vg::kernelHalftoneReplay, 16}, {&vg::kernelNoise4, 16},
    {&vg::kernelDifuse, 16},   {&vg::kernelDifuseRadial, 16},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  vg::setFilterProcessorCount(1);
  const RenderKernel& k = kRenderKernels[data[0] % std::size(kRenderKernels)];
  FilterFuzzScene scene(data, size, 0, 0);
  if ((data[7] & 2) != 0)
    scene.params.dstRect.x0 = scene.rect.x0 + (scene.rect.x1 - scene.rect.x0) / 2;
  try {
    k.fn(&scene.params, scene.record, k.len);
  } catch (const std::bad_alloc&) {
    // A grid or buffer that cannot be had is reported by the command.
  }
  return 0;
}
