// Transfers between a layer image and flat images (TMTC, TChannel). Each runs a block walker
// with one step per piece; a piece lies in one block of the layer image, so an uncommitted
// block is handled by its bgCol alone.
#include <algorithm>
#include <cstring>

#include "core/blockWalk.h"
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

inline SrcPiece findSrcPiece(const CBlockVMTC* img, const sBox* box) {
  const Integer M = img->BLOCK_UNIT_MASK;
  return {img->seekBlock(box->x, box->y), {box->x & M, box->y & M, box->w, box->h}};
}

inline sBox pieceAt(const TPoint* dpos, const sBox* box) {
  return {dpos->x, dpos->y, box->w, box->h};
}

// ---- Layer image -> TMTC ----

void bltToPiece(TMTC* d, const CBlockVMTC* src, const TPoint* dpos, const sBox* box, Cardinal alpha,
                bool fast) {
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return;
  if (s.pack->commit) {
    TPoint dp = *dpos;
    blockView(s.pack)->bltEx(d, &dp, &s.inBlock, alpha);
  } else if (!fast || s.pack->bgCol.a != 0) {
    // The piece becomes bgCol exactly, as a put of putPixelCopy would make it.
    sBox pb = pieceAt(dpos, box);
    d->fillBox(&pb, s.pack->bgCol.word());
  }
}

void mixToPiece(TMTC* d, const CBlockVMTC* src, const TPoint* dpos, const sBox* box, Cardinal dA,
                Cardinal sA, fptrPixelPut4core put) {
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return;
  if (s.pack->commit) {
    TPoint dp = *dpos;
    d->mixWith(blockView(s.pack), &dp, &s.inBlock, dA, sA, put);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->mixFill(&pb, s.pack->bgCol.word(), dA, sA, put);
  }
}

void mixToExPiece(TMTC* d, const CBlockVMTC* src, const TPoint* dpos, const sBox* box, Cardinal dA,
                  Cardinal sA, const sTCMixParam* m) {
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr) return;
  if (s.pack->commit) {
    TPoint dp = *dpos;
    d->mixWithEx(blockView(s.pack), &dp, &s.inBlock, dA, sA, m);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->mixFillEx(&pb, s.pack->bgCol.word(), dA, sA, m);
  }
}

void layerBltToPiece(TMTC* d, const CBlockVMTC* src, const TPoint* dpos, const sBox* box,
                     Cardinal opacity, fptrPixelPut4core put) {
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr || transparentUniform(s.pack)) return;
  if (s.pack->commit) {
    blockView(s.pack)->bltPartEx2NC(d, dpos, &s.inBlock, opacity, put);
  } else {
    const sBox pb = pieceAt(dpos, box);
    d->fillBoxNC(&pb, s.pack->bgCol.word(), opacity, put);
  }
}

void layerOldBltToPiece(TMTC* d, const CBlockVMTC* src, const TPoint* dpos, const sBox* box,
                        const SOldBltRoutine* rec, Cardinal op) {
  SrcPiece s = findSrcPiece(src, box);
  if (s.pack == nullptr || transparentUniform(s.pack)) return;
  if (s.pack->commit) {
    rec->fnBlt(d, blockView(s.pack), s.inBlock.x, s.inBlock.y, s.inBlock.w, s.inBlock.h, dpos->x,
               dpos->y, op);
  } else {
    sBox pb = pieceAt(dpos, box);
    d->fillBox(&pb, s.pack->bgCol.word(), op, rec->fnPut);
  }
}

// ---- TMTC -> layer image ----

// The destination block of the piece, committed (nil when that fails), and the in-block position.
inline TVMTC* committedView(CBlockVMTC* img, const TPoint* dpos, TPoint& inBlock) {
  psBlockPack pack = img->seekBlock(dpos->x, dpos->y, true);
  if (pack == nullptr || !pack->commit) return nullptr;
  inBlock = {dpos->x & img->BLOCK_UNIT_MASK, dpos->y & img->BLOCK_UNIT_MASK};
  return blockView(pack);
}

