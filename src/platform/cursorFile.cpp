/*
 * Decodes the first image of a cursor file into top-down ARGB pixels. The checks run from the
 * outside in: directory, entry, bitmap header, then the space for colour table and masks. The
 * helpers do no bounds checks, so each read relies on the checks before it. The result is built in
 * a local image and moved to the caller at the very end, so a refusal at any point leaves the
 * caller's image as it was.
 */
#include "platform/cursorFile.h"

#include <cstddef>

namespace vg::platform {

namespace {

constexpr std::size_t kDirSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr Integer kMaxSide = 256;

// Little-endian values are put together byte by byte, so neither the host's byte order nor the
// alignment of p matters.
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::int32_t les32(const std::uint8_t* p) { return static_cast<std::int32_t>(le32(p)); }

// The byte count of one row of bits bits per pixel, padded to 4 bytes.
std::size_t rowStride(Integer width, Integer bits) {
  // For 33 pixels of 1 bit: (33 + 31) / 32 = 2 words, so 8 bytes.
  return ((std::size_t(width) * std::size_t(bits) + 31) / 32) * 4;
}

// The colour index of pixel x of a row of 1, 4 or 8 bits per pixel.
std::uint32_t indexAt(const std::uint8_t* row, Integer x, Integer bits) {
  const std::size_t bit = std::size_t(x) * std::size_t(bits);
  const std::uint8_t byte = row[bit / 8];
  // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and x = 1 shifts
  // by 0.
  const unsigned shift = unsigned(8 - bits - Integer(bit % 8));
  return (byte >> shift) & ((1u << bits) - 1u);
}

}  // namespace

ECursorRead readCursorFile(std::span<const std::uint8_t> data, SCursorImage& out) {
  if (data.size() < kDirSize) return ECursorRead::notCursor;
  const std::uint8_t* d = data.data();
  // The first word is reserved and zero; type 2 marks a cursor, where an icon has 1.
  if (le16(d) != 0 || le16(d + 2) != 2) return ECursorRead::notCursor;
  const std::size_t count = le16(d + 4);
  if (count == 0 || kDirSize + count * kEntrySize > data.size()) return ECursorRead::badDirectory;
  const std::uint8_t* e = d + kDirSize;
  // The entry has one byte per side, so 256 is stored as 0.
  const Integer entryW = e[0] == 0 ? kMaxSide : e[0];
  const Integer entryH = e[1] == 0 ? kMaxSide : e[1];
  // In a cursor these two words hold the hotspot; an icon keeps planes and bit count there.
  const Integer hotX = le16(e + 4);
  const Integer hotY = le16(e + 6);
  const std::uint64_t size = le32(e + 8);
  const std::uint64_t offset = le32(e + 12);
  // offset is tested against the length before the subtraction, which therefore cannot wrap
  // around. The image may not start inside the directory either.
  if (offset < kDirSize + count * kEntrySize || offset > data.size() || size > data.size() - offset)
    return ECursorRead::badEntry;
  const std::uint8_t* img = d + offset;
  if (size >= 8 && img[0] == 0x89 && img[1] == 'P' && img[2] == 'N' && img[3] == 'G')
    return ECursorRead::unsupported;
  // The fixed header must be present in full before its fields are read.
  if (size < kInfoHeaderSize) return ECursorRead::badImage;
  const std::uint32_t headerSize = le32(img);
  const std::int32_t width = les32(img + 4);
  const std::int32_t height2 = les32(img + 8);
  const std::uint16_t planes = le16(img + 12);
  const Integer bits = le16(img + 14);
  const std::uint32_t compression = le32(img + 16);
  const std::uint32_t clrUsed = le32(img + 32);
  if (headerSize < kInfoHeaderSize || headerSize > size || planes != 1)
    return ECursorRead::badImage;
  if (compression != 0) return ECursorRead::unsupported;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return ECursorRead::unsupported;
  // The stored height counts the colour rows and the mask rows together, so a 32 × 32 cursor has
  // 64 here. Odd heights and negative ones (top-down bitmaps) are refused.
  if (width < 1 || width > kMaxSide || height2 < 2 || height2 % 2 != 0 || height2 / 2 > kMaxSide ||
      width != entryW || height2 / 2 != entryH)
    return ECursorRead::badImage;
  const Integer w = width, h = height2 / 2;
  std::size_t colours = 0;
  if (bits <= 8) {
    const std::size_t full = std::size_t(1) << bits;
    if (clrUsed > full) return ECursorRead::badImage;
    // Zero means the full table: 16 colours for 4 bits.
    colours = clrUsed == 0 ? full : clrUsed;
  }
  const std::size_t xorStride = rowStride(w, bits);
  const std::size_t andStride = rowStride(w, 1);
  const std::uint64_t tableBytes = std::uint64_t(colours) * 4;
  const std::uint64_t xorBytes = std::uint64_t(xorStride) * std::uint64_t(h);
  const std::uint64_t andBytes = std::uint64_t(andStride) * std::uint64_t(h);
  // Example for 32 × 32 at 4 bits: 40 header + 64 table + 16 * 32 colour bytes = 616, and 744 with
  // the 4 * 32 bytes of the mask.
  const std::uint64_t needed = std::uint64_t(headerSize) + tableBytes + xorBytes;
  // A 32-bit image carries its own alpha and may leave its mask out.
  const bool hasMask = needed + andBytes <= size;
  if (needed > size || (!hasMask && bits != 32)) return ECursorRead::badImage;
  // Both values come from unsigned words, so only the upper bound needs a test.
  if (hotX >= w || hotY >= h) return ECursorRead::badHotspot;
  const std::uint8_t* table = img + headerSize;
  const std::uint8_t* xorRows = table + tableBytes;
  const std::uint8_t* andRows = xorRows + xorBytes;
  SCursorImage r;
  r.width = w;
  r.height = h;
  r.hotX = hotX;
  r.hotY = hotY;
  r.pixels.resize(std::size_t(w) * std::size_t(h));
  bool anyAlpha = false;
  for (Integer y = 0; y < h; ++y) {
    // Rows are stored bottom-up.
    const std::uint8_t* row = xorRows + std::size_t(h - 1 - y) * xorStride;
    std::uint32_t* dst = r.pixels.data() + std::size_t(y) * std::size_t(w);
    for (Integer x = 0; x < w; ++x) {
      std::uint32_t argb = 0;
      if (bits == 32) {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        argb = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[1]) << 8) | p[0];
        anyAlpha = anyAlpha || p[3] != 0;
      } else if (bits == 24) {
        const std::uint8_t* p = row + std::size_t(x) * 3;
        argb = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
      } else {
        const std::uint32_t i = indexAt(row, x, bits);
        // A table may be shorter than the bit count allows: with 10 colours at 4 bits, index 12
        // would read beyond the table into the pixel rows.
        if (i >= colours) return ECursorRead::badImage;
        // Table entries are four bytes in the order blue, green, red, unused.
        const std::uint8_t* c = table + std::size_t(i) * 4;
        argb = 0xFF000000u | (std::uint32_t(c[2]) << 16) | (std::uint32_t(c[1]) << 8) | c[0];
      }
      dst[x] = argb;
    }
  }
  // The mask makes pixels transparent, unless a 32-bit image brings alpha of its own.
  if (hasMask && !(bits == 32 && anyAlpha)) {
    for (Integer y = 0; y < h; ++y) {
      const std::uint8_t* row = andRows + std::size_t(h - 1 - y) * andStride;
      std::uint32_t* dst = r.pixels.data() + std::size_t(y) * std::size_t(w);
      for (Integer x = 0; x < w; ++x) {
        const bool transparent = indexAt(row, x, 1) != 0;
        // Opaque pixels get full alpha here because a 32-bit image reaching this point has alpha 0
        // throughout. Masked pixels lose their colour as well.
        dst[x] = transparent ? 0u : (dst[x] | 0xFF000000u);
      }
    }
  }
  out = std::move(r);
  return ECursorRead::ok;
}

}  // namespace vg::platform
