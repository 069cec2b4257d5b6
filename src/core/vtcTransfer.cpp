// Transfers between a layer image and flat images (TMTC, TChannel). Each runs a block walker
// with one step per piece; a piece lies in one block of the layer image, so an uncommitted
// block is handled by its bgCol alone.
#include <algorithm>
#include <cstring>

#include "core/channel.h"
#include "core/exUtils.h"
#include "core/layerAttr.h"
#include "core/mixParam.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/vtc.h"

namespace vg {

namespace {

// The block holding the piece (never committed here) and the piece's box inside it.
struct SrcPiece {
  const SBlockPack* pack;
  sBox inBlock;
};

inline SrcPiece findSrcPiece(CBlockImage* src, const sBox* box) {
  const CBlockVMTC* img = static_cast<const CBlockVMTC*>(src);
  const Integer M = img->BLOCK_UNIT_MASK;
  return {img->seekBlock(box->x, box->y), {box->x & M, box->y & M, box->w, box->h}};
}

inline sBox pieceAt(const TPoint* dpos, const sBox* box) {
  return {dpos->x, dpos->y, box->w, box->h};
}

inline bool transparentUniform(const SBlockPack* pack) {
  return !pack->commit && pack->bgCol.a == 0;
}

// ---- Layer image -> TMTC ----

bool bltToPiece(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                NativeUInt alpha, NativeUInt fast) {
  TMTC* d = static_cast<TMTC*>(dst);
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return false;
  if (s.pack->commit) {
    TPoint dp = *dpos;
    blockView(s.pack)->bltEx(d, &dp, &s.inBlock, static_cast<Cardinal>(alpha));
  } else if (fast == 0 || s.pack->bgCol.a != 0) {
    // The piece becomes bgCol exactly, as a put of putPixelCopy would make it.
    sBox pb = pieceAt(dpos, box);
    d->fillBox(&pb, s.pack->bgCol.word());
  }
  return true;
}

bool mixToPiece(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                NativeUInt alphas, NativeUInt fnPut) {
  TMTC* d = static_cast<TMTC*>(dst);
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return false;
  const Cardinal dA = alphas & 0xFF, sA = (alphas >> 8) & 0xFF;
  const auto put = reinterpret_cast<fptrPixelPut4core>(fnPut);
  if (s.pack->commit) {
    TPoint dp = *dpos;
    d->mixWith(blockView(s.pack), &dp, &s.inBlock, dA, sA, put);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->mixFill(&pb, s.pack->bgCol.word(), dA, sA, put);
  }
  return true;
}

bool mixToExPiece(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                  NativeUInt alphas, NativeUInt mix) {
  TMTC* d = static_cast<TMTC*>(dst);
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return false;
  const Cardinal dA = alphas & 0xFF, sA = (alphas >> 8) & 0xFF;
  const auto* m = reinterpret_cast<const sTCMixParam*>(mix);
  if (s.pack->commit) {
    TPoint dp = *dpos;
    d->mixWithEx(blockView(s.pack), &dp, &s.inBlock, dA, sA, m);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->mixFillEx(&pb, s.pack->bgCol.word(), dA, sA, m);
  }
  return true;
}

bool layerBltToPiece(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                     NativeUInt opacity, NativeUInt fnPutA) {
  TMTC* d = static_cast<TMTC*>(dst);
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr || transparentUniform(s.pack)) return false;
  const auto put = reinterpret_cast<fptrPixelPut4core>(fnPutA);
  if (s.pack->commit) {
    blockView(s.pack)->bltPartEx2NC(d, dpos, &s.inBlock, static_cast<Cardinal>(opacity), put);
  } else {
    const sBox pb = pieceAt(dpos, box);
    d->fillBoxNC(&pb, s.pack->bgCol.word(), static_cast<Cardinal>(opacity), put);
  }
  return true;
}

bool layerOldBltToPiece(CDibCore* dst, CBlockImage* src, const TPoint* dpos, const sBox* box,
                        NativeUInt routine, NativeUInt opacity) {
  TMTC* d = static_cast<TMTC*>(dst);
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr || transparentUniform(s.pack)) return false;
  const auto* rec = reinterpret_cast<const SOldBltRoutine*>(routine);
  const Cardinal op = static_cast<Cardinal>(opacity);
  if (s.pack->commit) {
    rec->fnBlt(d, blockView(s.pack), s.inBlock.x, s.inBlock.y, s.inBlock.w, s.inBlock.h, dpos->x,
               dpos->y, op);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->fillBox(&pb, s.pack->bgCol.word(), op, rec->fnPut);
  }
  return true;
}

