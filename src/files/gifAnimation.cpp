/*
 * Turns full-colour images into an animated GIF. addFrame reduces each image to at most 256
 * colours through quantizeFrame as it arrives and keeps only the indexed result, lengthening the
 * previous frame when the new one is identical. quantizeFrame uses the exact colours when they
 * fit; otherwise it builds a palette by median cut and dithers against it. save encodes the
 * collected frames with giflib into memory, and the file is written only once the whole encoding
 * has succeeded.
 */
#include "files/gifAnimation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "core/MyStream.h"

namespace vg {

namespace {

constexpr int kBins = 32 * 32 * 32;

// Keeps the top five bits of each channel: (255, 128, 8) gives 31, 16 and 1, which is bin 32257.
// Loops over bins elsewhere repeat this packing, so the two must agree.
inline int binOf(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

struct Box {
  int lo[3], hi[3];  // bin coordinates per channel (0..31), inclusive
  std::uint64_t count = 0;
};

// Shrinks the box to the bins that hold pixels and counts them.
void fitBox(Box& b, const std::vector<std::uint32_t>& hist) {
  // The bounds start inverted so that the first filled bin sets both ends.
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  std::uint64_t n = 0;
  for (int r = b.lo[0]; r <= b.hi[0]; ++r)
    for (int g = b.lo[1]; g <= b.hi[1]; ++g)
      for (int bb = b.lo[2]; bb <= b.hi[2]; ++bb) {
        const std::uint32_t c = hist[std::size_t(r << 10 | g << 5 | bb)];
        if (c == 0) continue;
        n += c;
        lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
        lo[1] = std::min(lo[1], g), hi[1] = std::max(hi[1], g);
        lo[2] = std::min(lo[2], bb), hi[2] = std::max(hi[2], bb);
      }
  b.count = n;
  // A box without pixels keeps its old bounds, since the inverted ones would be meaningless.
  if (n == 0) return;
  std::copy(lo, lo + 3, b.lo);
  std::copy(hi, hi + 3, b.hi);
}

// Median cut over the 15-bit histogram; the palette entries are the boxes' mean colours.
std::vector<std::array<int, 3>> medianCut(const std::vector<std::uint32_t>& hist,
                                          const std::vector<std::array<std::uint64_t, 3>>& sums) {
  std::vector<Box> boxes;
  Box all{{0, 0, 0}, {31, 31, 31}, 0};
  fitBox(all, hist);
  boxes.push_back(all);
  while (boxes.size() < 256) {
    // The box with the most pixels among those that can still be split.
    int pick = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      // A box of a single bin cannot be divided further, however many pixels it holds.
      if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
      if (pick < 0 || b.count > boxes[std::size_t(pick)].count) pick = int(i);
    }
    // Every box is down to one bin, so the palette ends with fewer than 256 entries. This happens
    // when many colours share few bins.
    if (pick < 0) break;
    Box b = boxes[std::size_t(pick)];
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (b.hi[a] - b.lo[a] > b.hi[axis] - b.lo[axis]) axis = a;
    // The plane where half the box's pixels lie below.
    std::vector<std::uint64_t> plane(32, 0);
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bb = b.lo[2]; bb <= b.hi[2]; ++bb) {
          const int c[3] = {r, g, bb};
          plane[std::size_t(c[axis])] += hist[std::size_t(r << 10 | g << 5 | bb)];
        }
    std::uint64_t acc = 0;
    int cut = b.lo[axis];
    // The loop stops short of the last plane so that the upper half keeps at least one. With 10,
    // 50 and 40 pixels in planes 3 to 5, the running sum reaches half at plane 4, so the box
    // splits into 3 to 4 and 5.
    for (int v = b.lo[axis]; v < b.hi[axis]; ++v) {
      acc += plane[std::size_t(v)];
      cut = v;
      if (acc * 2 >= b.count) break;
    }
    Box lower = b, upper = b;
    lower.hi[axis] = cut;
    upper.lo[axis] = cut + 1;
    fitBox(lower, hist);
    fitBox(upper, hist);
    // The lower half takes the old box's place and the upper one is appended, so each split adds
    // one box at most.
    boxes[std::size_t(pick)] = lower;
    if (upper.count > 0) boxes.push_back(upper);
  }
  std::vector<std::array<int, 3>> pal;
  for (const Box& b : boxes) {
    std::uint64_t n = 0, s[3] = {0, 0, 0};
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bb = b.lo[2]; bb <= b.hi[2]; ++bb) {
          const std::size_t i = std::size_t(r << 10 | g << 5 | bb);
          n += hist[i];
          for (int k = 0; k < 3; ++k) s[k] += sums[i][std::size_t(k)];
        }
    if (n == 0) continue;
    // The means use the sums of the full 8-bit values, not bin centres. Adding n / 2 rounds to
    // nearest: a sum of 10 over 4 pixels gives 3.
    pal.push_back({int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n)});
  }
  return pal;
}

