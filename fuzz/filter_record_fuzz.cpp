// libFuzzer target: the recorded parameter records of the geometric and cell filters (polar,
// twirl, the three waves, tiles, mosaic, rotation and scaling of every generation, chromatic
// aberration) on arbitrary bytes, run over a small layer with an arbitrary working and
// destination rectangle and lock. Whatever a record says, a kernel must stay inside its images.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/channel.h"
#include "core/vtc.h"
#include "filters/geometricFilters.h"
#include "layers/maskData.h"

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
  const vg::Integer W = 1 + data[1] % 48, H = 1 + data[2] % 48;
  vg::sRect m{data[3] % W, data[4] % H, 0, 0};
  m.x1 = m.x0 + 1 + data[5] % (W - m.x0);
  m.y1 = m.y0 + 1 + data[6] % (H - m.y0);
  const bool locked = (data[7] & 1) != 0;
  vg::Byte record[24] = {};
  std::memcpy(record, data + 8, std::min<std::size_t>(size - 8, sizeof record));
  vg::CBlockVMTC layer(W, H);
  vg::TMTC flow(W + (data[7] >> 4), H + (data[7] >> 6));
  for (vg::Integer y = 0; y < flow.Height(); ++y)
    for (vg::Integer x = 0; x < flow.Width(); ++x)
      flow.seekPixel(x, y)->setWord(vg::Cardinal(x * 2654435761u ^ y * 40503u));
  for (vg::Integer y = 0; y < H; ++y)
    for (vg::Integer x = 0; x < W; ++x) layer.setPixel(x, y, flow.seekPixel(x, y)->word());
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
  p.dstRect = m;
  k.fn(&p, k.len == 0 ? nullptr : record, k.len);
  return 0;
}
