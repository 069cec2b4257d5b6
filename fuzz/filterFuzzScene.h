// The scene the filter-record fuzz targets run a kernel in, from an input's first eight
// bytes: a layer of 1..48 x 1..48 pixels with a patterned flow image (AFlowExtra pixels wider
// and higher), a working rectangle inside the layer, the lock, and the record that follows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/channel.h"
#include "core/vtc.h"
#include "filters/filterParams.h"
#include "layers/maskData.h"

struct FilterFuzzScene {
  // data holds at least 8 bytes.
  FilterFuzzScene(const std::uint8_t* data, std::size_t size, vg::Integer AFlowExtraW,
                  vg::Integer AFlowExtraH)
      : W(1 + data[1] % 48),
        H(1 + data[2] % 48),
        layer(W, H),
        flow(W + AFlowExtraW, H + AFlowExtraH) {
    rect = {data[3] % W, data[4] % H, 0, 0};
    rect.x1 = rect.x0 + 1 + data[5] % (W - rect.x0);
    rect.y1 = rect.y0 + 1 + data[6] % (H - rect.y0);
    std::memcpy(record, data + 8, std::min<std::size_t>(size - 8, sizeof record));
    for (vg::Integer y = 0; y < flow.Height(); ++y)
      for (vg::Integer x = 0; x < flow.Width(); ++x)
        flow.seekPixel(x, y)->setWord(vg::Cardinal(x * 2654435761u ^ y * 40503u));
    for (vg::Integer y = 0; y < H; ++y)
      for (vg::Integer x = 0; x < W; ++x) layer.setPixel(x, y, flow.seekPixel(x, y)->word());
    params.layerTC = &layer;
    params.bkupTC = &layer;
    params.flowTC = &flow;
    params.flowCh = &ch;
    params.maskData = &mask;
    params.layerPrt = (data[7] & 1) != 0;
    params.fnEffectMask = &vg::effectMaskNone;
    params.maskRect = rect;
    params.dstRect = rect;
  }

  const vg::Integer W, H;
  vg::CBlockVMTC layer;
  vg::TMTC flow;
  vg::TChannel ch{1, 1};
  vg::CMaskData mask{0};
  vg::sRect rect{};
  vg::Byte record[24] = {};
  vg::sFlt4Params params;
};
