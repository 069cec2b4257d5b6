/*
 * Walks the grid once in row-major order, keeping only the start, length and committed state of
 * the pending run. A run is written when the state changes, when a packed run is full, or after
 * the last block; its data is fetched only then, through the block packers. All packed runs of a
 * call share one TDeflater. The first nonzero status ends the walk, and runs already written stay
 * in the stream.
 */
#include "codec/blockRuns.h"

#include <cstring>
#include <memory>
#include <vector>

#include "codec/chunkUtil.h"
#include "codec/deflater.h"

namespace vg {

namespace {

// The tag must hold at least four characters, since four are copied. The memset supplies the zero
// bytes after the last field.
void runHead(Byte* h, std::string_view tag, Integer edge, Cardinal kind, Integer count,
             Cardinal length, Cardinal packed, Cardinal raw) {
  std::memset(h, 0, kBlockRunHeadSize);
  std::memcpy(h, tag.data(), 4);
  putLE32(h + 4, length);
  putLE32(h + 8, static_cast<Cardinal>(edge));
  putLE32(h + 12, static_cast<Cardinal>(edge));
  putLE32(h + 16, kind);
  putLE32(h + 20, static_cast<Cardinal>(count));
  putLE32(h + 24, packed);
  putLE32(h + 28, raw);
}

TPoint blockAt(const CBlockImage& image, std::int64_t n) {
  return {static_cast<Integer>(n % image.repSize.x), static_cast<Integer>(n / image.repSize.x)};
}

Byte writePacked(TStream& s, TDeflater& z, const CBlockImage& image, std::string_view tag,
                 Integer edge, std::int64_t first, Integer count) {
  std::unique_ptr<Byte[]> data;
  if (packBlockImages(data, image, image.repSize, blockAt(image, first), count) != count) return 1;
  const Cardinal raw = static_cast<Cardinal>(count) * image.unitBytes;
  const std::vector<Byte>* packed = z.pack(data.get(), raw);
  if (packed == nullptr) return 1;
  const Cardinal n = static_cast<Cardinal>(packed->size());
  const std::int64_t end = s.position() + kBlockRunHeadSize + n;
  // With the stream at 100 and n = 13, end is 153 and pad is 3, so the run ends at 156. The head's
  // length then counts the padding (32 + 13 + 3 = 48), while its packed size stays 13.
  const Cardinal pad = static_cast<Cardinal>((4 - (end & 3)) & 3);
  Byte h[kBlockRunHeadSize];
  runHead(h, tag, edge, 3, count, 32 + n + pad, n, raw);
  if (!s.writeAll(h, sizeof h) || !s.writeAll(packed->data(), n) || !s.writeZeros(pad)) return 8;
  return 0;
}

Byte writeUniform(TStream& s, const CBlockImage& image, std::string_view tag, Integer edge,
                  std::int64_t first, Integer count) {
  std::unique_ptr<Byte[]> words;
  if (packBlockBgColors(words, image, image.repSize, blockAt(image, first), count) != count)
    return 1;
  const Cardinal bytes = 4 * static_cast<Cardinal>(count);
  Byte h[kBlockRunHeadSize];
  runHead(h, tag, edge, 2, count, 32 + bytes, 0, bytes);
  if (!s.writeAll(h, sizeof h) || !s.writeAll(words.get(), bytes)) return 8;
  return 0;
}

}  // namespace

Byte writeBlockRuns(TStream& stream, const CBlockImage& image, std::string_view tag, Integer edge) {
  const sSize grid = image.repSize;
  const std::int64_t total = std::int64_t(grid.x) * grid.y;
  std::int64_t runStart = 0;
  Integer runLen = 0;
  bool runCommitted = false;
  TDeflater z;
  auto flush = [&]() -> Byte {
    if (runLen == 0) return 0;
    // Uses the state of the run being closed, so a flush must come before runCommitted takes the
    // new block's state.
    const Byte c = runCommitted ? writePacked(stream, z, image, tag, edge, runStart, runLen)
                                : writeUniform(stream, image, tag, edge, runStart, runLen);
    runStart += runLen;
    runLen = 0;
    return c;
  };
  for (std::int64_t b = 0; b < total; ++b) {
    const TPoint at = blockAt(image, b);
    const bool committed = image.seekBlockBP(at.x, at.y)->commit;
    if (runLen > 0 && committed != runCommitted)
      if (Byte c = flush(); c != 0) return c;
    // Zero here means the first block or one just after a flush; only then may the state change.
    if (runLen == 0) runCommitted = committed;
    ++runLen;
    if (runCommitted && runLen == kBlockRunMaxPacked)
      if (Byte c = flush(); c != 0) return c;
  }
  return flush();
}

}  // namespace vg
