// Alpha plane snapshots of layer images: capture, restore and exchange of the alpha bytes
// against an 8-bit buffer, for the undo of operations that change only a layer's alpha.
#include <algorithm>

#include "core/exUtils.h"
#include "core/vtc.h"

namespace vg {

namespace {

struct AlphaPlane {
  SByteImage* buf;
  TPoint org;  // image position of buffer byte (0, 0)
  bool swap;   // exchange rather than write
};

// One piece: the block is committed once, so a block that cannot be committed is skipped whole
// (warned about once) instead of being retried for each of its pixels.
bool alphaPiece(CBlockImage* img, const sBox* box, NativeUInt v0, NativeUInt) {
  const AlphaPlane& ap = *reinterpret_cast<const AlphaPlane*>(v0);
  psBlockPack p = img->seekBlock(box->x, box->y, true);
  if (p == nullptr || !p->commit) return false;
  const Integer M = img->BLOCK_UNIT_MASK;
  for (Integer i = 0; i < box->h; ++i) {
    psBGRA d = static_cast<psBGRA>(p->vAddr) + ((box->x & M) + ((box->y + i) & M) * p->size.x);
    PByte s = byteImageSeek(*ap.buf, box->x - ap.org.x, box->y + i - ap.org.y);
    for (Integer j = 0; j < box->w; ++j) {
      if (ap.swap)
        std::swap(d[j].a, s[j]);
      else
        d[j].a = s[j];
    }
  }
  return true;
}

}  // namespace

bool captureByteImageAlpha(SByteImage* buf, CBlockVMTC* image, psBox box) {
  if (!image->clipping(box)) return false;
  if (!allocByteImage(*buf, box->w, box->h)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    PByte d = byteImageSeek(*buf, 0, i);
    for (Integer j = 0; j < box->w; ++j)
      d[j] = static_cast<Byte>(image->PixelGet(box->x + j, box->y + i) >> 24);
  }
  return true;
}

bool restoreByteImageAlpha(SByteImage* buf, CBlockVMTC* image, const sBox* box) {
  if (buf->data == nullptr) return false;
  sBox b = boxAtWithSize(*box, sSize{buf->width, buf->height});
  if (!image->clipping(&b)) return false;
  AlphaPlane ap{buf, box->pos(), false};
  image->filterArea(&b, reinterpret_cast<NativeUInt>(&ap), 0, alphaPiece);
  image->shrinkMemory(false);
  return true;
}

bool swapByteImageAlpha(SByteImage* buf, CBlockVMTC* image) {
  if (buf->data == nullptr || buf->width != image->Width() || buf->height != image->Height())
    return false;
  sBox b{0, 0, buf->width, buf->height};
  AlphaPlane ap{buf, {0, 0}, true};
  image->filterArea(&b, reinterpret_cast<NativeUInt>(&ap), 0, alphaPiece);
  image->shrinkMemory(false);
  return true;
}

}  // namespace vg
