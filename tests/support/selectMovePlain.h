// A plain mover of the selected area: every pixel of the final renders and GetColor computed on
// its own from the layer, the selection and the offset, with no row reads and no block walks.
// It stands in for the transform library's mover in the document's and the player's tests and
// is the reference the fast one is held to. A fault can be planted: the mover throws
// std::bad_alloc at its failAt-th final render (counting from 1).
#pragma once

#include <memory>
#include <new>

#include "core/blendKernels.h"
#include "document/selectMover.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/platform.h"

namespace vg::test {

// Renders a layer with its selected part moved or copied, one pixel at a time. setParam supplies
// the selection and the copy flag, moveOffset and addOffset supply the displacement, and geo
// scales both to a mipmap level for the render calls. Image pixels inside the layer and GetColor
// share movedColor, while masks have their own blend in CopyMoveMask. Source pixels are read from
// the unchanged layer, so overlapping old and new positions do not disturb each other. The
// selection is held by pointer and must outlive its use here.
class PlainSelectMove : public ISelectMove {
 public:
  explicit PlainSelectMove(Cardinal AVersion = 0x000C0000) : FVersion(AVersion) {}
  static inline int failAt = 0;  // 0: never
  // Counts image and mask renders together, across all movers, and only while failAt is not 0.
  // Nothing here resets it, so a test sets it to 0 before planting a fault. Only the render that
  // reaches failAt throws; later ones go through.
  static inline int renders = 0;

  // The position and enclosing rectangle are read once here, but the mask's pixels are read at
  // each render. The offsets are left as they were.
  bool setParam(const CMaskData* ASrcMask, sSize APaperSize, bool ACopy) override {
    FSel = ASrcMask;
    FSelPos = ASrcMask != nullptr ? ASrcMask->viewPos() : TPoint{};
    if (ASrcMask == nullptr || !ASrcMask->getMaskEnbRect(&FFirst)) FFirst = {};
    FPaper = APaperSize;
    FCopy = ACopy;
    return true;
  }
  // Replaces the pending offset rather than adding to it, so the values count from the last
  // addOffset.
  void moveOffset(Integer AX, Integer AY) override { FMove = {AX, AY}; }
  void addOffset(Integer AX, Integer AY) override {
    // Adds the arguments, not the pending offset, which is then dropped. After moveOffset(5, 0),
    // addOffset(5, 0) leaves the effective offset at 5 instead of 10.
    FSum = {FSum.x + AX, FSum.y + AY};
    FMove = {};
  }
  TPoint sumOffset() const override { return FSum; }
  TPoint effectiveOffset() const override { return {FSum.x + FMove.x, FSum.y + FMove.y}; }
  bool copySource() const override { return FCopy; }