// The palette padded to a power of two (at least 2 entries), as R, G, B bytes.
std::vector<Byte> paddedPalette(const std::vector<std::array<int, 3>>& pal) {
  // GIF colour tables hold a power of two of entries: 5 colours are padded to 8, and the added
  // ones are black and used by no index.
  std::size_t n = 2;
  while (n < pal.size()) n *= 2;
  std::vector<Byte> out(n * 3, 0);
  for (std::size_t i = 0; i < pal.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) out[i * 3 + k] = Byte(pal[i][k]);
  return out;
}

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

SGifIndexedFrame quantizeFrame(const TMTC& image) {
  SGifIndexedFrame out;
  const Integer w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) {
    // An empty image gets no indices but still a valid palette of two black entries.
    out.palette.assign(6, 0);
    return out;
  }
  out.indices.resize(std::size_t(w) * std::size_t(h));
  // Few colours: every colour is its own entry and nothing is dithered.
  std::unordered_map<std::uint32_t, Byte> exact;
  std::vector<std::array<int, 3>> pal;
  bool fits = true;
  for (Integer y = 0; y < h && fits; ++y) {
    const sBGRA* row = image.seekPixel(0, y);
    for (Integer x = 0; x < w; ++x) {
      // Alpha is left out of the key, so pixels that differ only in alpha share an entry.
      const std::uint32_t key = std::uint32_t(row[x].r) << 16 | row[x].g << 8 | row[x].b;
      auto it = exact.find(key);
      if (it == exact.end()) {
        // The 257th distinct colour ends the attempt. Indices written so far do no harm, because
        // the dithering pass below overwrites all of them.
        if (pal.size() == 256) {
          fits = false;
          break;
        }
        it = exact.emplace(key, Byte(pal.size())).first;
        // Entries follow the order of first appearance, so equal images give equal palettes and
        // indices, which addFrame relies on to spot repeats.
        pal.push_back({row[x].r, row[x].g, row[x].b});
      }
      out.indices[std::size_t(y) * std::size_t(w) + std::size_t(x)] = it->second;
    }
  }
  if (fits) {
    out.palette = paddedPalette(pal);
    return out;
  }

  std::vector<std::uint32_t> hist(kBins, 0);
  std::vector<std::array<std::uint64_t, 3>> sums(kBins, {0, 0, 0});
  for (Integer y = 0; y < h; ++y) {
    const sBGRA* row = image.seekPixel(0, y);
    for (Integer x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(binOf(row[x].r, row[x].g, row[x].b));
      ++hist[i];
      sums[i][0] += row[x].r;
      sums[i][1] += row[x].g;
      sums[i][2] += row[x].b;
    }
  }
  pal = medianCut(hist, sums);
  out.palette = paddedPalette(pal);

  // Nearest entries, cached per 15-bit colour.
  std::vector<std::int16_t> nearest(kBins, -1);
  auto lookup = [&](int r, int g, int b) -> Byte {
    const std::size_t i = std::size_t(binOf(r, g, b));
    // The first colour asked for in a bin decides the entry for the whole bin; -1 marks a bin not
    // yet asked for.
    if (nearest[i] < 0) {
      int best = 0;
      long bestD = -1;
      for (std::size_t k = 0; k < pal.size(); ++k) {
        const long dr = r - pal[k][0], dg = g - pal[k][1], db = b - pal[k][2];
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) bestD = d, best = int(k);
      }
      nearest[i] = std::int16_t(best);
    }
    return Byte(nearest[i]);
  };

  // Burkes diffusion: 8 4 to the right, 2 4 8 4 2 on the next row, over 32.
  const std::size_t W = std::size_t(w) + 4;
  std::vector<std::array<int, 3>> cur(W, {0, 0, 0}), next(W, {0, 0, 0});
  for (Integer y = 0; y < h; ++y) {
    const sBGRA* row = image.seekPixel(0, y);
    // After the swap, next still holds the errors of the row just finished, so it must be cleared
    // before it collects new ones.
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    for (Integer x = 0; x < w; ++x) {
      const std::size_t cx = std::size_t(x) + 2;
      const int src[3] = {row[x].r, row[x].g, row[x].b};
      int v[3];
      // Errors are stored times 32 and divided only here: an error of 10 adds 80 to the right
      // neighbour, which shifts it by 2.
      for (std::size_t k = 0; k < 3; ++k) v[k] = clampByte(src[k] + cur[cx][k] / 32);
      const Byte idx = lookup(v[0], v[1], v[2]);
      out.indices[std::size_t(y) * std::size_t(w) + std::size_t(x)] = idx;
      for (std::size_t k = 0; k < 3; ++k) {
        // The error is measured from the clamped value, so whatever exceeded 0 to 255 is dropped
        // and cannot build up along a row.
        const int e = v[k] - pal[idx][k];
        cur[cx + 1][k] += e * 8;
        cur[cx + 2][k] += e * 4;
        next[cx - 2][k] += e * 2;
        next[cx - 1][k] += e * 4;
        next[cx][k] += e * 8;
        next[cx + 1][k] += e * 4;
        next[cx + 2][k] += e * 2;
      }
    }
    std::swap(cur, next);
  }
  return out;
}

