#include "brush/nibRipmap.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/channel.h"

namespace vg {

namespace {

Integer halfUp(Integer v) { return (v + 1) / 2; }

// The sum of the two pixels destination column x reads in one source row (nil: a row of
// blank 255 beyond the source).
unsigned nibPairSum(const Byte* row, Integer sw, bool halveX, Integer x) {
  if (row == nullptr) return 510;
  if (!halveX) return x + 1 < sw ? unsigned(row[x]) + row[x + 1] : unsigned(row[x]) + 255;
  if ((sw & 1) == 0) return unsigned(row[2 * x]) + row[2 * x + 1];
  return x == 0 ? 255u + row[0] : unsigned(row[2 * x - 1]) + row[2 * x];
}

// The quarter of the four pixels' sum, rounded half to even.
Byte nibQuarter(unsigned s) {
  const unsigned q = s >> 2, r = s & 3;
  return static_cast<Byte>(q + ((r > 2 || (r == 2 && (q & 1) != 0)) ? 1 : 0));
}

#if defined(__SSE2__)
// Sixteen columns' pair sums of one row from x on, as two halves of eight 16-bit lanes.
struct SNibPairs {
  __m128i lo, hi;
};
SNibPairs nibPairs16(const Byte* row, Integer sw, bool halveX, Integer x) {
  const __m128i zero = _mm_setzero_si128();
  if (row == nullptr) return {_mm_set1_epi16(510), _mm_set1_epi16(510)};
  if (!halveX) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
    return {_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
            _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))};
  }
  // Column x reads bytes 2x and 2x + 1 (odd widths: 2x - 1 and 2x): the even and odd bytes of
  // each 16-bit lane.
  const Byte* p = row + 2 * x - (sw & 1);
  const __m128i mask = _mm_set1_epi16(0x00FF);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  return {_mm_add_epi16(_mm_and_si128(a, mask), _mm_srli_epi16(a, 8)),
          _mm_add_epi16(_mm_and_si128(b, mask), _mm_srli_epi16(b, 8))};
}

// (s + 1 + ((s >> 2) & 1)) >> 2 is s / 4 rounded half to even.
__m128i nibQuarter8(__m128i s) {
  const __m128i one = _mm_set1_epi16(1);
  const __m128i odd = _mm_and_si128(_mm_srli_epi16(s, 2), one);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, one), odd), 2);
}
#endif