  // Level L geometry: (v + h - 1) / h truncating towards zero.
  static Integer up(Integer v, Integer h) {
    // With h = 4, 5 gives 2, but -5 gives 0 and -8 gives -1. The sum is made in 64 bits so that it
    // cannot overflow.
    return static_cast<Integer>((static_cast<long long>(v) + h - 1) / h);
  }
  struct Geo {
    Integer h;
    TPoint sel, ofs;
    sRect first, moved;
  };
  Geo geo(Integer L) const {
    const Integer h = 1 << L;
    const TPoint e = effectiveOffset();
    Geo g{h, {up(FSelPos.x, h), up(FSelPos.y, h)}, {up(e.x, h), up(e.y, h)}, {}, {}};
    // The start is divided down and the end rounded up, so partly covered level pixels belong to
    // the rectangle: 3..9 at level 1 becomes 1..5.
    g.first = {FFirst.x0 / h, FFirst.y0 / h, up(FFirst.x1, h), up(FFirst.y1, h)};
    // Shifted by the scaled offset instead of being scaled anew, so it keeps the size of first and
    // subtracting ofs leads back into first.
    g.moved = {g.first.x0 + g.ofs.x, g.first.y0 + g.ofs.y, g.first.x1 + g.ofs.x,
               g.first.y1 + g.ofs.y};
    return g;
  }
  static bool in(const sRect& r, Integer x, Integer y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
  }
  // Selection weight, 0 to 255, at a level paper point; 0 without a selection or outside its
  // image.
  Cardinal sel(const Geo& g, Integer L, Integer x, Integer y) const {
    const CBlockVCH* s = FSel != nullptr ? FSel->getMaskImage(L) : nullptr;
    if (s == nullptr) return 0;
    const Integer mx = x + g.sel.x, my = y + g.sel.y;
    if (mx < 0 || my < 0 || mx >= s->Width() || my >= s->Height()) return 0;
    return s->getColor(mx, my);
  }
  static Cardinal pixel(const CBlockVMTC* img, Integer x, Integer y) {
    if (x < 0 || y < 0 || x >= img->Width() || y >= img->Height()) return 0;
    return img->getColor(x, y);
  }
  // The layer's colour at a level paper point with the move applied.
  Cardinal movedColor(const CLayerData* ld, Integer x, Integer y, Integer L) const {
    const CBlockVMTC* img = ld->Images(L);
    const TPoint org = ld->GetMipmapOriginPos(L);
    const Geo g = geo(L);
    sBGRA c;
    c.setWord(pixel(img, x + org.x, y + org.y));
    // Erasing lowers only the alpha and keeps the colour. Multiplying by 32897 and shifting by 23
    // divides by 255: alpha 200 under weight 128 gives 200 * 127 / 255 = 99. It must come before
    // the paste, or the pasted pixels would be erased where both rectangles overlap.
    if (in(g.first, x, y) && !FCopy) c.a = Byte((c.a * (255u - sel(g, L, x, y)) * 32897u) >> 23);
    if (in(g.moved, x, y)) {
      const Integer sx = x - g.ofs.x, sy = y - g.ofs.y;
      const Cardinal d = pixel(img, sx + org.x, sy + org.y);
      mixPixelStd(&c, d, ((d >> 24) * sel(g, L, sx, sy) * 32897u) >> 23);
    }
    return c.word();
  }

