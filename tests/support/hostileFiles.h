// Writers of small damaged and hostile native documents: a header, layer records, block runs,
// layer tones and thumbnails put together field by field, for tests of what a load costs.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/types.h"
#include "codec/chunkUtil.h"

namespace vg::test {

class KxiWriter {
 public:
  // The 56-byte header of a w x h paper (format version 3) with the given flags.
  KxiWriter(Integer w, Integer h, Cardinal flags = 0x101) : m_b(56, 0) {
    std::memcpy(m_b.data(), "ZPIM", 4);
    putLE32(m_b.data() + 4, 48);
    putLE32(m_b.data() + 8, Cardinal(w));
    putLE32(m_b.data() + 12, Cardinal(h));
    putLE32(m_b.data() + 16, 3);
    putLE32(m_b.data() + 24, flags);
    putLE16(m_b.data() + 36, 72);
  }

  const std::vector<Byte>& bytes() const { return m_b; }

  void chunk(const char* tag, const std::vector<Byte>& body) {
    const std::size_t at = m_b.size();
    m_b.resize(at + 8 + body.size());
    std::memcpy(m_b.data() + at, tag, 4);
    putLE32(m_b.data() + at + 4, Cardinal(body.size()));
    if (!body.empty()) std::memcpy(m_b.data() + at + 8, body.data(), body.size());
  }

  // A layer record of a w x h raster layer at index, with the title "L"; its block runs follow
  // with blockRun. pos is the layer's position on the paper; a grid of 0 blocks across is the
  // layer's own.
  void layer(Integer index, Integer w, Integer h, Integer posX = 0, Integer posY = 0,
             Integer gridX = 0, Integer gridY = 0) {
    std::vector<Byte> r(72 + 4, 0);
    putLE32(r.data() + 0, Cardinal(index));
    putLE16(r.data() + 4, 0x11);  // visible, dither fields present
    r[7] = 255;                   // opacity
    putLE32(r.data() + 8, 32);
    putLE32(r.data() + 12, 32);
    putLE32(r.data() + 16, Cardinal(gridX != 0 ? gridX : (w + 31) / 32));
    putLE32(r.data() + 20, Cardinal(gridY != 0 ? gridY : (h + 31) / 32));
    putLE32(r.data() + 24, Cardinal(w));
    putLE32(r.data() + 28, Cardinal(h));
    putLE32(r.data() + 32, Cardinal(posX));
    putLE32(r.data() + 36, Cardinal(posY));
    putLE32(r.data() + 40, Cardinal(w));
    putLE32(r.data() + 44, Cardinal(h));
    putLE16(r.data() + 52, 3);  // title of one character
    putLE16(r.data() + 72, u'L');
    chunk("ZLYR", r);
  }

  // One block run: kind 1 (LH5), 2 (colours) or 3 (zlib) of count blocks stating raw bytes.
  void blockRun(Byte kind, Cardinal count, Cardinal raw, const std::vector<Byte>& data) {
    std::vector<Byte> r(32 + data.size(), 0);
    putLE32(r.data() + 0, 32);
    putLE32(r.data() + 4, 32);
    r[8] = kind;
    putLE32(r.data() + 12, count);
    putLE32(r.data() + 16, Cardinal(data.size()));
    putLE32(r.data() + 20, raw);
    if (!data.empty()) std::memcpy(r.data() + 32, data.data(), data.size());
    chunk("ZBIM", r);
  }

  // A colour run of count blocks, all of one colour.
  void colourRun(Cardinal count, Cardinal colour) {
    std::vector<Byte> c(4 * std::size_t(count));
    for (Cardinal i = 0; i < count; ++i) putLE32(c.data() + 4 * i, colour);
    blockRun(2, count, 4 * count, c);
  }

  // A tone for the layer at index: a pattern record, then its image chunk stating a w x h
  // 8-bit image of raw bytes and carrying the given packed bytes.
  void tone(Integer index, Integer w, Integer h, Cardinal raw, const std::vector<Byte>& packed) {
    std::vector<Byte> body(8, 0);
    putLE16(body.data(), Word(index));
    chunk("ZLPT", body);
    std::vector<Byte> rec(72, 0);
    putLE16(rec.data() + 0, 8);   // pattern record kind
    putLE16(rec.data() + 6, 2);   // version, no name
    putLE32(rec.data() + 12, 1);  // zoom
    chunk("ZPAT", rec);           // the image chunk follows the record
    append(imageChunk(2, w, h, raw, packed));
  }

  // A plain image chunk ("ZTNL") of the given kind, size and raw size around packed bytes.
  static std::vector<Byte> imageChunk(Word kind, Integer w, Integer h, Cardinal raw,
                                      const std::vector<Byte>& packed) {
    std::vector<Byte> c(48 + packed.size(), 0);
    std::memcpy(c.data(), "ZTNL", 4);
    putLE32(c.data() + 4, Cardinal(40 + packed.size()));
    putLE16(c.data() + 8, 1);
    putLE16(c.data() + 10, kind);
    putLE32(c.data() + 16, Cardinal(w));
    putLE32(c.data() + 20, Cardinal(h));
    putLE32(c.data() + 24, Cardinal(w));
    putLE32(c.data() + 28, Cardinal(h));
    putLE32(c.data() + 32, Cardinal(packed.size()));
    putLE32(c.data() + 36, raw);
    if (!packed.empty()) std::memcpy(c.data() + 48, packed.data(), packed.size());
    return c;
  }

  void append(const std::vector<Byte>& more) { m_b.insert(m_b.end(), more.begin(), more.end()); }

 private:
  std::vector<Byte> m_b;
};

// An LH5 stream of `blocks` blocks that each unpack 65535 matches of 255 bytes from no further
// bits: the most a stream of its size can hold.
inline std::vector<Byte> lh5Bomb(int blocks) {
  std::vector<Byte> out;
  Cardinal acc = 0;
  int n = 0;
  auto put = [&](Cardinal v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc = acc << 1 | ((v >> i) & 1);
      if (++n == 8) {
        out.push_back(Byte(acc));
        acc = 0;
        n = 0;
      }
    }
  };
  for (int b = 0; b < blocks; ++b) {
    put(0xFFFF, 16);  // codes in the block
    put(0, 5);        // code-length code: one symbol,
    put(0, 5);        // symbol 0
    put(0, 9);        // literal/length code: one symbol,
    put(508, 9);      // a match of 255 bytes
    put(0, 4);        // position code: one symbol,
    put(0, 4);        // position 0 (the byte before)
  }
  put(0, 16);
  if (n > 0) put(0, 8 - n);
  return out;
}

}  // namespace vg::test
