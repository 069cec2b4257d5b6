#include "brush/nibRipmap.h"

#include <vector>

#include "core/channel.h"

namespace vg {

namespace {

Integer halfUp(Integer v) { return (v + 1) / 2; }

// The sums of the two pixels each destination column reads in one source row (nil: a row of
// blank 255 beyond the source).
void nibPairSums(const Byte* row, Integer sw, Integer dw, bool halveX, Word* out) {
  if (row == nullptr) {
    for (Integer x = 0; x < dw; ++x) out[x] = 510;
    return;
  }
  if (!halveX) {
    for (Integer x = 0; x + 1 < sw; ++x) out[x] = static_cast<Word>(row[x] + row[x + 1]);
    out[sw - 1] = static_cast<Word>(row[sw - 1] + 255);
  } else if ((sw & 1) == 0) {
    for (Integer x = 0; x < dw; ++x) out[x] = static_cast<Word>(row[2 * x] + row[2 * x + 1]);
  } else {
    out[0] = static_cast<Word>(255 + row[0]);
    for (Integer x = 1; x < dw; ++x) out[x] = static_cast<Word>(row[2 * x - 1] + row[2 * x]);
  }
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
  std::vector<Word> upper(static_cast<std::size_t>(dw)), lower(static_cast<std::size_t>(dw));
  const bool oddY = (sh & 1) != 0;
  for (Integer y = 0; y < dh; ++y) {
    // Even height: rows 2y and 2y + 1; odd: 2y - 1 (blank above the top) and 2y.
    const Integer r0 = oddY ? 2 * y - 1 : 2 * y;
    nibPairSums(r0 >= 0 ? src.at(0, r0) : nullptr, sw, dw, halveX, upper.data());
    nibPairSums(src.at(0, r0 + 1), sw, dw, halveX, lower.data());
    Byte* out = dst->at(0, y);
    for (Integer x = 0; x < dw; ++x) {
      const unsigned s = unsigned(upper[x]) + lower[x];
      const unsigned q = s >> 2, r = s & 3;
      out[x] = static_cast<Byte>(q + ((r > 2 || (r == 2 && (q & 1) != 0)) ? 1 : 0));
    }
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
