// Transfers between a layer image and flat images (TMTC, TChannel). Each runs a block walker
// with one step per piece; a piece lies in one block of the layer image, so an uncommitted
// block is handled by its bgCol alone.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/blockWalk.h"
#include "core/channel.h"
#include "core/exUtils.h"
#include "core/layerAttr.h"
#include "core/mirrorRows.h"
#include "core/mixParam.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/streamStores.h"
#include "core/vtc.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
inline psBlockPack committedBlock(CBlockVMTC* img, const TPoint* dpos, TPoint& inBlock) {
  psBlockPack pack = img->seekBlock(dpos->x, dpos->y, true);
  if (pack == nullptr || !pack->commit) return nullptr;
  inBlock = {dpos->x & img->BLOCK_UNIT_MASK, dpos->y & img->BLOCK_UNIT_MASK};
  return pack;
}

// The piece covers the whole memory of its block: nothing of the block's former pixels stays.
inline bool coversBlockMemory(const SBlockPack* pack, const TPoint* dpos, const sBox* box) {
  return pack->box.x == dpos->x && pack->box.y == dpos->y && box->w == pack->size.x &&
         box->h == pack->size.y && pack->box.w == pack->size.x && pack->box.h == pack->size.y;
}

// committedBlock for a piece written over at full opacity: a piece over the whole block needs
// no fill of the block first.
const SBlockPack* blockToOverwrite(CBlockVMTC* dst, const TPoint* dpos, const sBox* box,
                                   TPoint& inBlock) {
  psBlockPack pack = dst->seekBlock(dpos->x, dpos->y, false);
  if (pack != nullptr && !pack->commit && coversBlockMemory(pack, dpos, box))
    dst->commitBlockForOverwrite(pack);
  return committedBlock(dst, dpos, inBlock);
}

void bltFromPiece(CBlockVMTC* dst, const TMTC* src, const TPoint* dpos, const sBox* box,
                  Cardinal alpha) {
  TPoint ip;
  const SBlockPack* pack =
      alpha == 255 ? blockToOverwrite(dst, dpos, box, ip) : committedBlock(dst, dpos, ip);
  if (pack == nullptr) return;
  sBox b = *box;
  src->bltEx(blockView(pack), &ip, &b, alpha);
}

// Whether the source's box holds one value alone (then in *value).
// Whether the n words from p all equal v.
bool wordsAllEqual(const Cardinal* p, Integer n, Cardinal v) {
  Integer j = 0;
  Cardinal differ = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
  __m128i acc = _mm_setzero_si128();
  for (; j + 8 <= n; j += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j + 4));
    acc = _mm_or_si128(acc, _mm_or_si128(_mm_xor_si128(a, vv), _mm_xor_si128(b, vv)));
  }
  differ = _mm_movemask_epi8(_mm_cmpeq_epi32(acc, _mm_setzero_si128())) != 0xFFFF ? 1u : 0u;
#endif
  for (; j < n; ++j) differ |= p[j] ^ v;
  return differ == 0;
}

// Which pieces of a band of source rows hold one value, found a run of pieces at a time by a
// pass over the run's rows in order. A block's rows lie a whole source row apart: read block by
// block, a band of a wide image is too many streams for the processor's own prefetching, and
// the copy waited on memory for most of every block; the pass reads each row of the run in one
// stretch, and the copy that follows finds the rows in the cache.
class CUniformPieces {
 public:
  // The pieces of the rows [y, y + h) of src from column x on, w wide, split where the
  // destination column (dx at x) meets a block edge of E; from piece k on, up to kRun of them.
  void scan(const TMTC* src, Integer x, Integer y, Integer w, Integer h, Integer dx, Integer E,
            Integer k) {
    m_first = k;
    m_count = 0;
    // The run's pieces: skip the k before it.
    Integer j = 0, d = dx;
    for (Integer i = 0; i < k && j < w; ++i) {
      const Integer pw = std::min(w - j, E - (d & (E - 1)));
      j += pw;
      d += pw;
    }
    const auto* top = reinterpret_cast<const Cardinal*>(src->seekPixel(x, y));
    for (; m_count < kRun && j < w; ++m_count) {
      const Integer pw = std::min(w - j, E - (d & (E - 1)));
      m_at[m_count] = j;
      m_width[m_count] = pw;
      m_value[m_count] = top[j];
      m_same[m_count] = true;
      j += pw;
      d += pw;
    }
    for (Integer i = 0; i < h; ++i) {
      const auto* row = reinterpret_cast<const Cardinal*>(src->seekPixel(x, y + i));
      for (Integer n = 0; n < m_count; ++n) {
        const Cardinal* p = row + m_at[n];
        if (m_same[n])
          m_same[n] = wordsAllEqual(p, m_width[n], m_value[n]);
        else
          prefetchBytes(p, m_width[n] * 4);
      }
    }
  }
  // Whether piece k was scanned.
  bool holds(Integer k) const { return k >= m_first && k < m_first + m_count; }
  // Whether piece k (scanned) holds one value, and that value.
  bool uniform(Integer k, Cardinal* value) const {
    *value = m_value[k - m_first];
    return m_same[k - m_first];
  }