// ---- TMTC -> layer image ----

// The destination block of the piece, committed (nil when that fails), and the in-block position.
inline TVMTC* committedView(CBlockImage* dst, const TPoint* dpos, TPoint& inBlock) {
  CBlockVMTC* img = static_cast<CBlockVMTC*>(dst);
  psBlockPack pack = img->seekBlock(dpos->x, dpos->y, true);
  if (pack == nullptr || !pack->commit) return nullptr;
  inBlock = {dpos->x & img->BLOCK_UNIT_MASK, dpos->y & img->BLOCK_UNIT_MASK};
  return blockView(pack);
}

bool bltFromPiece(CBlockImage* dst, CDibCore* src, const TPoint* dpos, const sBox* box,
                  NativeUInt alpha, NativeUInt) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return false;
  sBox b = *box;
  static_cast<const TMTC*>(src)->bltEx(view, &ip, &b, static_cast<Cardinal>(alpha));
  return true;
}

bool mixFromPiece(CBlockImage* dst, CDibCore* src, const TPoint* dpos, const sBox* box, NativeUInt,
                  NativeUInt) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return false;
  sBox b = *box;
  static_cast<const TMTC*>(src)->bltPartEx2(view, &ip, &b, 255, blendPixelAlphaOverBySrcAlpha);
  return true;
}

bool bltFromCHPiece(CBlockImage* dst, CDibCore* src, const TPoint* dpos, const sBox* box,
                    NativeUInt col, NativeUInt fnPut) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return false;
  sBox b = *box;
  view->copyArea(static_cast<const TChannel*>(src), &ip, &b, static_cast<Cardinal>(col),
                 reinterpret_cast<fptrPixelPut4core>(fnPut));
  return true;
}

// ---- Layer image -> TChannel ----

inline void uniteByte(PByte c, Cardinal v) {
  const Cardinal d = *c;
  *c = static_cast<Byte>(d + v - ((d * v * 32897u) >> 23));
}

// unionUniform: a uniform block's byte is united with the channel (true) or replaces it.
bool layerToChannel(const CBlockVMTC* img, TChannel* ch, psPos dpos, psBox box, Byte AType,
                    bool unionUniform) {
  if (AType > ctAlpha) return false;  // a pixel has four bytes
  if (!clipBltBox(ch->PSZ(), img->PSZ(), dpos, box)) return false;
  const Integer M = img->BLOCK_UNIT_MASK;
  const Integer step = ch->getSkipLineSize();
  return walkBlockPieces(*box, *dpos, img->BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* pack = img->seekBlock(pc.sx, pc.sy);
    if (pack == nullptr) return false;
    PByte c = ch->at(dpos->x, pc.dy) + (pc.sx - box->x);
    if (pack->commit) {
      const TVMTC* view = blockView(pack);
      for (Integer i = 0; i < pc.h; ++i, c += step) {
        const Byte* s = reinterpret_cast<const Byte*>(view->seekPixel(pc.sx & M, (pc.sy & M) + i));
        for (Integer j = 0; j < pc.w; ++j) uniteByte(c + j, s[j * 4 + AType]);
      }
    } else if (pack->bgCol.a != 0) {
      const Cardinal v = (pack->bgCol.word() >> (8 * AType)) & 0xFF;
      for (Integer i = 0; i < pc.h; ++i, c += step) {
        if (unionUniform)
          for (Integer j = 0; j < pc.w; ++j) uniteByte(c + j, v);
        else
          std::fill_n(c, pc.w, static_cast<Byte>(v));
      }
    }
    return true;
  });
}

// The walkers are not const; the per-piece steps of the reading transfers commit nothing.
inline CBlockVMTC& walker(const CBlockVMTC* img) { return *const_cast<CBlockVMTC*>(img); }

}  // namespace

bool CBlockVMTC::bltTo(TMTC* dst, psPos dpos, psBox box, Cardinal alpha, bool fast) const {
  return walker(this).effectAreaTo(dst, dpos, box, alpha, fast ? 1 : 0, bltToPiece);
}

