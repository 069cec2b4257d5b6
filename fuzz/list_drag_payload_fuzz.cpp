// libFuzzer target: the payload of a dragged list item, as another process could offer it in a
// drop. Every payload accepted must encode back to exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/listDragPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg::ui;
  TListDragPayload p;
  if (!decodeListDragPayload(data, size, p)) return 0;
  const TListDragBytes again = encodeListDragPayload(p);
  if (size != again.size() || std::memcmp(again.data(), data, size) != 0) std::abort();
  return 0;
}
