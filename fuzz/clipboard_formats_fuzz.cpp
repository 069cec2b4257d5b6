// libFuzzer target: the clipboard's bytes as another program could leave them. The first byte
// picks the reader (layer record, text-layer data, clip box, bitmap); the rest is its block.
// Nothing may read outside the block, and a bitmap that is read has the sides its header
// states and can be written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "drawwindow/clipboardFormats.h"
#include "layers/fontList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  const std::uint8_t kind = data[0] % 4;
  // The block on a heap of its own size, so that any read past it is seen.
  std::unique_ptr<vg::Byte[]> block(new vg::Byte[size - 1 > 0 ? size - 1 : 1]);
  for (std::size_t i = 1; i < size; ++i) block[i - 1] = data[i];
  const vg::Byte* p = size > 1 ? block.get() : nullptr;
  const std::size_t n = size - 1;
  switch (kind) {
    case 0: {
      vg::SZlyHeader h{};
      std::u16string title;
      if (vg::clip::readLayerAttr(p, n, h, title) && 2 * title.size() + 80 > n) std::abort();
      break;
    }
    case 1: {
      vg::SBlkTextData h{};
      vg::TFontList list;
      vg::clip::readTextLayerData(p, n, h, list);
      if (std::size_t(list.count()) * 234 + 48 > n && list.count() > 0) std::abort();
      break;
    }
    case 2: {
      vg::sBox box;
      vg::clip::readClipBox(p, n, box);
      break;
    }
    default: {
      const std::unique_ptr<vg::TMTC> img = vg::clip::readDib(p, n);
      if (img == nullptr) break;
      if (img->Width() < 1 || img->Height() < 1 || img->Width() > vg::clip::kDibMaxSide ||
          img->Height() > vg::clip::kDibMaxSide)
        std::abort();
      if (vg::clip::dibV5Bytes(*img, {0, 0, img->Width(), img->Height()}).size() !=
          136 + 4 * std::size_t(img->Width()) * std::size_t(img->Height()))
        std::abort();
      break;
    }
  }
  return 0;
}
