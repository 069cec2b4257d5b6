// Pixel reads of block images that keep the block of the last read, so that neighbouring reads
// in one block cost no table lookup. A read outside the block grid finds no block.
#pragma once

#include <type_traits>

#include "core/blocks.h"
#include "core/vch.h"
#include "core/vtc.h"

namespace vg {

template <class Image>
class TBlockReader {
 public:
  explicit TBlockReader(const Image* image) : FImage(image) {
    if (image != nullptr) {
      FShift = static_cast<Cardinal>(image->BLOCK_SHIFT);
      FMask = image->BLOCK_UNIT_MASK;
    }
  }

  // The block holding (x, y); nil outside the block grid (or without an image).
  const SBlockPack* block(Integer x, Integer y) {
    if (FImage == nullptr) return nullptr;
    const Integer bx = static_cast<Integer>(static_cast<Cardinal>(x) >> FShift);
    const Integer by = static_cast<Integer>(static_cast<Cardinal>(y) >> FShift);
    if (bx != FBx || by != FBy || !FValid) {
      FBx = bx;
      FBy = by;
      FValid = true;
      FPack = FImage->seekBlockBP(bx, by);
    }
    return FPack;
  }

  // The value at (x, y) of a block known to hold it: stored or uniform.
  Cardinal valueIn(const SBlockPack* p, Integer x, Integer y) const {
    if (!p->commit) return valueOfUniform(p);
    const Integer ix = x & FMask, iy = y & FMask;
    if constexpr (sizeof(Pixel) == 4) {
      return static_cast<const Cardinal*>(p->vAddr)[iy * p->size.x + ix];
    } else {
      return static_cast<const Byte*>(p->vAddr)[iy * p->size.x + ix];
    }
  }

  // Asks for the memory of the pixel at (x, y) ahead of its read (the block of the last read is
  // kept); nothing outside the block grid or in a uniform block.
  void prefetch(Integer x, Integer y) const {
    if (FImage == nullptr) return;
    const SBlockPack* p =
        FImage->seekBlockBP(static_cast<Integer>(static_cast<Cardinal>(x) >> FShift),
                            static_cast<Integer>(static_cast<Cardinal>(y) >> FShift));
    if (p == nullptr || !p->commit) return;
    __builtin_prefetch(static_cast<const Pixel*>(p->vAddr) + (y & FMask) * p->size.x + (x & FMask));
  }

  // getColor of the image: 0 outside the block grid.
  Cardinal get(Integer x, Integer y) {
    const SBlockPack* p = block(x, y);
    return p == nullptr ? 0 : valueIn(p, x, y);
  }

 private:
  using Pixel = std::conditional_t<std::is_same_v<Image, CBlockVMTC>, Cardinal, Byte>;
  static Cardinal valueOfUniform(const SBlockPack* p) {
    if constexpr (sizeof(Pixel) == 4)
      return p->bgCol.word();
    else
      return p->bgCol.b;
  }

  const Image* FImage;
  Cardinal FShift = 0;
  Integer FMask = 0;
  Integer FBx = 0, FBy = 0;
  bool FValid = false;
  const SBlockPack* FPack = nullptr;
};

using TImageReader = TBlockReader<CBlockVMTC>;
using TChannelReader = TBlockReader<CBlockVCH>;

}  // namespace vg
