// libFuzzer target: the picture readers (BMP, PNG, JPEG) over arbitrary bytes, from memory, and
// the preview reader that shrinks PNG and JPEG rows as they are decoded. The
// first byte chooses the reader; the images they accept are capped so that a few bytes claiming
// a huge picture cannot exhaust the run.
#include <cstddef>
#include <cstdint>

#include "core/TrueCnvs.h"
#include "files/imageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool capped = [] {
    vg::setPictureByteLimit(64 << 20);
    return true;
  }();
  (void)capped;
  static const char* const names[] = {"in.bmp", "in.png", "in.jpg"};
  vg::Integer dpi = 0;
  auto img = vg::loadImageFromMemory(names[data[0] % 3], data + 1, size - 1, &dpi);
  if (img && (img->Width() <= 0 || img->Height() <= 0)) __builtin_trap();
  static vg::TMTC preview(126, 126);
  vg::sSize pictureSize{0, 0};
  vg::loadImagePreviewData(names[data[0] % 3], data + 1, size - 1, preview, 0, pictureSize);
  return 0;
}