 private:
  static constexpr Integer kRun = 16;
  Integer m_first = 0, m_count = 0;
  std::array<Integer, kRun> m_at{}, m_width{};
  std::array<Cardinal, kRun> m_value{};
  std::array<bool, kRun> m_same{};
};

// A piece of copyFromShrunk. A block covered whole is left uncommitted when its source is
// uniform (as the scan found), else committed without a fill and copied; a block covered in
// part is copied into as bltFrom does and answered, for the caller to give back when it came
// out uniform.
psBlockPack copyFromShrunkPiece(CBlockVMTC* dst, const TMTC* src, const TPoint* dpos,
                                const sBox* box, bool uniform, Cardinal value) {
  psBlockPack pack = dst->seekBlock(dpos->x, dpos->y, false);
  if (pack == nullptr) return nullptr;
  if (!coversBlockMemory(pack, dpos, box)) {
    bltFromPiece(dst, src, dpos, box, 255);
    return pack->commit ? pack : nullptr;
  }
  if (uniform) {
    dst->decommitBlock(pack);
    pack->bgCol.setWord(value);
    return nullptr;
  }
  if (!dst->commitBlockForOverwrite(pack)) return nullptr;
  TPoint ip{0, 0};
  sBox b = *box;
  blockView(pack)->copyArea(src, &ip, &b);
  return nullptr;
}

void mixFromPiece(CBlockVMTC* dst, const TMTC* src, const TPoint* dpos, const sBox* box) {
  TPoint ip;
  const SBlockPack* pack = committedBlock(dst, dpos, ip);
  if (pack == nullptr) return;
  sBox b = *box;
  src->bltPartEx2(blockView(pack), &ip, &b, 255, blendPixelAlphaOverBySrcAlpha);
}

