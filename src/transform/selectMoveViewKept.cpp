// The view of a move drawn from a layer kept ready at the small levels: while a drag goes on
// only the offset changes, so what the view reads of the layer, its mask and the selection at
// each place can be worked out once. Each own pixel becomes its colour with its weight (the
// alpha and mask value cut by the selection, the one times the other), kept with that alpha and
// mask value; each pixel of the selection's first place becomes the moved pixel's colour with
// its weight there over a pixel cut away, kept with its weight by the selection, mask value and
// mask weight. A frame then blits the own pixels, and over the moved place mixes the moved
// pixels over the own ones where both show (the same steps as the strips take, so the same
// bytes).
#include <algorithm>
#include <new>

#include "core/blendKernels.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "transform/selectMove.h"
#include "transform/selectMoveRows.h"

namespace vg {

using selmove::blendBy;
using selmove::cutBy;
using selmove::SKeptRow;
using selmove::SWeightRun;
using selmove::weightBy;

namespace {

// The largest level paper and first place kept (pixels), and the most memory all the layers
// kept take: past them the strips draw the view. (A layer of a 4000 x 3000 paper moved by half
// keeps 7.5 MB at level 2, 1.9 MB at level 3.)
constexpr std::int64_t kKeptPaperLimit = std::int64_t{1} << 20;
constexpr std::int64_t kKeptFirstLimit = std::int64_t{1} << 21;
constexpr std::int64_t kKeptBytesLimit = std::int64_t{256} << 20;

// The bytes a layer kept at a level of paper pixels and first place pixels takes: the own
// pixels with their alphas and mask values, and the moved pixels with their weights.
std::int64_t keptBytes(std::int64_t paper, std::int64_t first) { return 6 * paper + 8 * first; }

// Whether the runs of row y (from at[y] to at[y + 1]) are those of row y - 1, y above 0.
bool sameRuns(const std::vector<SWeightRun>& runs, const std::vector<std::uint32_t>& at,
              Integer y) {
  const std::size_t a0 = at[std::size_t(y) - 1], a1 = at[std::size_t(y)],
                    b1 = at[std::size_t(y) + 1];
  if (b1 - a1 != a1 - a0) return false;
  for (std::size_t i = 0; i < a1 - a0; ++i) {
    const SWeightRun &p = runs[a0 + i], &q = runs[a1 + i];
    if (p.x0 != q.x0 || p.x1 != q.x1 || p.full != q.full) return false;
  }
  return true;
}

}  // namespace

struct TSelectMove::SViewCache {
  // What the view read it from.
  const CLayerData* layer = nullptr;
  Integer level = 0;
  const CBlockVMTC* img = nullptr;
  const CBlockVCH* mk = nullptr;
  const CBlockVCH* sel = nullptr;
  sSize imgSize, mkSize, selSize;
  TPoint org, morg;
  Byte maskDefault = 0;
  // Rows drawn while it was not kept yet; kept once a whole level of them was drawn.
  Integer rowsDrawn = 0;
  bool kept = false;
  // The own pixels over the level paper (pw by ph): colour (kept flipped, see kKeptColourFlip)
  // and weight, and alpha and mask value cut by the selection.
  Integer pw = 0, ph = 0;
  std::vector<Cardinal> stay;
  std::vector<std::uint16_t> xaux;
  // Per row, the longest run of columns [a, b) cut away entirely (xaux 0), and the row's runs
  // of weight 0 or 255 (stayRuns from stayRunAt[y] to stayRunAt[y + 1]).
  std::vector<std::pair<Integer, Integer>> cutAway;
  std::vector<SWeightRun> stayRuns;
  std::vector<std::uint32_t> stayRunAt;
  // Per row, 1 where its run cut away and its runs are those of the row before (0 for the
  // first).
  std::vector<std::uint8_t> stayAlike;
  // The selection's first place (fw by fh from first.x0, first.y0): the moved pixel's colour and
  // weight over a pixel cut away, and its weight by the selection, mask value and mask weight;
  // row r at mvAt(r), the rows kMovedRowPad entries of pixels that do not move apart (and as
  // many before the first and after the last), which a group reaching past a row reads.
  sRect first;
  Integer fw = 0, fh = 0;
  std::size_t mvAt(Integer r) const {
    return std::size_t(selmove::kMovedRowPad) + std::size_t(r) * mvStride();
  }
  std::size_t mvStride() const { return std::size_t(fw + selmove::kMovedRowPad); }
  std::vector<Cardinal> mv, qaux;
  // Per row of the first place, the columns [a, b) outside which nothing moves (qaux 0), and
  // the row's runs of weight 0 or 255.
  std::vector<std::pair<Integer, Integer>> moving;
  std::vector<SWeightRun> mvRuns;
  std::vector<std::uint32_t> mvRunAt;
  // Per row of the first place, 1 where its columns that move and its runs are those of the row
  // before (0 for the first).
  std::vector<std::uint8_t> mvAlike;