void bltFromPiece(CBlockVMTC* dst, const TMTC* src, const TPoint* dpos, const sBox* box,
                  Cardinal alpha) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return;
  sBox b = *box;
  src->bltEx(view, &ip, &b, alpha);
}

void mixFromPiece(CBlockVMTC* dst, const TMTC* src, const TPoint* dpos, const sBox* box) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return;
  sBox b = *box;
  src->bltPartEx2(view, &ip, &b, 255, blendPixelAlphaOverBySrcAlpha);
}

void bltFromCHPiece(CBlockVMTC* dst, const TChannel* src, const TPoint* dpos, const sBox* box,
                    Cardinal col, fptrPixelPut4core put) {
  TPoint ip;
  TVMTC* view = committedView(dst, dpos, ip);
  if (view == nullptr) return;
  sBox b = *box;
  view->copyArea(src, &ip, &b, col, put);
}

// ---- Layer image -> TChannel ----

inline void uniteByte(PByte c, Cardinal v) {
  const Cardinal d = *c;
  *c = static_cast<Byte>(d + v - mul255(d, v));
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

}  // namespace

bool CBlockVMTC::bltTo(TMTC* dst, psPos dpos, psBox box, Cardinal alpha, bool fast) const {
  return walkPiecesTo(*this, dst->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    bltToPiece(dst, this, dp, piece, alpha, fast);
  });
}

bool CBlockVMTC::bltTo(TMTC* dst, Integer dx, Integer dy, Cardinal alpha, bool fast) const {
  TPoint dp{dx, dy};
  sBox box{0, 0, Width(), Height()};
  return bltTo(dst, &dp, &box, alpha, fast);
}

bool CBlockVMTC::mixTo(TMTC* dst, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                       fptrPixelPut4core fnPut) const {
  return walkPiecesTo(*this, dst->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    mixToPiece(dst, this, dp, piece, dA & 0xFF, sA & 0xFF, fnPut);
  });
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
  return walkPiecesTo(*this, dst->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    mixToExPiece(dst, this, dp, piece, dA & 0xFF, sA & 0xFF, mix);
  });
}

bool CBlockVMTC::layerBltTo(TMTC* dst, Cardinal AOpacity, fptrPixelPut4core fnPutA, psPos dpos,
                            psBox box) const {
  if (AOpacity == 0) return false;
  return walkPiecesTo(*this, dst->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    layerBltToPiece(dst, this, dp, piece, AOpacity, fnPutA);
  });
}

bool CBlockVMTC::layerOldBltTo(TMTC* dst, const ILayerAttr* ld, psPos dpos, psBox box) const {
  if (ld == nullptr) return false;
  const SOldBltRoutine* rec = getOldBltRoutine(ld->GetMode());
  const Cardinal op = ld->Opacity();
  return walkPiecesTo(*this, dst->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    layerOldBltToPiece(dst, this, dp, piece, rec, op);
  });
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
  return walkPiecesFrom(*this, src->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    bltFromPiece(this, src, dp, piece, alpha);
  });
}

bool CBlockVMTC::bltFrom(const TMTC* src, Integer dx, Integer dy, Cardinal alpha) {
  TPoint dp{dx, dy};
  sBox box{0, 0, src->Width(), src->Height()};
  return bltFrom(src, &dp, &box, alpha);
}

bool CBlockVMTC::mixFrom(const TMTC* src, psPos dpos, psBox box, Cardinal) {
  return walkPiecesFrom(*this, src->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    mixFromPiece(this, src, dp, piece);
  });
}

bool CBlockVMTC::bltFromCH(const TChannel* src, psPos dpos, psBox box, Cardinal col,
                           fptrPixelPut4core fnPut) {
  return walkPiecesFrom(*this, src->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    bltFromCHPiece(this, src, dp, piece, col, fnPut);
  });
}

}  // namespace vg