void bltFromCHPiece(CBlockVMTC* dst, const TChannel* src, const TPoint* dpos, const sBox* box,
                    Cardinal col, fptrPixelPut4core put) {
  TPoint ip;
  const SBlockPack* pack = committedBlock(dst, dpos, ip);
  if (pack == nullptr) return;
  sBox b = *box;
  blockView(pack)->copyArea(src, &ip, &b, col, put);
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
      BlockView view = blockView(pack);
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

namespace {

// Rows of a band's block runs asked for ahead of the row being copied.
constexpr Integer kReadAhead = 2;

// Asks for the w pixels of row i of a run (rows stride pixels apart from src): a piece of one
// block row, so at most two cache lines when rows start on 128 bytes.
inline void prefetchRunRow(const Cardinal* src, Integer stride, Integer i, Integer w) {
  const Cardinal* p = src + std::ptrdiff_t(i) * stride;
  __builtin_prefetch(p);
  __builtin_prefetch(p + (w - 1));
}

// The least block edge whose rows the streamed copy lays down a piece at a time: a row of 16
// pixels is a cache line.
constexpr Integer kStreamPieceEdge = 16;

// CopyToEx's band walk, storing through the cache (memcpy, fillDWords) or around it (Stream).
template <bool Stream>
void copyToExRuns(const CBlockVMTC& img, TMTC* ADstImage, psPos ADstPos, psBox ASrcBox,
                  bool AByBlocks) {
  if (!clipBltBox(ADstImage->PSZ(), img.PSZ(), ADstPos, ASrcBox)) return;
  // One band of block rows at a time, in stretches of up to kRuns runs: the stretch's pieces,
  // left to right, as runs to copy from block memory or to fill (neighbouring uniform blocks of
  // one value make one run), laid down row by row (streamed from blocks of kStreamPieceEdge or
  // more AByBlocks, a run at a time). Nothing is allocated.
  struct Run {
    const Cardinal* src;  // the run's first row in block memory; nil: a fill of value
    Integer stride;       // pixels from one row of src to the next
    Cardinal value;
    Integer w;
  };
  constexpr int kRuns = 64;
  Run runs[kRuns];
  const Integer E = img.BLOCK_UNIT, M = img.BLOCK_UNIT_MASK;
  const Integer x0 = ASrcBox->x, x1 = ASrcBox->x + ASrcBox->w;
  Integer dy = ADstPos->y;
  for (Integer sy = ASrcBox->y, H = ASrcBox->h; H > 0;) {
    const Integer bh = std::min(H, E - (sy & M));
    for (Integer cx = x0; cx < x1;) {
      int n = 0;
      Integer sx = cx;
      while (sx < x1) {
        const Integer pw = std::min(x1 - sx, E - (sx & M));
        const SBlockPack* pack = img.seekBlock(sx, sy);
        if (pack == nullptr) return;  // not inside a clipped box
        if (!pack->commit && n > 0 && runs[n - 1].src == nullptr &&
            runs[n - 1].value == pack->bgCol.word()) {
          runs[n - 1].w += pw;
        } else if (n == kRuns) {
          break;
        } else if (pack->commit) {
          const auto* rows = static_cast<const Cardinal*>(pack->vAddr);
          runs[n++] = {rows + std::ptrdiff_t(sy & M) * pack->size.x + (sx & M), pack->size.x, 0,
                       pw};
        } else {
          runs[n++] = {nullptr, 0, pack->bgCol.word(), pw};
        }
        sx += pw;
      }
      if (Stream && AByBlocks && E >= kStreamPieceEdge) {
        // Piece by piece: each block's rows read in order (a block is one run of memory, which
        // the processor brings in ahead of the reads), each row at least a cache line written
        // whole. Row by row, the band would read as many blocks at once as it has pieces (which
        // costs nothing where they are still in the cache, and writes each row in one run).
        Integer at = ADstPos->x + (cx - x0);
        for (int k = 0; k < n; ++k) {
          const Run& r = runs[k];
          for (Integer i = 0; i < bh; ++i) {
            Cardinal* d = rowWords(ADstImage, at, dy + i);
            if (r.src == nullptr)
              streamFill(d, r.value, std::size_t(r.w));
            else
              streamWords(d, r.src + std::ptrdiff_t(i) * r.stride, std::size_t(r.w));
          }
          at += r.w;
        }
        cx = sx;
        continue;
      }
      // A row of the stretch reads a piece of a row of each of its blocks, which lie apart in
      // memory: the processor's own prefetching follows none of them, so the row kReadAhead
      // rows on of every block run is asked for while this one is laid down.
      for (int k = 0; k < n && kReadAhead - 1 < bh; ++k)
        if (runs[k].src != nullptr)
          prefetchRunRow(runs[k].src, runs[k].stride, kReadAhead - 1, runs[k].w);
      for (Integer i = 0; i < bh; ++i) {
        Cardinal* d = rowWords(ADstImage, ADstPos->x + (cx - x0), dy + i);
        for (int k = 0; k < n; ++k) {
          const Run& r = runs[k];
          if (r.src != nullptr && i + kReadAhead < bh)
            prefetchRunRow(r.src, r.stride, i + kReadAhead, r.w);
          if (r.src == nullptr) {
            if constexpr (Stream)
              streamFill(d, r.value, std::size_t(r.w));
            else
              fillDWords(d, r.value, static_cast<Cardinal>(r.w) * 4);
          } else {
            const Cardinal* s = r.src + std::ptrdiff_t(i) * r.stride;
            if constexpr (Stream)
              streamWords(d, s, std::size_t(r.w));
            else if (r.w == 32)
              std::memcpy(d, s, 32 * 4);  // a whole block row
            else
              std::memcpy(d, s, std::size_t(r.w) * 4);
          }
          d += r.w;
        }
      }
      cx = sx;
    }
    dy += bh;
    sy += bh;
    H -= bh;
  }
}

}  // namespace

void CBlockVMTC::CopyToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox) const {
  if (getBlockBase() == nullptr || ADstImage->getPixelBytes() != 4)
    CopyToExPlain(ADstImage, ADstPos, ASrcBox);
  else
    copyToExRuns<false>(*this, ADstImage, ADstPos, ASrcBox, false);
}

