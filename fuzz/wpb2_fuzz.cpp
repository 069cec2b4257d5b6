// libFuzzer target: the older layered picture import (.wpb) on arbitrary bytes read from
// memory, into a fresh document. Papers are capped at 256 pixels a side so that an input cannot
// ask for huge images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/stream.h"
#include "document/paper.h"
#include "files/paperFile.h"
#include "files/wpb2File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    vg::setPaperFileSideLimit(256);
    return true;
  }();
  (void)ready;
  vg::TMemoryStream s(std::vector<vg::Byte>(data, data + size));
  vg::TPaper paper(nullptr, 64, 64, nullptr, 0);
  vg::importWpb2Stream(s, paper, "fuzz.wpb");
  return 0;
}
