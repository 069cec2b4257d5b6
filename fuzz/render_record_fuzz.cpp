// libFuzzer target: the recorded parameter records of the seeded render filters (clouds,
// plasma, clouds and rocks, both halftone kernels, noise, both diffuse kernels) on arbitrary
// bytes, run over a small layer with an arbitrary working and destination rectangle and lock.
// Whatever a record says, a kernel must stay inside its images and refuse what it cannot draw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/channel.h"
#include "core/vtc.h"
#include "filters/filterThreads.h"
#include "filters/renderFilters.h"
#include "layers/maskData.h"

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
  const vg::Integer W = 1 + data[1] % 48, H = 1 + data[2] % 48;
  vg::sRect m{data[3] % W, data[4] % H, 0, 0};
  m.x1 = m.x0 + 1 + data[5] % (W - m.x0);
  m.y1 = m.y0 + 1 + data[6] % (H - m.y0);
  vg::sRect d = m;
  if ((data[7] & 2) != 0) d.x0 = d.x0 + (d.x1 - d.x0) / 2;
  const bool locked = (data[7] & 1) != 0;
  vg::Byte record[24] = {};
  std::memcpy(record, data + 8, std::min<std::size_t>(size - 8, sizeof record));
  vg::CBlockVMTC layer(W, H);
  vg::TMTC flow(W, H);
  for (vg::Integer y = 0; y < H; ++y)
    for (vg::Integer x = 0; x < W; ++x) {
      flow.seekPixel(x, y)->setWord(vg::Cardinal(x * 2654435761u ^ y * 40503u));
      layer.setPixel(x, y, flow.seekPixel(x, y)->word());
    }
  vg::TChannel ch(1, 1);
  vg::CMaskData mask(0);
  vg::sFlt4Params p;
  p.layerTC = &layer;
  p.bkupTC = &layer;
  p.flowTC = &flow;
  p.flowCh = &ch;
  p.maskData = &mask;
  p.layerPrt = locked;
  p.fnEffectMask = &vg::effectMaskNone;
  p.maskRect = m;
  p.dstRect = d;
  try {
    k.fn(&p, record, k.len);
  } catch (const std::bad_alloc&) {
    // A grid or buffer that cannot be had is reported by the command.
  }
  return 0;
}