void copyToExStreaming(const CBlockVMTC& ASrc, TMTC* ADstImage, psPos ADstPos, psBox ASrcBox,
                       bool AJustMade) {
  if (ASrc.getBlockBase() == nullptr || ADstImage->getPixelBytes() != 4) {
    ASrc.CopyToExPlain(ADstImage, ADstPos, ASrcBox);
    return;
  }
  copyToExRuns<true>(ASrc, ADstImage, ADstPos, ASrcBox, !AJustMade);
  streamDone();
}

void CBlockVMTC::CopyToExPlain(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox) const {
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

bool CBlockVMTC::copyFromRows(const Byte* const* rows, Integer w, Integer h, psPos dpos) {
  // The pieces of a band of block rows are gathered first and then laid down row by row: each
  // source row is read in one stretch, left to right. Piece by piece, a band of a wide picture
  // reads as many streams of rows at once as a block has rows, which the processor's own
  // prefetching does not follow.
  struct Piece {
    Byte* out;
    std::size_t pitch, from, bytes;
  };
  constexpr int kPieces = 64;
  Piece pieces[kPieces];
  int n = 0;
  Integer bandY = 0, bandH = 0;
  auto flush = [&] {
    for (Integer i = 0; i < bandH; ++i) {
      const Byte* row = rows[bandY + i];
      for (int k = 0; k < n; ++k) {
        const Piece& pc = pieces[k];
        std::memcpy(pc.out + std::size_t(i) * pc.pitch, row + pc.from, pc.bytes);
      }
    }
    n = 0;
  };
  sBox box{0, 0, w, h};
  const bool done =
      walkPiecesFrom(*this, sSize{w, h}, dpos, &box, [&](const TPoint* dp, const sBox* piece) {
        if (n > 0 && (n == kPieces || piece->y != bandY || piece->h != bandH)) flush();
        TPoint ip;
        const SBlockPack* pack = blockToOverwrite(this, dp, piece, ip);
        if (pack == nullptr) return;
        const std::size_t pitch = std::size_t(pack->size.x) * 4;
        pieces[n++] = {
            static_cast<Byte*>(pack->vAddr) + std::size_t(ip.y) * pitch + std::size_t(ip.x) * 4,
            pitch, std::size_t(piece->x) * 4, std::size_t(piece->w) * 4};
        bandY = piece->y;
        bandH = piece->h;
      });
  if (n > 0) flush();
  return done;
}

bool CBlockVMTC::copyFromShrunk(const TMTC* src, psPos dpos, psBox box) {
  // The walk goes block row by block row, left to right: k counts the pieces of a block row.
  CUniformPieces scanned;
  Integer rowY = -1, k = 0;
  return walkPiecesFrom(*this, src->size(), dpos, box, [&](const TPoint* dp, const sBox* piece) {
    const bool newRow = piece->y != rowY;
    if (newRow) {
      rowY = piece->y;
      k = 0;
    }
    if (newRow || !scanned.holds(k))
      scanned.scan(src, box->x, piece->y, box->w, piece->h, dpos->x, BLOCK_UNIT, k);
    Cardinal value = 0;
    const bool uniform = scanned.uniform(k, &value);
    ++k;
    psBlockPack part = copyFromShrunkPiece(this, src, dp, piece, uniform, value);
    if (part != nullptr) shrinkBlock(part, false);
  });
}

bool CBlockVMTC::copyFromShrunkPlain(const TMTC* src, psPos dpos, psBox box) {
  if (!bltFrom(src, dpos, box, 255)) return false;
  const sRect r{dpos->x, dpos->y, dpos->x + box->w, dpos->y + box->h};
  shrinkMemory(&r, false);
  return true;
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