bool CBlockVMTC::bltTo(TMTC* dst, Integer dx, Integer dy, Cardinal alpha, bool fast) const {
  TPoint dp{dx, dy};
  sBox box{0, 0, Width(), Height()};
  return bltTo(dst, &dp, &box, alpha, fast);
}

bool CBlockVMTC::mixTo(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                       fptrPixelPut4core fnPut) const {
  return walker(this).effectAreaTo(dst, dpos, box, (dA & 0xFF) + (sA & 0xFF) * 256,
                                   reinterpret_cast<NativeUInt>(fnPut), mixToPiece);
}

void CBlockVMTC::CopyToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox) const {
  if (!clipBltBox(ADstImage->PSZ(), PSZ(), ADstPos, ASrcBox)) return;
  const Integer M = BLOCK_UNIT_MASK;
  const Cardinal pixel = ADstImage->getPixelBytes();
  walkBlockPieces(*ASrcBox, *ADstPos, BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* pack = seekBlock(pc.sx, pc.sy);
    if (pack == nullptr) return false;
    const Cardinal bytes = static_cast<Cardinal>(pc.w) * pixel;
    // Rows through each image's row table: the destination may be stored bottom-up.
    for (Integer i = 0; i < pc.h; ++i) {
      void* d = ADstImage->seek(pc.dx, pc.dy + i);
      if (pack->commit)
        std::memcpy(d, blockView(pack)->seekPixel(pc.sx & M, (pc.sy & M) + i), bytes);
      else
        fillDWords2(d, pack->bgCol.word(), bytes);
    }
    return true;
  });
}

bool CBlockVMTC::mixToEx(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                         const sTCMixParam* mix) const {
  return walker(this).effectAreaTo(dst, dpos, box, (dA & 0xFF) + (sA & 0xFF) * 256,
                                   reinterpret_cast<NativeUInt>(mix), mixToExPiece);
}

bool CBlockVMTC::layerBltTo(TMTC* dst, Cardinal AOpacity, fptrPixelPut4core fnPutA, psPos dpos,
                            psBox box) const {
  if (AOpacity == 0) return false;
  return walker(this).effectAreaTo(dst, dpos, box, AOpacity, reinterpret_cast<NativeUInt>(fnPutA),
                                   layerBltToPiece);
}

bool CBlockVMTC::layerOldBltTo(TMTC* dst, const ILayerAttr* ld, psPos dpos, psBox box) const {
  if (ld == nullptr) return false;
  const SOldBltRoutine* rec = getOldBltRoutine(ld->GetMode());
  return walker(this).effectAreaTo(dst, dpos, box, reinterpret_cast<NativeUInt>(rec), ld->Opacity(),
                                   layerOldBltToPiece);
}

bool CBlockVMTC::bltToChannel(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox,
                              Byte AType) const {
  return layerToChannel(this, ADstChannel, ADstPos, ASrcBox, AType, true);
}

bool CBlockVMTC::bltToChannelBefore5504(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox,
                                        Byte AType) const {
  return layerToChannel(this, ADstChannel, ADstPos, ASrcBox, AType, false);
}

bool CBlockVMTC::copyToChannel(TChannel* ADstChannel, psPos ADstPos, psBox ASrcBox, Byte) const {
  return clipBltBox(ADstChannel->PSZ(), PSZ(), ADstPos, ASrcBox);
}

bool CBlockVMTC::bltFrom(const TMTC* src, psPos dpos, psBox box, Cardinal alpha) {
  // The walker only reads the source.
  return effectAreaFrom(const_cast<TMTC*>(src), dpos, box, alpha, 0, bltFromPiece);
}

bool CBlockVMTC::bltFrom(const TMTC* src, Integer dx, Integer dy, Cardinal alpha) {
  TPoint dp{dx, dy};
  sBox box{0, 0, src->Width(), src->Height()};
  return bltFrom(src, &dp, &box, alpha);
}

bool CBlockVMTC::mixFrom(const TMTC* src, psPos dpos, psBox box, Cardinal) {
  return effectAreaFrom(const_cast<TMTC*>(src), dpos, box, 0, 0, mixFromPiece);
}

bool CBlockVMTC::bltFromCH(const TChannel* src, psPos dpos, psBox box, Cardinal col,
                           fptrPixelPut4core fnPut) {
  return effectAreaFrom(const_cast<TChannel*>(src), dpos, box, col,
                        reinterpret_cast<NativeUInt>(fnPut), bltFromCHPiece);
}

}  // namespace vg
