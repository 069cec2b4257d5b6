/*
 * Checks chunk tags and the document header, gathers block data into contiguous buffers and
 * converts titles between 8-bit code pages and UTF-16. Both block packers run through
 * forEachBlock, which turns linear block numbers into grid positions and gives up on the first
 * block that fails. The two code page converters feed iconv through a small fixed buffer and step
 * over input it rejects, so bad text costs replacement characters and not the whole string.
 */
#include "codec/chunkUtil.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace vg {

// The size test comes first so that memcmp does not read past a shorter tag.
Byte checkChunkTag(const Byte* header, std::string_view tag) {
  return tag.size() == 4 && std::memcmp(header, tag.data(), 4) == 0 ? 0 : 16;
}

namespace {

// The count blocks from start, or nil when any lies outside the grid.
template <class F>
Integer forEachBlock(const CBlockImage& image, sSize blocks, TPoint start, Integer count, F f) {
  if (count <= 0 || blocks.x <= 0) return 0;
  // Linear numbering lets a run cross row ends and lets start.x exceed the width: with 10 blocks a
  // row, start (12, 1) is number 22, block (2, 2). The 64-bit product keeps large grids from
  // overflowing.
  const std::int64_t first = std::int64_t(start.y) * blocks.x + start.x;
  for (Integer i = 0; i < count; ++i) {
    const std::int64_t b = first + i;
    if (b < 0) return 0;
    const SBlockPack* p =
        image.seekBlockBP(static_cast<Integer>(b % blocks.x), static_cast<Integer>(b / blocks.x));
    if (p == nullptr || !f(i, *p)) return 0;
  }
  return count;
}

}  // namespace

Integer packBlockImages(std::unique_ptr<Byte[]>& out, const CBlockImage& image, sSize blocks,
                        TPoint start, Integer count) {
  if (count <= 0) return 0;
  const std::size_t unit = image.unitBytes;
  auto buf = std::unique_ptr<Byte[]>(new (std::nothrow) Byte[unit * std::size_t(count)]);
  if (buf == nullptr) return 0;
  const Integer n = forEachBlock(image, blocks, start, count, [&](Integer i, const SBlockPack& p) {
    if (!p.commit || p.vAddr == nullptr) return false;
    std::memcpy(buf.get() + unit * std::size_t(i), p.vAddr, unit);
    return true;
  });
  // The caller's buffer is replaced only on full success; after a failure out still holds what it
  // held before.
  if (n > 0) out = std::move(buf);
  return n;
}

Integer packBlockBgColors(std::unique_ptr<Byte[]>& out, const CBlockImage& image, sSize blocks,
                          TPoint start, Integer count) {
  if (count <= 0) return 0;
  auto buf = std::unique_ptr<Byte[]>(new (std::nothrow) Byte[4 * std::size_t(count)]());
  if (buf == nullptr) return 0;
  const Integer n = forEachBlock(image, blocks, start, count, [&](Integer i, const SBlockPack& p) {
    putLE32(buf.get() + 4 * std::size_t(i), p.bgCol.word());
    return true;
  });
  if (n > 0) out = std::move(buf);
  return n;
}

Byte readPaperHeader(TStream& stream, SPaperHeader& header, SPaperReadContext& ctx) {
  if (!stream.readAll(header.raw, kPaperHeaderSize)) return 9;
  if (checkChunkTag(header.raw, "ZPIM") != 0) return 16;
  // The length leaves out the tag and itself: 56 - 8 = 48.
  if (getLE32(header.raw + 4) != 48) return 17;
  if (header.version() > 3) return 12;
  ctx.version = header.version();
  if (header.width() > kPaperMaxSide || header.height() > kPaperMaxSide) return 13;
  return 0;
}

std::u16string decodeWideText(const Byte* p, std::size_t n) {
  std::u16string s;
  // Stops before an unpaired last byte when n is odd.
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    const char16_t c = static_cast<char16_t>(p[i] | p[i + 1] << 8);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

std::u16string decodeLegacyText(const Byte* p, std::size_t n, const std::string& codePage) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  std::u16string s;
  iconv_t cd = iconv_open("UTF-16LE", codePage.c_str());
  // Without a converter for the code page, ASCII bytes still come through and each other byte
  // becomes one U+FFFD.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (std::size_t i = 0; i < len; ++i) s.push_back(p[i] < 0x80 ? char16_t(p[i]) : u'\uFFFD');
    return s;
  }
  std::string in(reinterpret_cast<const char*>(p), len);
  char* ip = in.data();
  std::size_t il = len;
  while (il > 0) {
    char16_t outBuf[256];
    char* op = reinterpret_cast<char*>(outBuf);
    std::size_t ol = sizeof(outBuf);
    // iconv moves ip and il past what it consumed, so E2BIG only means outBuf is full and the next
    // pass continues from there.
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    const std::size_t got = (sizeof(outBuf) - ol) / 2;
    for (std::size_t i = 0; i < got; ++i) {
      // Joining the bytes by hand matches the UTF-16LE output whatever the machine's byte order.
      const Byte* b = reinterpret_cast<const Byte*>(outBuf + i);
      s.push_back(static_cast<char16_t>(b[0] | b[1] << 8));
    }
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An invalid or cut-off sequence: one replacement character, then go on after it.
      s.push_back(u'\uFFFD');
      ++ip;
      --il;
    }
  }
  iconv_close(cd);
  return s;
}

std::string encodeLegacyText(std::u16string_view text, const std::string& codePage) {
  std::string out;
  iconv_t cd = iconv_open(codePage.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
  }
  std::string in;
  for (char16_t c : text) {
    // Low byte first, as the "UTF-16LE" descriptor expects.
    in.push_back(char(c & 0xFF));
    in.push_back(char(c >> 8));
  }
  char* ip = in.data();
  std::size_t il = in.size();
  while (il > 0) {
    char buf[256];
    char* op = buf;
    std::size_t ol = sizeof buf;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, sizeof buf - ol);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A character the code page does not hold (or a lone surrogate): one '?', then the next
      // UTF-16 unit.
      out.push_back('?');
      // A step is one UTF-16 unit, so a surrogate pair that iconv rejects gives two '?': one for
      // the high half, one for the low half then left alone.
      const std::size_t step = std::min<std::size_t>(2, il);
      ip += step;
      il -= step;
      // Returns the descriptor to its initial state before the next unit is converted.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace vg
