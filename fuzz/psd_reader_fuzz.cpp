// libFuzzer target: the PSD readers over arbitrary bytes from memory: the merged image and the
// thumbnail of the picture readers, and the layered import into a fresh document. Pictures are
// capped, and papers, layers and masks held to 256 pixels a side, so that a few bytes claiming
// a huge image cannot exhaust the run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/stream.h"
#include "document/paper.h"
#include "files/imageFile.h"
#include "files/paperFile.h"
#include "files/psdFile.h"
#include "files/psdPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool capped = [] {
    vg::setPictureByteLimit(64 << 20);
    vg::setPaperFileSideLimit(256);
    return true;
  }();
  (void)capped;
  {
    vg::TMemoryStream s(std::vector<vg::Byte>(data, data + size));
    vg::SDibBlocks dib;
    if (vg::readPsdMergedData(s, dib) == 0 && !vg::createImageFromDib(dib)) __builtin_trap();
  }
  {
    vg::TMemoryStream s(std::vector<vg::Byte>(data, data + size));
    vg::SDibBlocks dib;
    vg::sSize docSize{};
    if (vg::readPsdThumbnailData(s, dib, docSize) == 0 && !vg::createImageFromDib(dib))
      __builtin_trap();
  }
  {
    vg::TMemoryStream s(std::vector<vg::Byte>(data, data + size));
    vg::TPaper paper(nullptr, 64, 64, nullptr, 0);
    vg::loadPsdStream(s, paper, "fuzz.psd");
  }
  return 0;
}
