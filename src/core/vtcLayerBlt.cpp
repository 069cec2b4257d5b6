// Transfers between two layer images of the same block edge: exact copies, the layer merge, the
// two-weight mixes, the composite of older documents and the clipping-group composite.
//
// All but the clipping-group composite walk with effectArea, so every piece lies in one source
// block and one destination block; a piece that meets uniform blocks is handled on their values
// wherever the operation allows, and a destination block is committed only when it must be.
#include <algorithm>
#include <cstring>

#include "core/blendKernels.h"
#include "core/exUtils.h"
#include "core/layerAttr.h"
#include "core/mixParam.h"
#include "core/streamStores.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/shiftedBlockCopy.h"
#include "core/vtc.h"

namespace vg {

namespace {

// The two blocks of one piece and its in-block boxes: sb in the source block, db in the
// destination block (same size).
struct Piece {
  CBlockVMTC* dst;
  CBlockVMTC* src;
  psBlockPack dp;
  psBlockPack sp;
  sBox sb;
  sBox db;
  TPoint dpos() const { return {db.x, db.y}; }
};

// Finds both blocks without committing; false when either is missing.
bool findPiece(Piece& p, CBlockImage* dst, CBlockImage* src, const TPoint* dpos, const sBox* box) {
  p.dst = static_cast<CBlockVMTC*>(dst);
  p.src = static_cast<CBlockVMTC*>(src);
  p.sp = p.src->seekBlock(box->x, box->y, false);
  p.dp = p.dst->seekBlock(dpos->x, dpos->y, false);
  if (p.sp == nullptr || p.dp == nullptr) return false;
  p.sb = {box->x & p.src->BLOCK_UNIT_MASK, box->y & p.src->BLOCK_UNIT_MASK, box->w, box->h};
  p.db = {dpos->x & p.dst->BLOCK_UNIT_MASK, dpos->y & p.dst->BLOCK_UNIT_MASK, box->w, box->h};
  return true;
}

// The course every piece takes: a stored source piece commits the destination block and goes to
// stored(); a uniform one changes a uniform destination block by its value alone through value()
// when the piece covers it (wholeBlock), else commits it and goes to fill(). A failed commit
// answers false.
template <class Stored, class Value, class Fill>
bool runPiece(const Piece& p, bool wholeBlock, Stored stored, Value value, Fill fill) {
  if (p.sp->commit) {
    if (!p.dst->commitBlock(p.dp)) return false;
    return stored();
  }
  if (!p.dp->commit) {
    if (wholeBlock) {
      value();
      return true;
    }
    if (!p.dst->commitBlock(p.dp)) return false;
  }
  return fill();
}

// ---- copyArea ----

bool copyPiece(CBlockImage* dimg, CBlockImage* simg, const TPoint* dpos, const sBox* box,
               NativeUInt, NativeUInt) {
  Piece p;
  if (!findPiece(p, dimg, simg, dpos, box)) return false;
  const Cardinal sc = p.sp->bgCol.word();
  // A whole block, or a piece covering every valid pixel: the value alone moves.
  const bool fullSquare = box->w == p.src->BLOCK_UNIT && box->h == p.src->BLOCK_UNIT;
  return runPiece(
      p, fullSquare || CBlockImage::blkpkCheckAll(p.dp, &p.db),
      [&] {
        TPoint at = p.dpos();
        sBox sb = p.sb;
        return blockView(p.dp)->copyArea(blockView(p.sp), &at, &sb);
      },
      [&] { p.dp->bgCol = p.sp->bgCol; },
      [&] { return blockView(p.dp)->fillBox(&p.db, sc, 255, putPixelCopy); });
}

// A destination block d that copyArea covers in part (part: the source box, at: where it goes),
// copied as copyPiece leaves it and reduced into its levels, where its levels are asked for
// (copyAreaReduced): the block is laid out whole in a scratch block (its memory or its value,
// then each piece, stored or of its source block's value) and that copied into it with the
// levels made from its rows. False, changing nothing, for a block the pieces leave uniform, one
// whose levels are not asked for, or one that cannot be committed.
bool copyPartReduced(CBlockVMTC& dst, CBlockVMTC& src, psBlockPack d, const sBox& part, TPoint at,
                     CBlockVMTC::IReducedBlocks& levels, bool askUniform) {
  const Integer E = dst.BLOCK_UNIT, M = dst.BLOCK_UNIT_MASK;
  if (E != 32 || d->size.x != E || d->size.y != E) return false;
  struct Part {
    const SBlockPack* sp;
    sBox sb, db;
  };
  Part pieces[4];
  Integer n = 0;
  bool found = true;
  walkBlockPieces(part, at, E, false, [&](const SBlockPiece& pc) {
    const SBlockPack* sp = src.seekBlock(pc.sx, pc.sy);
    if (sp == nullptr || n == 4) {
      found = false;
      return false;
    }
    pieces[n++] = {sp, {pc.sx & M, pc.sy & M, pc.w, pc.h}, {pc.dx & M, pc.dy & M, pc.w, pc.h}};
    return true;
  });
  if (!found || n == 0) return false;
  // One uniform piece over every valid pixel of an uncommitted block moves the value alone.
  if (!d->commit && n == 1 && !pieces[0].sp->commit &&
      ((pieces[0].sb.w == E && pieces[0].sb.h == E) ||
       CBlockImage::blkpkCheckAll(d, &pieces[0].db)))
    return false;
  alignas(32) Cardinal whole[32 * 32];
  if (d->commit)
    std::memcpy(whole, d->vAddr, sizeof whole);
  else
    fillDWords(whole, d->bgCol.word(), sizeof whole);
  for (Integer i = 0; i < n; ++i) {
    const Part& pc = pieces[i];
    Cardinal* out = whole + pc.db.y * E + pc.db.x;
    if (pc.sp->commit) {
      const auto* in = static_cast<const Cardinal*>(pc.sp->vAddr) + pc.sb.y * E + pc.sb.x;
      for (Integer r = 0; r < pc.db.h; ++r, out += E, in += E)
        std::memcpy(out, in, std::size_t(pc.db.w) * 4);
    } else {
      for (Integer r = 0; r < pc.db.h; ++r, out += E)
        std::fill_n(out, pc.db.w, pc.sp->bgCol.word());
    }
  }
  if (!levels.commitCopied(d)) return false;
  Cardinal* made[4] = {};
  Cardinal clears[4] = {};
  const Integer k = levels.levelsOf(d, made, clears);
  const Cardinal* const in[2][2] = {{whole, nullptr}, {nullptr, nullptr}};
  auto* mem = static_cast<Cardinal*>(d->vAddr);
  if (k == 0) {
    std::memcpy(mem, whole, sizeof whole);
    return true;
  }
  levels.reduced(d, copyShiftedBlockReduced(mem, made, clears, k, in, 0, 0, E, askUniform));
  return true;
}

// ---- layerBlt ----

struct LayerBltArgs {
  Cardinal opacity;
  fptrPixelPut4core fnPut;
};

bool layerBltPiece(CBlockImage* dimg, CBlockImage* simg, const TPoint* dpos, const sBox* box,
                   NativeUInt v0, NativeUInt) {
  const auto* a = reinterpret_cast<const LayerBltArgs*>(v0);
  Piece p;
  if (!findPiece(p, dimg, simg, dpos, box)) return false;
  if (transparentUniform(p.sp)) return true;
  return runPiece(
      p, CBlockImage::blkpkCheckAll(p.dp, &p.db),
      [&] {
        TPoint at = p.dpos();
        sBox sb = p.sb;
        return blockView(p.sp)->bltPartEx2(blockView(p.dp), &at, &sb, a->opacity, a->fnPut);
      },
      [&] { a->fnPut(&p.dp->bgCol, p.sp->bgCol.word(), a->opacity); },
      [&] { return blockView(p.dp)->fillBox(&p.db, p.sp->bgCol.word(), a->opacity, a->fnPut); });
}

// ---- mixWith / mixWithEx ----

struct MixArgs {
  Cardinal dA;
  Cardinal sA;
  fptrPixelPut4core fnPut;  // mixWith
  const sTCMixParam* mix;   // mixWithEx
};

inline void scaleAlpha(sBGRA& c, Cardinal dA) { c.a = Byte(mul255(c.a, dA)); }

bool mixPiece(CBlockImage* dimg, CBlockImage* simg, const TPoint* dpos, const sBox* box,
              NativeUInt v0, NativeUInt) {
  const auto* a = reinterpret_cast<const MixArgs*>(v0);
  Piece p;
  if (!findPiece(p, dimg, simg, dpos, box)) return false;
  const Cardinal sc = p.sp->bgCol.word();
  return runPiece(
      p, CBlockImage::blkpkCheckAll(p.dp, &p.db),
      [&] {
        TPoint at = p.dpos();
        sBox sb = p.sb;
        BlockView dv = blockView(p.dp);
        return a->mix != nullptr ? dv->mixWithEx(blockView(p.sp), &at, &sb, a->dA, a->sA, a->mix)
                                 : dv->mixWith(blockView(p.sp), &at, &sb, a->dA, a->sA, a->fnPut);
      },
      [&] {
        // The uniform value takes one step; its alpha is scaled even when sA is 0.
        scaleAlpha(p.dp->bgCol, a->dA);
        if (a->mix != nullptr)
          mixPixelByParam(&p.dp->bgCol, sc, a->sA, a->mix);
        else
          a->fnPut(&p.dp->bgCol, sc, a->sA);
      },
      [&] {
        BlockView dv = blockView(p.dp);
        return a->mix != nullptr ? dv->mixFillEx(&p.db, sc, a->dA, a->sA, a->mix)
                                 : dv->mixFill(&p.db, sc, a->dA, a->sA, a->fnPut);
      });
}

// ---- oldBltTo ----

struct OldBltArgs {
  const SOldBltRoutine* routine;
  Cardinal opacity;
};

bool oldBltPiece(CBlockImage* dimg, CBlockImage* simg, const TPoint* dpos, const sBox* box,
                 NativeUInt v0, NativeUInt) {
  const auto* a = reinterpret_cast<const OldBltArgs*>(v0);
  Piece p;
  if (!findPiece(p, dimg, simg, dpos, box)) return false;
  if (transparentUniform(p.sp)) return true;
  // Written pixels end opaque; older documents left a uniform value's alpha as the put made it.
  auto opaque = [&] {
    sBox db = p.db;
    blockView(p.dp)->setAlphaPart(&db, 255);
    return true;
  };
  return runPiece(
      p, CBlockImage::blkpkCheckAll(p.dp, &p.db),
      [&] {
        a->routine->fnBlt(blockView(p.dp), blockView(p.sp), p.sb.x, p.sb.y, p.sb.w, p.sb.h, p.db.x,
                          p.db.y, a->opacity);
        return opaque();
      },
      [&] { a->routine->fnPut(&p.dp->bgCol, p.sp->bgCol.word(), a->opacity); },
      [&] {
        sBox db = p.db;
        blockView(p.dp)->fillBox(&db, p.sp->bgCol.word(), a->opacity, a->routine->fnPut);
        return opaque();
      });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Walker entries

bool CBlockVMTC::copyArea(CBlockVMTC* src) {
  TPoint dpos{0, 0};
  sBox box{0, 0, src->Width(), src->Height()};
  return copyArea(src, &dpos, &box);
}

bool CBlockVMTC::copyArea(CBlockVMTC* src, psPos dpos, psBox box) {
  return copyAreaBlocks(src, dpos, box, false);
}

bool CBlockVMTC::copyAreaStreamed(CBlockVMTC* src, psPos dpos, psBox box) {
  const bool done = copyAreaBlocks(src, dpos, box, true);
  streamDone();
  return done;
}

bool CBlockVMTC::copyAreaReduced(CBlockVMTC* src, psPos dpos, psBox box, IReducedBlocks& levels,
                                 bool askUniform) {
  const bool done = copyAreaBlocks(src, dpos, box, true, &levels, askUniform);
  streamDone();
  return done;
}

bool CBlockVMTC::copyAreaBlocks(CBlockVMTC* src, psPos dpos, psBox box, bool stream,
                                IReducedBlocks* levels, bool askUniform) {
  if (src == this || src->BLOCK_UNIT != BLOCK_UNIT || getBlockBase() == nullptr ||
      src->getBlockBase() == nullptr)
    return copyAreaPlain(src, dpos, box);
  if (!clipBltBox(FPSZ, src->FPSZ, dpos, box)) return false;
  // Destination block by destination block. One the area covers whole, over source blocks that
  // all hold memory, takes its rows straight from them (copyShiftedBlock when the offset is not
  // a multiple of the edge); any other goes piece by piece as the plain copy does.
  const Integer E = BLOCK_UNIT, M = BLOCK_UNIT_MASK, S = BLOCK_SHIFT;
  const Integer dx0 = dpos->x, dy0 = dpos->y, dx1 = dx0 + box->w, dy1 = dy0 + box->h;
  const Integer ox = box->x - dx0, oy = box->y - dy0;  // source point = destination point + o
  for (Integer by = dy0 >> S; by <= (dy1 - 1) >> S; ++by) {
    for (Integer bx = dx0 >> S; bx <= (dx1 - 1) >> S; ++bx) {
      psBlockPack d = seekBlockBP(bx, by, false);
      if (d == nullptr) continue;
      const Integer x0 = bx << S, y0 = by << S;
      const Integer px0 = std::max(x0, dx0), py0 = std::max(y0, dy0);
      const Integer px1 = std::min(x0 + E, dx1), py1 = std::min(y0 + E, dy1);
      const Integer sx = x0 + ox, sy = y0 + oy, a = sx & M;
      bool whole = px0 == x0 && py0 == y0 && px1 == x0 + E && py1 == y0 + E;
      const SBlockPack* from[2][2] = {};
      for (Integer j = 0; whole && j < 2; ++j)
        for (Integer i = 0; whole && i < 2; ++i) {
          if ((i == 1 && a == 0) || (j == 1 && (sy & M) == 0)) continue;
          from[j][i] = src->seekBlockBP((sx >> S) + i, (sy >> S) + j, false);
          whole = from[j][i] != nullptr && from[j][i]->commit;
        }
      if (whole && (levels != nullptr ? levels->commitCopied(d) : commitBlockForOverwrite(d))) {
        // The source blocks the next block reads first are asked for row by row while this
        // one is copied.
        const Cardinal* ahead[2] = {};
        if (bx < (dx1 - 1) >> S)
          shiftedCopyAhead(*src, ((sx + E) >> S) + (a != 0 ? 1 : 0), sy >> S, (sy & M) != 0, ahead);
        auto* out = static_cast<Cardinal*>(d->vAddr);
        Cardinal* made[4] = {};
        Cardinal clears[4] = {};
        const Integer n = levels != nullptr ? levels->levelsOf(d, made, clears) : 0;
        if (a == 0 && (sy & M) == 0 && !stream && n == 0) {
          // On the source's grid: one block's memory whole.
          std::memcpy(out, from[0][0]->vAddr, std::size_t(E) * std::size_t(E) * 4);
          continue;
        }
        const Cardinal* in[2][2] = {};
        for (Integer j = 0; j < 2; ++j)
          for (Integer i = 0; i < 2; ++i)
            if (from[j][i] != nullptr) in[j][i] = static_cast<const Cardinal*>(from[j][i]->vAddr);
        if (n > 0) {
          const bool uniform =
              copyShiftedBlockReduced(out, made, clears, n, in, a, sy & M, E, askUniform, ahead);
          levels->reduced(d, uniform);
          continue;
        }
        copyShiftedBlock(out, in, a, sy & M, E, stream, ahead);
        continue;
      }
      const sBox part{px0 + ox, py0 + oy, px1 - px0, py1 - py0};
      if (levels != nullptr &&
          copyPartReduced(*this, *src, d, part, TPoint{px0, py0}, *levels, askUniform))
        continue;
      walkBlockPieces(part, TPoint{px0, py0}, E, false, [&](const SBlockPiece& pc) {
        const TPoint at{pc.dx, pc.dy};
        const sBox piece{pc.sx, pc.sy, pc.w, pc.h};
        copyPiece(this, src, &at, &piece, 0, 0);
        return true;
      });
    }
  }
  return true;
}

bool CBlockVMTC::copyAreaPlain(CBlockVMTC* src, psPos dpos, psBox box) {
  return effectArea(src, dpos, box, 0, 0, copyPiece);
}

bool CBlockVMTC::copyArea(CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal ASrcAlpha) {
  return bltWithEx(ASrcImage, ADstPos, ASrcBox, ASrcAlpha, mixPixelStd);
}

bool CBlockVMTC::layerBlt(CBlockVMTC* src, Cardinal ASrcOpacity, fptrPixelPut4core fnPutA,
                          psPos dpos, psBox box) {
  const LayerBltArgs a{ASrcOpacity, fnPutA};
  return effectArea(src, dpos, box, reinterpret_cast<NativeUInt>(&a), 0, layerBltPiece);
}

bool CBlockVMTC::mixWith(CBlockVMTC* src, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                         fptrPixelPut4core fnPut) {
  const MixArgs a{dA & 0xFFu, sA & 0xFFu, fnPut, nullptr};
  return effectArea(src, dpos, box, reinterpret_cast<NativeUInt>(&a), 0, mixPiece);
}

bool CBlockVMTC::mixWithEx(CBlockVMTC* src, psPos dpos, psBox box, Cardinal dA, Cardinal sA,
                           const sTCMixParam* mix) {
  const MixArgs a{dA & 0xFFu, sA & 0xFFu, nullptr, mix};
  return effectArea(src, dpos, box, reinterpret_cast<NativeUInt>(&a), 0, mixPiece);
}

bool CBlockVMTC::oldBltTo(CBlockVMTC* dst, const ILayerAttr* obj, psPos dpos, psBox box) {
  const OldBltArgs a{getOldBltRoutine(Byte(obj->GetMode())), obj->Opacity()};
  return dst->effectArea(this, dpos, box, reinterpret_cast<NativeUInt>(&a), 0, oldBltPiece);
}

// ---------------------------------------------------------------------------------------
// Clipping group

bool CBlockVMTC::clipBltBlkTCToLyr(const CBlockVMTC* src, Cardinal AOpacity,
                                   fptrPixelPut4core fnPutA, const TPoint* dpos, const sBox* box,
                                   bool) {
  if (AOpacity == 0) return false;
  clipBltBlkTCFrom(src, *dpos, *box, AOpacity, fnPutA);
  return true;
}

void CBlockVMTC::clipBltBlkTCFrom(const CBlockVMTC* src, TPoint dpos, sBox box, Cardinal alpha,
                                  fptrPixelPut4core fnPut) {
  Integer dx = dpos.x, dy = dpos.y, sx = box.x, sy = box.y, w = box.w, h = box.h;
  // Only the negative sides are clipped: the far sides end at the grid and at src's clamp.
  // clang-format off
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  // clang-format on
  if (w <= 0 || h <= 0) return;

  const Integer E = BLOCK_UNIT, M = BLOCK_UNIT_MASK, S = BLOCK_SHIFT;
  const Integer ox = dx & M, oy = dy & M;
  const Integer nbx = (w + ox) >> S, nby = (h + oy) >> S;
  const Integer bx0 = dx >> S, by0 = dy >> S;
  Integer srcY = sy;
  for (Integer r = 0; r <= nby; ++r) {
    const Integer ph = nby == 0 ? h : r == 0 ? E - oy : r == nby ? (dy + h) & M : E;
    Integer srcX = sx;
    for (Integer c = 0; c <= nbx; ++c) {
      const Integer pw = nbx == 0 ? w : c == 0 ? E - ox : c == nbx ? (dx + w) & M : E;
      psBlockPack b = seekBlockBP(bx0 + c, by0 + r, false);
      if (b != nullptr && pw > 0 && ph > 0) {
        const TPoint at{c == 0 ? ox : 0, r == 0 ? oy : 0};
        const sBox sbx{srcX, srcY, pw, ph};
        if (b->commit)
          clipBltBlkTCToBlk(b, src, &at, &sbx, alpha, fnPut);
        else if (b->bgCol.a != 0)
          bltBlkTCToBlk(b, src, &at, &sbx, alpha, fnPut);
        // A transparent uniform block shows nothing of the clipped layer.
      }
      srcX += pw;
    }
    srcY += ph;
  }
}

void CBlockVMTC::clipBltBlkTCToBlk(psBlockPack dstBlock, const CBlockVMTC* src, const TPoint* dpos,
                                   const sBox* srcBox, Cardinal alpha, fptrPixelPut4core fnPut) {
  BlockView v = blockView(dstBlock);
  for (Integer i = 0; i < srcBox->h; ++i) {
    psBGRA d = v->seekPixel(dpos->x, dpos->y + i);
    for (Integer j = 0; j < srcBox->w; ++j)
      if (d[j].a != 0) fnPut(d + j, src->PixelGet(srcBox->x + j, srcBox->y + i), alpha);
  }
}

void CBlockVMTC::bltBlkTCToBlk(psBlockPack dstBlock, const CBlockVMTC* src, const TPoint* dpos,
                               const sBox* srcBox, Cardinal alpha, fptrPixelPut4core fnPut) {
  if (!commitBlock(dstBlock)) return;
  BlockView v = blockView(dstBlock);
  for (Integer i = 0; i < srcBox->h; ++i) {
    psBGRA d = v->seekPixel(dpos->x, dpos->y + i);
    for (Integer j = 0; j < srcBox->w; ++j)
      fnPut(d + j, src->PixelGet(srcBox->x + j, srcBox->y + i), alpha);
  }
}

}  // namespace vg
