/*
 * Packs a drag payload into a fixed run of bytes and reads it back, both directions using the same
 * offsets: the mark at 0, the process at 4, the list at 12.
 */
#include "ui/listDragPayload.h"

#include <cstring>

namespace vg::ui {
namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'G', 'L', 'V'};

void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

std::uint64_t get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

}  // namespace

TListDragBytes encodeListDragPayload(const TListDragPayload& payload) {
  TListDragBytes b{};
  std::memcpy(b.data(), kMagic, 4);
  put64(b.data() + 4, payload.process);
  put64(b.data() + 12, payload.list);
  return b;
}

bool decodeListDragPayload(const std::uint8_t* data, std::size_t size, TListDragPayload& out) {
  // The null and size tests come first, so the compare and both reads below stay inside the
  // buffer.
  if (data == nullptr || size != kListDragPayloadSize) return false;
  if (std::memcmp(data, kMagic, 4) != 0) return false;
  out.process = get64(data + 4);
  out.list = get64(data + 12);
  return true;
}

}  // namespace vg::ui
