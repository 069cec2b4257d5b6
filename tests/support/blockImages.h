// Layer images for tests: one whose block memory can be made to fail, a block set to one
// uniform value, and the layer attributes an image is drawn with.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "core/layerAttr.h"
#include "core/vtc.h"

namespace vg::test {

// A layer image whose block memory fails while fail is set.
class FailingVMTC : public CBlockVMTC {
 public:
  using CBlockVMTC::CBlockVMTC;
  bool fail = false;

 protected:
  void* allocBlockMemory(std::size_t n) override {
    return fail ? nullptr : CBlockVMTC::allocBlockMemory(n);
  }
};

// The number of the image's blocks that hold memory of their own.
inline Integer committedBlocks(const CBlockVMTC& img) {
  Integer n = 0;
  for (Integer y = 0; y < img.repSize.y; ++y)
    for (Integer x = 0; x < img.repSize.x; ++x) {
      const SBlockPack* p = img.seekBlockBP(x, y);  // nil once the table is freed
      n += p != nullptr && p->commit ? 1 : 0;
    }
  return n;
}

// Sets the whole block (bx, by) to v.
inline void setBlockValue(CBlockVMTC& img, Integer bx, Integer by, Cardinal v) {
  sBox b{bx * img.BLOCK_UNIT, by * img.BLOCK_UNIT, img.BLOCK_UNIT, img.BLOCK_UNIT};
  img.maskImage(&b, 0xFFFFFFFFu, v);
}

// Every block alike: committed or not, the uniform value of an uncommitted one, the whole
// memory (edge padding included) of a committed one.
inline ::testing::AssertionResult sameBlocks(const CBlockVMTC& a, const CBlockVMTC& b) {
  if (a.getBlockCount() != b.getBlockCount()) return ::testing::AssertionFailure() << "grids";
  for (Integer i = 0; i < a.getBlockCount(); ++i) {
    const SBlockPack& p = a.getBlockBase()[i];
    const SBlockPack& q = b.getBlockBase()[i];
    if (p.commit != q.commit) return ::testing::AssertionFailure() << "commit of block " << i;
    if (!p.commit && p.bgCol.word() != q.bgCol.word())
      return ::testing::AssertionFailure() << "value of block " << i;
    if (p.commit && std::memcmp(p.vAddr, q.vAddr, p.vLength) != 0)
      return ::testing::AssertionFailure() << "pixels of block " << i;
  }
  return ::testing::AssertionSuccess();
}

struct FakeLayer : ILayerAttr {
  TLayerMode mode = LM_STD;
  Byte opacity = 255;
  FakeLayer() = default;
  FakeLayer(TLayerMode m, Byte o) : mode(m), opacity(o) {}
  TLayerMode GetMode() const override { return mode; }
  Byte Opacity() const override { return opacity; }
};

}  // namespace vg::test
