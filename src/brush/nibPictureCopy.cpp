/*
 * Tells whether a picture still has the size and bytes last stored, and stores the new ones when
 * it does not.
 */
#include "brush/nibPictureCopy.h"

#include <algorithm>
#include <cstddef>

#include "core/channel.h"

namespace vg {

bool CNibPictureCopy::keep(const TChannel* ch) {
  // A null picture counts as 0 by 0, so it matches a fresh copy.
  const sSize s =
      ch != nullptr ? sSize{std::max(ch->Width(), 0), std::max(ch->Height(), 0)} : sSize{0, 0};
  const auto w = static_cast<std::size_t>(s.x), h = static_cast<std::size_t>(s.y);
  bool same = size.x == s.x && size.y == s.y;
  // Differing sizes skip this loop, since the stored rows then have another layout.
  for (std::size_t y = 0; same && y < h; ++y)
    same = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(y * w),
                      bytes.begin() + static_cast<std::ptrdiff_t>((y + 1) * w),
                      ch->at(0, static_cast<Integer>(y)));
  if (same) return true;
  size = s;
  bytes.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const Byte* row = ch->at(0, static_cast<Integer>(y));
    std::copy(row, row + w, bytes.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return false;
}

}  // namespace vg
