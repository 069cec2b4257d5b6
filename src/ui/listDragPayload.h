// The bytes a dragged list item travels with: the process it comes from and the number of its
// list in that process, never an address. A drop names its source only through these bytes, so
// a payload from another program, another process or a list since freed finds no list here.
// Plain C++ (the parser is fuzzed without the toolkit).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vg::ui {

struct TListDragPayload {
  std::uint64_t process = 0;  // the token of the process that started the drag
  std::uint64_t list = 0;     // the source list's number in that process
  friend bool operator==(const TListDragPayload&, const TListDragPayload&) = default;
};

// "VGLV", then the two numbers, little-endian.
inline constexpr std::size_t kListDragPayloadSize = 20;
using TListDragBytes = std::array<std::uint8_t, kListDragPayloadSize>;

TListDragBytes encodeListDragPayload(const TListDragPayload& payload);
// False, out untouched, unless the bytes are exactly one payload.
bool decodeListDragPayload(const std::uint8_t* data, std::size_t size, TListDragPayload& out);

}  // namespace vg::ui
