#include "brush/nibRipmap.h"

#include "core/channel.h"

namespace vg {

namespace {

Integer halfUp(Integer v) { return (v + 1) / 2; }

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

std::unique_ptr<TChannel> halveNibChannel(const TChannel& src, bool halveX, bool halveY) {
  const Integer sw = src.Width(), sh = src.Height();
  const Integer dw = halveX ? halfUp(sw) : sw, dh = halveY ? halfUp(sh) : sh;
  auto dst = std::make_unique<TChannel>(dw, dh);
  if (!validChannel(dst.get())) return nullptr;
  const Integer bx = halveX ? 2 : 1, by = halveY ? 2 : 1;
  const Integer n = bx * by;
  for (Integer y = 0; y < dh; ++y) {
    for (Integer x = 0; x < dw; ++x) {
      Integer sum = 0;
      for (Integer j = 0; j < by; ++j)
        for (Integer i = 0; i < bx; ++i) {
          const Integer sx = x * bx + i, sy = y * by + j;
          sum += (sx < sw && sy < sh) ? *src.at(sx, sy) : 255;
        }
      *dst->at(x, y) = static_cast<Byte>((sum + n / 2) / n);
    }
  }
  return dst;
}

bool TNibRipmapStore::build(const TChannel& image) {
  clear();
  if (!validChannel(&image)) return false;
  auto first = std::make_unique<TChannel>(image);
  if (!validChannel(first.get())) return false;
  const TChannel* outer = adopt(std::move(first));
  for (;;) {
    std::vector<TChannel*> column{const_cast<TChannel*>(outer)};
    const TChannel* inner = outer;
    while (inner->Height() > 1) {
      auto next = halveNibChannel(*inner, false, true);
      if (!next) {
        clear();
        return false;
      }
      inner = adopt(std::move(next));
      column.push_back(const_cast<TChannel*>(inner));
    }
    FLevels.push_back(std::move(column));
    if (outer->Width() <= 1 && outer->Height() <= 1) break;
    auto next = halveNibChannel(*outer, true, true);
    if (!next) {
      clear();
      return false;
    }
    outer = adopt(std::move(next));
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
