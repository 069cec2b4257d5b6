// libFuzzer target: the image-chunk reader (ZTNL, plain or scrambled) on arbitrary bytes, as a
// 32-bit image, as an 8-bit channel and through the thumbnail search.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/imageChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<vg::Byte> bytes(data, data + size);
  {
    vg::TMemoryStream s(bytes);
    std::unique_ptr<vg::TMTC> img;
    if (vg::loadImageChunkMTC(s, img) == 0) {
      if (img == nullptr) std::abort();
      vg::Cardinal sum = 0;
      for (vg::Integer y = 0; y < img->Height(); ++y)
        for (vg::Integer x = 0; x < img->Width(); ++x) sum += img->getColor(x, y);
      if (sum == 0x12345678u) return 0;
    }
  }
  {
    vg::TMemoryStream s(bytes);
    vg::SImageChunkDesc d;
    std::unique_ptr<vg::TChannel> ch;
    vg::Cardinal n = 0;
    if (vg::loadImageChunkChannel(s, d, ch, n) == 0 && ch == nullptr) std::abort();
  }
  {
    vg::TMemoryStream s(bytes);
    std::unique_ptr<vg::TMTC> img;
    vg::loadThumbnail(s, img);
  }
  return 0;
}
