#include "events/eventSource.h"

#include <cstring>

namespace vg {

// ---- CColorSlotGroup ----

std::vector<Byte> CColorSlotGroup::getSlotImage() const {
  std::vector<Byte> img(slots.size() * kSlotBytes);
  for (std::size_t i = 0; i < slots.size(); ++i)
    std::memcpy(img.data() + i * kSlotBytes, slots[i].data(), kSlotBytes);
  return img;
}

}  // namespace vg
