// Whether a command copied pixels, shown by the block memory of the document's layer images:
// the addresses of every committed block before, and the committed bytes afterwards held at an
// address that was not among them. Exchanging layer lists or moving layers in place leaves that
// figure at 0; any copy of a block's pixels needs memory the block did not have.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "document/paper.h"

namespace vgbench {

using BlockAddresses = std::unordered_set<const void*>;

inline BlockAddresses blockAddresses(const vg::TPaper& p) {
  BlockAddresses s;
  for (vg::Integer i = 0; i < p.getLayerCount(); ++i) {
    const vg::CBlockVMTC* img = p.getLayer(i)->Image();
    if (img == nullptr) continue;
    for (vg::Integer k = 0; k < img->getBlockCount(); ++k)
      if (img->getBlockBase()[k].commit) s.insert(img->getBlockBase()[k].vAddr);
  }
  return s;
}

// Committed bytes of the document's layer images whose memory is not in before.
inline std::uint64_t bytesInNewBlocks(const vg::TPaper& p, const BlockAddresses& before) {
  std::uint64_t n = 0;
  for (vg::Integer i = 0; i < p.getLayerCount(); ++i) {
    const vg::CBlockVMTC* img = p.getLayer(i)->Image();
    if (img == nullptr) continue;
    for (vg::Integer k = 0; k < img->getBlockCount(); ++k) {
      const vg::SBlockPack& b = img->getBlockBase()[k];
      if (b.commit && before.count(b.vAddr) == 0) n += b.vLength;
    }
  }
  return n;
}

}  // namespace vgbench