  void CopyMoveImage(TMTC* dst, const CLayerData* ld, const sBox& box, Integer sx, Integer sy,
                     Integer L) override {
    if (failAt != 0 && ++renders == failAt) throw std::bad_alloc();
    const CBlockVMTC* img = ld->Images(L);
    const TPoint org = ld->GetMipmapOriginPos(L);
    for (Integer y = box.y; y < box.y + box.h; ++y)
      for (Integer x = box.x; x < box.x + box.w; ++x) {
        if (x < 0 || y < 0 || x >= dst->Width() || y >= dst->Height()) continue;
        const Integer px = x + sx, py = y + sy;
        const Integer ix = px + org.x, iy = py + org.y;
        const bool inside = ix >= 0 && iy >= 0 && ix < img->Width() && iy < img->Height();
        const Geo g = geo(L);
        // Here the destination keeps what the caller put there.
        if (!inside && !in(g.moved, px, py)) continue;
        if (!inside) {
          // Outside the image only the pasted part changes the destination.
          sBGRA c;
          c.setWord(dst->getColor(x, y));
          const Integer ux = px - g.ofs.x, uy = py - g.ofs.y;
          const Cardinal d = pixel(img, ux + org.x, uy + org.y);
          mixPixelStd(&c, d, ((d >> 24) * sel(g, L, ux, uy) * 32897u) >> 23);
          dst->seekPixel(x, y)->setWord(c.word());
          continue;
        }
        // Inside the image the destination is overwritten, not blended with.
        dst->seekPixel(x, y)->setWord(movedColor(ld, px, py, L));
      }
  }
  void CopyMoveMask(TChannel* dst, const CLayerData* ld, const sBox& box, Integer sx, Integer sy,
                    Byte, Integer L) override {
    if (failAt != 0 && ++renders == failAt) throw std::bad_alloc();
    const CBlockVCH* mk = ld->LayerMasks(L);
    if (mk == nullptr) return;
    const TPoint org{ld->GetMaskMipmapOriginX(L), ld->GetMaskMipmapOriginY(L)};
    const Geo g = geo(L);
    const auto inMask = [&](Integer mx, Integer my) {
      return mx >= 0 && my >= 0 && mx < mk->Width() && my < mk->Height();
    };
    for (Integer y = box.y; y < box.y + box.h; ++y)
      for (Integer x = box.x; x < box.x + box.w; ++x) {
        if (x < 0 || y < 0 || x >= dst->Width() || y >= dst->Height()) continue;
        const Integer px = x + sx, py = y + sy;
        // Outside the layer mask the destination's own value is the starting point, so the caller
        // has to fill dst beforehand.
        Cardinal v = *dst->at(x, y);
        if (inMask(px + org.x, py + org.y)) v = mk->getColor(px + org.x, py + org.y);
        if (in(g.first, px, py) && !FCopy) v = (v * (255u - sel(g, L, px, py)) * 32897u) >> 23;
        if (in(g.moved, px, py)) {
          const Integer ux = px - g.ofs.x, uy = py - g.ofs.y;
          const Integer mx = ux + org.x, my = uy + org.y;
          const Cardinal s = sel(g, L, ux, uy);
          if (inMask(mx, my)) {
            const SBlockPack* b = mk->seekBlockBP(mx >> mk->BLOCK_SHIFT, my >> mk->BLOCK_SHIFT);
            const Cardinal src = mk->getColor(mx, my);
            // Up to this version a zero from an uncommitted block leaves v alone; a zero from a
            // committed block still pulls v towards 0.
            const bool skip = !b->commit && src == 0 && FVersion <= 0x00080000;
            // A weighted average of the two values: v = 100, src = 200 and s = 128 give (12700 +
            // 25600) / 255 = 150.
            if (!skip) v = ((v * (255u - s) + src * s) * 32897u) >> 23;
          }
        }
        *dst->at(x, y) = Byte(v);
      }
  }
  // This and the following overloads draw nothing and do not count as renders.
  void CopyMoveImage(TMTC*, const CLayerData*, TPoint, const sBox&, Integer, eMoveTarget) override {
  }
  void BltMoveImage(TMTC*, const CLayerData*, TPoint, const sBox&, Integer, eMoveTarget) override {}
  void MixMoveImage(TMTC*, const CLayerData*, TPoint, const sBox&, Integer, eMoveTarget) override {}
  void CopyMoveImage(TMTC*, const TMTC*, const CLayerData*, TPoint, const sBox&, const sBox&,
                     Integer, eMoveTarget) override {}
  void BltMoveImage(TMTC*, const TMTC*, const CLayerData*, TPoint, const sBox&, const sBox&,
                    Integer, eMoveTarget) override {}
  void MixMoveImage(TMTC*, const TMTC*, const CLayerData*, TPoint, const sBox&, const sBox&,
                    Integer, eMoveTarget) override {}
  Cardinal GetColor(const CLayerData* ld, Integer x, Integer y, Integer L) override {
    // Takes the same path as the image render, but is neither counted nor made to fail.
    return movedColor(ld, x, y, L);
  }

 private:
  Cardinal FVersion;
  const CMaskData* FSel = nullptr;
  TPoint FSelPos, FSum, FMove;
  sRect FFirst;
  sSize FPaper;
  bool FCopy = false;
};

// Installs the plain mover as the document's for the life of the object.
inline std::unique_ptr<ISelectMove> makePlainSelectMove(Cardinal AVersion) {
  return std::make_unique<PlainSelectMove>(AVersion);
}

}  // namespace vg::test