  bool readsFrom(const CLayerData* ALayer, Integer ALevel, const CBlockVMTC* AImg,
                 const CBlockVCH* AMask, const CBlockVCH* ASel) const {
    return layer == ALayer && level == ALevel && img == AImg && mk == AMask && sel == ASel &&
           imgSize == sSize{AImg->Width(), AImg->Height()} &&
           mkSize == sSize{AMask->Width(), AMask->Height()} &&
           selSize == sSize{ASel->Width(), ASel->Height()} &&
           org == ALayer->GetMipmapOriginPos(ALevel) &&
           morg ==
               TPoint{ALayer->GetMaskMipmapOriginX(ALevel), ALayer->GetMaskMipmapOriginY(ALevel)} &&
           maskDefault == ALayer->DefaultMaskValue();
  }

  void keep(const SMoveLevel& g, TPoint selPos, bool skipZero) {
    pw = g.paper.x;
    ph = g.paper.y;
    first = g.first;
    fw = first.x1 - first.x0;
    fh = first.y1 - first.y0;
    stay.assign(std::size_t(pw) * std::size_t(ph), 0);
    xaux.assign(stay.size(), 0);
    cutAway.assign(std::size_t(ph), {0, 0});
    stayAlike.assign(std::size_t(ph), 0);
    mv.assign(mvAt(fh), 0);
    qaux.assign(mv.size(), 0);
    moving.assign(std::size_t(fh), {0, 0});
    mvAlike.assign(std::size_t(fh), 0);
    stayRuns.clear();
    stayRunAt.assign(1, 0);
    mvRuns.clear();
    mvRunAt.assign(1, 0);
    std::vector<Cardinal> px(std::size_t(std::max(pw, fw)));
    std::vector<Byte> k(px.size()), s(px.size()), skip(px.size());
    const Integer fx0 = std::clamp(first.x0, 0, pw), fx1 = std::clamp(first.x1, 0, pw);
    for (Integer y = 0; y < ph; ++y) {
      selmove::readImageRow(img, org.x, y + org.y, pw, 0x00FFFFFF, px.data());
      selmove::readChannelRow(mk, morg.x, y + morg.y, pw, maskDefault, k.data());
      std::fill_n(s.data(), pw, Byte{0});
      if (y >= first.y0 && y < first.y1 && fx1 > fx0)
        selmove::readChannelRow(sel, fx0 + selPos.x, y + selPos.y, fx1 - fx0, 0, s.data() + fx0);
      Cardinal* st = stay.data() + std::size_t(y) * std::size_t(pw);
      std::uint16_t* xa = xaux.data() + std::size_t(y) * std::size_t(pw);
      for (Integer x = 0; x < pw; ++x) {
        const Cardinal t = cutBy(px[std::size_t(x)] >> 24, s[std::size_t(x)]);
        const Cardinal m = cutBy(k[std::size_t(x)], s[std::size_t(x)]);
        st[x] = ((px[std::size_t(x)] & 0x00FFFFFFu) ^ selmove::kKeptColourFlip) |
                (weightBy(t, m) << 24);
        xa[x] = std::uint16_t(t | (m << 8));
      }
      std::pair<Integer, Integer>& best = cutAway[std::size_t(y)];
      for (Integer x = 0; x < pw;) {
        if (xa[x] != 0) {
          ++x;
          continue;
        }
        const Integer a = x;
        while (x < pw && xa[x] == 0) ++x;
        if (x - a > best.second - best.first) best = {a, x};
      }
      selmove::weightRuns(st, pw, stayRuns);
      stayRunAt.push_back(std::uint32_t(stayRuns.size()));
      stayAlike[std::size_t(y)] =
          y > 0 && best == cutAway[std::size_t(y) - 1] && sameRuns(stayRuns, stayRunAt, y);
    }
    for (Integer r = 0; r < fh; ++r) {
      const Integer y = first.y0 + r;
      selmove::readImageRow(img, first.x0 + org.x, y + org.y, fw, 0, px.data());
      selmove::readChannelRow(sel, first.x0 + selPos.x, y + selPos.y, fw, 0, s.data());
      selmove::readRow<CBlockVCH, Byte>(mk, first.x0 + morg.x, y + morg.y, fw, 0, k.data(),
                                        skipZero, skip.data());
      Cardinal* m = mv.data() + mvAt(r);
      Cardinal* q = qaux.data() + mvAt(r);
      for (Integer x = 0; x < fw; ++x) {
        const std::size_t i = std::size_t(x);
        const Cardinal w = weightBy(px[i] >> 24, s[i]);
        // A mask value that does not move leaves the cut one (blendBy at weight 0).
        const Cardinal ms = skip[i] != 0 ? 0 : s[i];
        m[x] = ((px[i] & 0x00FFFFFFu) ^ selmove::kKeptColourFlip) |
               (weightBy(w, blendBy(0, k[i], ms)) << 24);
        q[x] = w | (Cardinal(k[i]) << 8) | (ms << 16);
      }
      Integer a = 0, b = fw;
      while (a < b && q[a] == 0) ++a;
      while (b > a && q[b - 1] == 0) --b;
      moving[std::size_t(r)] = {a, b};
      selmove::weightRuns(m, fw, mvRuns);
      mvRunAt.push_back(std::uint32_t(mvRuns.size()));
      mvAlike[std::size_t(r)] = r > 0 && moving[std::size_t(r)] == moving[std::size_t(r) - 1] &&
                                sameRuns(mvRuns, mvRunAt, r);
    }
    kept = true;
  }
};

void TSelectMove::setViewCacheFrom(Integer ALevel) {
  const std::lock_guard<std::mutex> lock(FKeptLock);
  FKeptFrom = ALevel;
  FKept.clear();
}

void TSelectMove::dropKeptViews() {
  const std::lock_guard<std::mutex> lock(FKeptLock);
  FKept.clear();
}

std::shared_ptr<const TSelectMove::SViewCache> TSelectMove::keptView(const CLayerData* ASrcLayer,
                                                                     const SMoveLevel& AGeo,
                                                                     Integer ARows) {
  const Integer L = AGeo.level;
  const CBlockVMTC* img = ASrcLayer->Images(L);
  const CBlockVCH* mk = ASrcLayer->LayerMasks(L);
  const CBlockVCH* sel = selectionLevel(L);
  if (img == nullptr || mk == nullptr || sel == nullptr) return nullptr;
  const std::lock_guard<std::mutex> lock(FKeptLock);
  if (L < FKeptFrom) return nullptr;
  std::shared_ptr<SViewCache> c;
  for (auto it = FKept.begin(); it != FKept.end(); ++it)
    if ((*it)->layer == ASrcLayer && (*it)->level == L) {
      if ((*it)->readsFrom(ASrcLayer, L, img, mk, sel)) {
        c = *it;
      } else {
        FKept.erase(it);
      }
      break;
    }
  if (c != nullptr && c->kept) return c;
  try {
    if (c == nullptr) {
      const std::int64_t first =
          std::int64_t(AGeo.first.x1 - AGeo.first.x0) * std::int64_t(AGeo.first.y1 - AGeo.first.y0);
      if (std::int64_t(AGeo.paper.x) * AGeo.paper.y > kKeptPaperLimit || first > kKeptFirstLimit)
        return nullptr;
      c = std::make_shared<SViewCache>();
      c->layer = ASrcLayer;
      c->level = L;
      c->img = img;
      c->mk = mk;
      c->sel = sel;
      c->imgSize = {img->Width(), img->Height()};
      c->mkSize = {mk->Width(), mk->Height()};
      c->selSize = {sel->Width(), sel->Height()};
      c->org = ASrcLayer->GetMipmapOriginPos(L);
      c->morg = {ASrcLayer->GetMaskMipmapOriginX(L), ASrcLayer->GetMaskMipmapOriginY(L)};
      c->maskDefault = ASrcLayer->DefaultMaskValue();
      FKept.push_back(c);
    }
    // Kept from the second whole view on: a single pass (a release's redraw) keeps nothing.
    if (c->rowsDrawn < AGeo.paper.y) {
      c->rowsDrawn += ARows;
      return nullptr;
    }
    std::int64_t held = 0;
    for (const auto& k : FKept)
      if (k->kept) held += keptBytes(std::int64_t(k->pw) * k->ph, std::int64_t(k->fw) * k->fh);
    const std::int64_t first =
        std::int64_t(AGeo.first.x1 - AGeo.first.x0) * std::int64_t(AGeo.first.y1 - AGeo.first.y0);
    if (held + keptBytes(std::int64_t(AGeo.paper.x) * AGeo.paper.y, first) > kKeptBytesLimit)
      return nullptr;
    c->keep(AGeo, AGeo.selPos, FVersion <= selmove::kZeroMaskBlocksMoveAfter);
  } catch (const std::bad_alloc&) {
    FKept.erase(std::remove(FKept.begin(), FKept.end(), c), FKept.end());
    return nullptr;
  }
  return c;
}

bool TSelectMove::renderKept(TMTC* ADstImage, const CLayerData* ASrcLayer, const SMoveLevel& g,
                             Integer AX0, Integer AY0, Integer AX1, Integer AY1, Integer ADX,
                             Integer ADY) {
  if (FCopySrc || FSrcSelect == nullptr || g.level < FKeptFrom ||
      ASrcLayer->LayerType() == ltText || !ASrcLayer->EnabledLayerMask() ||
      ASrcLayer->LayerMasks(g.level) == nullptr ||
      (ASrcLayer->EffectTone() && ASrcLayer->Tone() != nullptr))
    return false;
  const std::shared_ptr<const SViewCache> c = keptView(ASrcLayer, g, AY1 - AY0);
  if (c == nullptr) return false;
  // The moved place inside the paper: its pixels come from the first place, offset back.
  const sRect moved{std::max(g.moved.x0, 0), std::max(g.moved.y0, 0), std::min(g.moved.x1, c->pw),
                    std::min(g.moved.y1, c->ph)};
  // Paper column x reads column x - qx of a row of the first place; row y of the moved place
  // reads row y - ry. What every row takes is read out of the cache once (stores into the rows
  // could otherwise be taken to change it).
  const Integer qx = g.offset.x + c->first.x0, ry = g.offset.y + c->first.y0;
  const Integer n = AX1 - AX0, pw = c->pw, mvStride = Integer(c->mvStride());
  const Integer mx0 = std::max(moved.x0, AX0) - AX0, mx1 = std::min(moved.x1, AX1) - AX0;
  const std::pair<Integer, Integer>* cutAway = c->cutAway.data();
  const std::pair<Integer, Integer>* moving = c->moving.data();
  const std::uint32_t* stayRunAt = c->stayRunAt.data();
  const std::uint32_t* mvRunAt = c->mvRunAt.data();
  const SWeightRun* stayRuns = c->stayRuns.data();
  const SWeightRun* mvRuns = c->mvRuns.data();
  const Cardinal* stay = c->stay.data() + AX0;
  const std::uint16_t* xaux = c->xaux.data() + AX0;
  // Moved row r's position x (relative to AX0) at entry mvAt(r) + AX0 - qx + x of mv and qaux.
  const Cardinal* mv = c->mv.data();
  const Cardinal* qaux = c->qaux.data();
  const Integer mvFrom = selmove::kMovedRowPad + AX0 - qx;
  // The lines of the rows kRowsAhead on are asked for as a row is drawn: a row reads runs of
  // several arrays, each a row on from the last, which the processor does not see coming.
  constexpr Integer kRowsAhead = 3;
  // The entries kRows at a time.
  constexpr Integer kRows = 32;
  // Rows alike (what each takes differs only by a row of each array) go as one entry, drawn
  // with one plan: a row joins the last entry where its cut, runs and moved span are those of
  // the row before and its destination row lies as far on as the entry's rows do. (A row's moved
  // pixels and their runs are read only where it has a moved span.)
  const std::uint8_t* stayAlike = c->stayAlike.data();
  const std::uint8_t* mvAlike = c->mvAlike.data();
  SKeptRow rows[kRows];
  Integer count = 0;
  bool lastMoves = false;
  for (Integer y = AY0; y < AY1; ++y) {
    auto* d = reinterpret_cast<std::uint32_t*>(ADstImage->seekPixel(AX0 + ADX, y + ADY));
    const bool inMoved = y >= moved.y0 && y < moved.y1;
    const Integer r = y - ry;
    if (count > 0 && y > AY0 && stayAlike[y] != 0 && inMoved == lastMoves &&
        (!inMoved || mvAlike[r] != 0)) {
      SKeptRow& k = rows[count - 1];
      const std::ptrdiff_t step = d - k.d;
      if (k.rows == 1 || step == std::ptrdiff_t(k.rows) * k.dStride) {
        if (k.rows == 1) k.dStride = step;
        ++k.rows;
        continue;
      }
    }
    if (count == kRows) {
      selmove::cachedViewRows(rows, count);
      count = 0;
    }
    lastMoves = inMoved;
    const std::size_t row = std::size_t(y) * std::size_t(pw);
    const std::uint32_t u0 = stayRunAt[y];
    SKeptRow& k = rows[count++];
    k.d = d;
    k.stay = stay + row;
    k.xaux = xaux + row;
    k.stayRuns = stayRuns + u0;
    k.stayRunCount = Integer(stayRunAt[y + 1] - u0);
    k.stayRunOrigin = AX0;
    k.n = n;
    k.cutLo = cutAway[y].first - AX0;
    k.cutHi = cutAway[y].second - AX0;
    k.stayAhead = kRowsAhead * pw;
    k.mvAhead = kRowsAhead * mvStride;
    k.rows = 1;
    k.dStride = 0;
    k.stayStride = pw;
    k.mvStride = mvStride;
    // Row y's moved span [lo, hi) (relative to AX0; empty where nothing moves).
    k.lo = k.hi = 0;
    if (!inMoved) continue;
    const Integer lo = std::max(mx0, moving[r].first + qx - AX0);
    const Integer hi = std::min(mx1, moving[r].second + qx - AX0);
    if (hi <= lo) continue;
    const std::uint32_t r0 = mvRunAt[r];
    k.lo = lo;
    k.hi = hi;
    const std::ptrdiff_t at = std::ptrdiff_t(r) * mvStride + mvFrom + lo;
    k.mv = mv + at;
    k.qaux = qaux + at;
    k.mvRuns = mvRuns + r0;
    k.mvRunCount = Integer(mvRunAt[r + 1] - r0);
    k.mvRunOrigin = AX0 - qx;
  }
  if (count > 0) selmove::cachedViewRows(rows, count);
  return true;
}

}  // namespace vg
