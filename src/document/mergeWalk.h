// What the two compositing generations share while they walk the layer list: the walk's level,
// version and buffers, the entry tests, the placement of a paper box in a layer or the flow
// image, and the cutting of a box into pieces of a buffer's size.
#pragma once

#include <algorithm>
#include <utility>

#include "document/paper.h"

namespace vg {

// Calls f(piece, offset) for every piece of the box cut into tiles of the given size; the
// offset is the piece's position inside the box.
template <class F>
void forEachPiece(const sBox& box, sSize tile, F&& f) {
  const Integer bw = std::max<Integer>(tile.x, 1), bh = std::max<Integer>(tile.y, 1);
  for (Integer y = 0; y < box.h; y += bh)
    for (Integer x = 0; x < box.w; x += bw)
      f(sBox{box.x + x, box.y + y, std::min(bw, box.w - x), std::min(bh, box.h - y)}, TPoint{x, y});
}
// The same cut into tiles of the buffer's size.
template <class F>
void forEachPiece(const sBox& box, const TMTC* buf, F&& f) {
  forEachPiece(box, sSize{buf->Width(), buf->Height()}, std::forward<F>(f));
}

class TMergeWalkBase {
 protected:
  TMergeWalkBase(TPaper& APaper, Integer ALevel, TMTC* AClip, TMTC* ASet)
      : P(APaper),
        L(*APaper.layerMngr),
        level(ALevel),
        ver(APaper.FLayerBindVersion),
        clipBuf(AClip),
        setBuf(ASet),
        flow(APaper.FFlowImage.get()) {}

  CLayerData* at(Integer i) const { return L.getLayer(i); }
  static bool shown(const CLayerData* ld) { return ld->Visible() && ld->Opacity() > 0; }
  static bool isSetBegin(const CLayerData* ld) { return ld->LayerType() == ltSetBegin; }
  // The end entry of the set beginning at i; i itself for any other entry.
  Integer endOf(Integer i) const {
    const Integer e = L.pairIndex(i);
    return e > i ? e : i;
  }
  sBox layerBox(const CLayerData* ld, const sBox& b) const {
    return {b.x + ld->GetMipmapOriginX(level), b.y + ld->GetMipmapOriginY(level), b.w, b.h};
  }
  sBox flowBox(const sBox& b) const {
    return {b.x + flow->GetMipmapOriginX(level), b.y + flow->GetMipmapOriginY(level), b.w, b.h};
  }
  // The buffer's piece back to transparent white.
  static void clearPiece(TMTC* buf, const sBox& piece) {
    sBox b{0, 0, piece.w, piece.h};
    buf->fillBox(&b, kClearPixel);
  }

  TPaper& P;
  CLayerMngr& L;
  Integer level;
  Cardinal ver;
  TMTC* clipBuf;
  TMTC* setBuf;
  TFlowImage* flow;
};

}  // namespace vg