TGifAnimation::TGifAnimation(Integer w, Integer h, bool loop)
    : FWidth(w), FHeight(h), FLoop(loop) {}

bool TGifAnimation::valid() const {
  return FWidth >= 1 && FWidth <= kGifMaxSide && FHeight >= 1 && FHeight <= kGifMaxSide;
}

void TGifAnimation::addFrame(const TMTC& image, Integer delay) {
  // An image of another size is ignored without a report, as every stored frame must fill the
  // whole canvas.
  if (!valid() || image.Width() != FWidth || image.Height() != FHeight) return;
  SGifIndexedFrame f = quantizeFrame(image);
  if (!FFrames.empty()) {
    Frame& last = FFrames.back();
    if (last.data.palette == f.palette && last.data.indices == f.indices) {
      // The repeated picture is shown longer and not stored twice: two equal frames with delay 5
      // become one with delay 10.
      last.delay += delay;
      return;
    }
  }
  FFrames.push_back({std::move(f), delay});
}

namespace {

int appendToBuffer(GifFileType* gif, const GifByteType* data, int n) {
  auto* buf = static_cast<std::vector<Byte>*>(gif->UserData);
  buf->insert(buf->end(), data, data + n);
  // giflib treats a count below n as a write error, so the full count is returned.
  return n;
}

// Closes the encoder on each early return in save.
struct GifCloser {
  GifFileType* gif = nullptr;
  ~GifCloser() {
    if (gif != nullptr) {
      int err = 0;
      EGifCloseFile(gif, &err);
    }
  }
};

}  // namespace

bool TGifAnimation::save(const std::string& path) const {
  if (!valid() || FFrames.empty()) return false;
  // Declared outside the block because closing the encoder still writes into it; the closer must
  // run while the buffer exists.
  std::vector<Byte> bytes;
  {
    int err = 0;
    GifCloser c;
    c.gif = EGifOpen(&bytes, appendToBuffer, &err);
    if (c.gif == nullptr) return false;
    // Selects GIF89a, the version that defines the extension blocks written below.
    EGifSetGifVersion(c.gif, true);
    // No global colour table is given; each frame brings its own.
    if (EGifPutScreenDesc(c.gif, FWidth, FHeight, 8, 0, nullptr) == GIF_ERROR) return false;
    if (FLoop) {
      static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
      // The first byte names the loop sub-block and the other two hold the repeat count, low byte
      // first; zero repeats forever.
      static const GifByteType kLoop[] = {1, 0, 0};
      if (EGifPutExtensionLeader(c.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
          EGifPutExtensionBlock(c.gif, sizeof kApp, kApp) == GIF_ERROR ||
          EGifPutExtensionBlock(c.gif, sizeof kLoop, kLoop) == GIF_ERROR ||
          EGifPutExtensionTrailer(c.gif) == GIF_ERROR)
        return false;
    }
    for (const Frame& f : FFrames) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.UserInputFlag = false;
      // The delay field is 16 bits wide and counts hundredths of a second; merged frames can add
      // up to more.
      gcb.DelayTime = std::clamp(f.delay, 0, 65535);
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      if (EGifPutExtension(c.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) return false;
      const int n = int(f.data.palette.size() / 3);
      std::vector<GifColorType> colors(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {f.data.palette[i * 3], f.data.palette[i * 3 + 1], f.data.palette[i * 3 + 2]};
      // giflib returns null unless the number of colours is a power of two, which paddedPalette
      // ensures.
      ColorMapObject* map = GifMakeMapObject(n, colors.data());
      if (map == nullptr) return false;
      const bool ok = EGifPutImageDesc(c.gif, 0, 0, FWidth, FHeight, false, map) != GIF_ERROR;
      // giflib has made its own copy of the map by now, so this one is freed on success and
      // failure alike.
      GifFreeMapObject(map);
      if (!ok) return false;
      std::vector<GifPixelType> row(static_cast<std::size_t>(FWidth));
      for (Integer y = 0; y < FHeight; ++y) {
        // EGifPutLine takes a writable row and may mask its pixels, so it gets a copy and the
        // stored frame stays unchanged.
        std::memcpy(row.data(), f.data.indices.data() + std::size_t(y) * std::size_t(FWidth),
                    row.size());
        if (EGifPutLine(c.gif, row.data(), FWidth) == GIF_ERROR) return false;
      }
    }
    const bool closed = EGifCloseFile(c.gif, &err) != GIF_ERROR;
    // Closed by hand above to learn the result; clearing the pointer keeps GifCloser from closing
    // it a second time.
    c.gif = nullptr;
    if (!closed) return false;
  }
  return replaceFileContents(path, bytes.data(), bytes.size());
}

}  // namespace vg