// One destination row from its two source rows (r0 nil: blank above the top).
void reduceNibRow(const Byte* r0, const Byte* r1, Integer sw, Integer dw, bool halveX, Byte* out) {
  Integer x = 0;
#if defined(__SSE2__)
  // The columns whose sixteen-wide loads stay inside the rows: the last source byte read is
  // x + 16 (without halving) or 2x + 31 - (sw & 1) (halving).
  const Integer first = halveX && (sw & 1) != 0 ? 1 : 0;
  for (x = 0; x < first; ++x)
    out[x] = nibQuarter(nibPairSum(r0, sw, halveX, x) + nibPairSum(r1, sw, halveX, x));
  for (; halveX ? 2 * x + 31 - (sw & 1) < sw : x + 16 < sw; x += 16) {
    if (x + 16 > dw) break;
    const SNibPairs u = nibPairs16(r0, sw, halveX, x), l = nibPairs16(r1, sw, halveX, x);
    const __m128i lo = nibQuarter8(_mm_add_epi16(u.lo, l.lo));
    const __m128i hi = nibQuarter8(_mm_add_epi16(u.hi, l.hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < dw; ++x)
    out[x] = nibQuarter(nibPairSum(r0, sw, halveX, x) + nibPairSum(r1, sw, halveX, x));
}

// Offset and extent of one axis of a reduction.
struct SNibAxis {
  double offset, extent;
};
SNibAxis nibAxis(Integer size, bool halved) {
  if (halved && (size & 1) != 0) return {-0.5, static_cast<double>(size) + 1};
  return {0.5, static_cast<double>(size)};
}

}  // namespace

TNibRipmapStore::TNibRipmapStore() = default;
TNibRipmapStore::~TNibRipmapStore() = default;

void TNibRipmapStore::clear() {
  FLevels.clear();
  FChannels.clear();
}

TChannel* TNibRipmapStore::adopt(std::unique_ptr<TChannel> level) {
  FChannels.push_back(std::move(level));
  return FChannels.back().get();
}

std::unique_ptr<TChannel> reduceNibChannel(const TChannel& src, bool halveX) {
  const Integer sw = src.Width(), sh = src.Height();
  const Integer dw = halveX ? halfUp(sw) : sw, dh = halfUp(sh);
  auto dst = std::make_unique<TChannel>(dw, dh);
  if (!validChannel(dst.get()) || sw <= 0 || sh <= 0) return nullptr;
  const bool oddY = (sh & 1) != 0;
  for (Integer y = 0; y < dh; ++y) {
    // Even height: rows 2y and 2y + 1; odd: 2y - 1 (blank above the top) and 2y.
    const Integer r0 = oddY ? 2 * y - 1 : 2 * y;
    reduceNibRow(r0 >= 0 ? src.at(0, r0) : nullptr, src.at(0, r0 + 1), sw, dw, halveX,
                 dst->at(0, y));
  }
  return dst;
}

std::unique_ptr<TChannel> reduceNibChannelPlain(const TChannel& src, bool halveX) {
  const Integer sw = src.Width(), sh = src.Height();
  const Integer dw = halveX ? halfUp(sw) : sw, dh = halfUp(sh);
  auto dst = std::make_unique<TChannel>(dw, dh);
  if (!validChannel(dst.get()) || sw <= 0 || sh <= 0) return nullptr;
  const SNibAxis ax = nibAxis(sw, halveX), ay = nibAxis(sh, true);
  for (Integer y = 0; y < dh; ++y) {
    const double py = ay.offset + static_cast<double>(y) * ay.extent / dh;
    for (Integer x = 0; x < dw; ++x) {
      const double px = ax.offset + static_cast<double>(x) * ax.extent / dw;
      *dst->at(x, y) = src.GetBilinerValue(static_cast<Single>(px), static_cast<Single>(py), 255);
    }
  }
  return dst;
}

bool TNibRipmapStore::build(const TChannel& image) {
  clear();
  if (!validChannel(&image) || image.Width() <= 0 || image.Height() <= 0) return false;
  auto first = std::make_unique<TChannel>(image);
  if (!validChannel(first.get())) return false;
  TChannel* head = adopt(std::move(first));
  for (;;) {
    std::vector<TChannel*> row{head};
    while (row.back()->Height() >= 3) {
      auto next = reduceNibChannel(*row.back(), false);
      if (!next) {
        clear();
        return false;
      }
      row.push_back(adopt(std::move(next)));
    }
    FLevels.push_back(std::move(row));
    if (head->Width() < 3) break;
    auto next = reduceNibChannel(*head, true);
    if (!next) {
      clear();
      return false;
    }
    head = adopt(std::move(next));
  }
  return true;
}

bool TNibRipmapStore::assignCopy(const TNibRipmap& src) {
  clear();
  for (const auto& column : src) {
    std::vector<TChannel*> copy;
    for (const TChannel* level : column) {
      if (!validChannel(level)) {
        clear();
        return false;
      }
      auto c = std::make_unique<TChannel>(*level);
      if (!validChannel(c.get())) {
        clear();
        return false;
      }
      copy.push_back(adopt(std::move(c)));
    }
    FLevels.push_back(std::move(copy));
  }
  return true;
}

std::unique_ptr<TNibRipmapStore> MakeRipmap(const TChannel& image) {
  auto store = std::make_unique<TNibRipmapStore>();
  if (!store->build(image)) return nullptr;
  return store;
}

}  // namespace vg
