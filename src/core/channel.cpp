/*
 * Stores an 8-bit raster as one packed buffer plus a table of row offsets, and reads, fills,
 * copies, combines, measures and exports its pixels. Resize builds both parts and has to succeed
 * with a non-zero size before pixels are touched; at() then finds a row through the table. The box
 * operations clip first, changing the caller's box and position, and answer false when nothing is
 * left, so their loops need no bounds checks. Export hands the rows to a BMP writer that knows
 * only a start pointer and a row step.
 */
#include "core/channel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/MyStream.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

TChannel::TChannel(Integer x, Integer y) { Resize(x, y); }

TChannel::TChannel(const sSize* sz) { Resize(sz->x, sz->y); }

// The base is default-constructed, not copied, so the new channel gets its own buffer from Resize.
// The isEnable test covers a zero size, where Resize answers true but there is nothing to copy.
TChannel::TChannel(const TChannel& src) : CDibCore() {
  if (Resize(src.m_dwWidth, src.m_dwHeight) && isEnable()) src.Blt(this, 0, 0);
}

// The old pixels go first, so they are lost even when this fails. Width and height are set before
// the checks and stay set after a failure; they do not prove that pixels exist.
bool TChannel::Resize(Integer x, Integer y) {
  freeMembers();
  m_dwWidth = x;
  m_dwHeight = y;
  // The size is computed in 64 bits: a size that would wrap, is negative, or exceeds what a
  // 32-bit row offset can address fails instead of allocating a short buffer.
  const std::int64_t bytes = checkedImageBytes(x, y, 1);
  if (bytes < 0) {
    debugPrint("TChannel::Resize: caught an exception!\\n");
    return false;
  }
  if (bytes == 0) return true;  // nothing to hold; the channel stays not enabled
  if (!allocBuffer(static_cast<std::size_t>(bytes)) || !allocTable(y)) {
    debugPrint("TChannel::Resize: caught an exception!\\n");
    return false;
  }
  // The top row gets the largest offset: x = 4, y = 3 gives 8, 4, 0.
  for (Integer row = 0; row < y; ++row) m_pTable[row] = x * (y - row - 1);
  return true;
}

Cardinal TChannel::getImageDataBytes() const {
  return static_cast<Cardinal>(m_dwWidth) * static_cast<Cardinal>(m_dwHeight);
}

PByte TChannel::seekCheck(Integer x, Integer y) const { return inside(x, y) ? at(x, y) : nullptr; }

// Gives the same address as at() for a position inside, but works it out without the table or any
// check. The row distance is widened before the multiplication.
PByte TChannel::seekUnsafe(Integer x, Integer y) const {
  return m_pBuffer + x + std::ptrdiff_t(m_dwHeight - y - 1) * m_dwWidth;
}

Cardinal TChannel::PixelGet(Integer x, Integer y) const {
  TPoint p{x, y};
  clampPointToSize(p, size());
  return getColor(p.x, p.y);
}

Byte TChannel::GetColorSafety(Integer AX, Integer AY, Byte ADefault) const {
  return inside(AX, AY) ? *at(AX, AY) : ADefault;
}

Byte TChannel::GetBilinerValue(Single AX, Single AY, Byte ADefault) const {
  // A position that is not finite lies outside every channel.
  if (!std::isfinite(AX) || !std::isfinite(AY)) return ADefault;
  // At a whole coordinate floor and ceiling agree, so both samples are the same pixel. Samples
  // outside the channel count as ADefault, which fades the border towards it.
  const Integer x0 = floorToInt(AX), x1 = ceilToInt(AX);
  const Integer y0 = floorToInt(AY), y1 = ceilToInt(AY);
  const double p00 = GetColorSafety(x0, y0, ADefault);
  const double p10 = GetColorSafety(x1, y0, ADefault);
  const double p01 = GetColorSafety(x0, y1, ADefault);
  const double p11 = GetColorSafety(x1, y1, ADefault);
  // The weights come from the absolute values, also for negative coordinates.
  const double ax = std::fabs(static_cast<double>(AX)), ay = std::fabs(static_cast<double>(AY));
  const double fx = ax - std::trunc(ax), fy = ay - std::trunc(ay);
  // Blends along x in both rows, then along y: samples 0, 100 above and 100, 200 below with fx =
  // 0.25, fy = 0.5 give 25 and 125, then 75. The weights add up to 1, so the result fits a byte.
  const double v = (p00 * (1 - fx) + p10 * fx) * (1 - fy) + (p01 * (1 - fx) + p11 * fx) * fy;
  return static_cast<Byte>(roundToInt(v));
}

bool TChannel::setColor(Integer x, Integer y, Cardinal col, Cardinal a) {
  if (!inside(x, y)) return false;
  PByte p = at(x, y);
  *p = static_cast<Byte>(lerp255(col, *p, a));
  return true;
}

void TChannel::PixelFill(Byte color) {
  // One call covers the whole raster because the rows are packed without gaps.
  std::memset(m_pBuffer, color,
              static_cast<std::size_t>(m_dwWidth) * static_cast<std::size_t>(m_dwHeight));
}

bool TChannel::Blt(TChannel* target, Integer dx, Integer dy) const {
  TPoint pos{dx, dy};
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return BltPart(target, &pos, &box);
}

bool TChannel::BltPart(TChannel* target, psPos dpos, psBox box) const {
  if (!clipBltBox(target->size(), size(), *dpos, *box)) return false;
  // One byte count serves both sides, as source and target have the same pixel size; memmove
  // allows the two rows to overlap.
  const std::size_t n = static_cast<std::size_t>(target->getPixelBytes()) * box->w;
  for (Integer i = 0; i < box->h; ++i)
    std::memmove(target->at(dpos->x, dpos->y + i), at(box->x, box->y + i), n);
  return true;
}

bool TChannel::fillBox(psBox box, Cardinal alpha) {
  if (!clipping(box)) return false;
  const std::size_t n = static_cast<std::size_t>(getPixelBytes()) * box->w;
  for (Integer y = box->y; y < box->y + box->h; ++y) std::memset(at(box->x, y), Byte(alpha), n);
  return true;
}

bool TChannel::fillBox(Integer x, Integer y, Integer w, Integer h, Cardinal alpha) {
  sBox box{x, y, w, h};
  return fillBox(&box, alpha);
}

bool TChannel::effectXor(psBox box, Cardinal mask) {
  if (!clipping(box)) return false;
  // A mask of 255 inverts (40 becomes 215), and a second call with the same mask restores the
  // bytes.
  const Byte m = Byte(mask);
  for (Integer y = box->y; y < box->y + box->h; ++y) {
    PByte p = at(box->x, y);
    for (Integer x = 0; x < box->w; ++x) p[x] ^= m;
  }
  return true;
}

bool TChannel::effectXorAll(Cardinal mask) {
  sBox box{0, 0, m_dwWidth, m_dwHeight};
  return effectXor(&box, mask);
}

// Here this channel is the target, while in BltPart it is the source. fnPut gets the target byte's
// address and the source value.
bool TChannel::bltEx(const TChannel* src, psPos dpos, psBox box, fptrMixPixel1 fnPut) {
  if (!clipBltBox(size(), src->size(), *dpos, *box)) return false;
  for (Integer i = 0; i < box->h; ++i) {
    PByte d = at(dpos->x, dpos->y + i);
    const Byte* s = src->at(box->x, box->y + i);
    for (Integer j = 0; j < box->w; ++j) fnPut(d + j, s[j]);
  }
  return true;
}

bool TChannel::fillEx(psBox box, Cardinal a, fptrMixPixel1 fnPut) {
  if (!clipping(box)) return false;
  for (Integer y = box->y; y < box->y + box->h; ++y) {
    PByte p = at(box->x, y);
    for (Integer x = 0; x < box->w; ++x) fnPut(p + x, Byte(a));
  }
  return true;
}

namespace {

// Whether the 32 bytes from p are all zero.
bool channelZero32(const Byte* p) {
  // Copying into words avoids any demand on the alignment of p.
  std::uint64_t w[4];
  std::memcpy(w, p, 32);
  return (w[0] | w[1] | w[2] | w[3]) == 0;
}

// The index of the first non-zero byte of p[0..n), or n; 32 bytes at a time.
Integer channelFirstNonZero(const Byte* p, Integer n) {
  // Whole zero blocks are skipped, then single bytes find the exact place: with n = 40 and the
  // first non-zero byte at 35, x goes to 32, then 35.
  Integer x = 0;
  while (x + 32 <= n && channelZero32(p + x)) x += 32;
  while (x < n && p[x] == 0) ++x;
  return x;
}

// The index past the last non-zero byte of p[0..n), or 0.
Integer channelEndNonZero(const Byte* p, Integer n) {
  Integer x = n;
  while (x >= 32 && channelZero32(p + x - 32)) x -= 32;
  while (x > 0 && p[x - 1] == 0) --x;
  return x;
}

}  // namespace

// The bounds of the non-zero bytes, row by row: the first and last rows holding one, and
// between them only the parts of each row left and right of the bounds found so far.
bool TChannel::findRect(psRect r) const {
  const Integer w = m_dwWidth, h = m_dwHeight;
  Integer y0 = 0, x0 = w;
  while (y0 < h && (x0 = channelFirstNonZero(at(0, y0), w)) == w) ++y0;
  if (y0 >= h) return false;
  // Needs no lower limit: row y0 holds a non-zero byte, so this search stops there at the latest.
  Integer y1 = h;
  while (channelFirstNonZero(at(0, y1 - 1), w) == w) --y1;
  // x1 is exclusive and starts at the first byte found in row y0, so that row's own pass moves it
  // past its last one. If row y0 fills 4..6 and the next 2..8, x1 goes 4, 7, 9 and x0 ends at 2.
  Integer x1 = x0;
  for (Integer y = y0; y < y1; ++y) {
    const Byte* p = at(0, y);
    x0 = channelFirstNonZero(p, x0);
    x1 += channelEndNonZero(p + x1, w - x1);
  }
  *r = sRect{x0, y0, x1, y1};
  return true;
}

bool TChannel::save(const std::filesystem::path& path, Integer dpi) const {
  if (!isEnable()) return false;
  // The bottom row is first in memory, and the negated skip is the positive step to the row above
  // it.
  return saveGray8Bmp(path, dpi, size(), at(0, m_dwHeight - 1), -getSkipLineSize());
}

namespace {

// Writing byte by byte keeps the file little-endian on every host.
void putLE16(std::vector<Byte>& out, std::size_t at, Word v) {
  out[at] = Byte(v);
  out[at + 1] = Byte(v >> 8);
}
void putLE32(std::vector<Byte>& out, std::size_t at, Cardinal v) {
  for (int i = 0; i < 4; ++i) out[at + i] = Byte(v >> (8 * i));
}

}  // namespace

bool saveGray8Bmp(const std::filesystem::path& path, Integer dpi, sSize size, const Byte* bottom,
                  Integer step) {
  if (size.x <= 0 || size.y <= 0 || bottom == nullptr) return false;
  // File header, info header and 256 palette entries of 4 bytes: the pixels start at byte 1078.
  constexpr Cardinal kHeaderBytes = 14 + 40 + 1024;
  BITMAPINFOHEADER info;
  const Integer stride = fillInfoHeader8(info, size.x, size.y, 256, dpi);
  const std::size_t pixels = std::size_t(stride) * std::size_t(size.y);
  // The zero fill also supplies the reserved header fields and the padding at the end of each row.
  std::vector<Byte> out(kHeaderBytes + pixels, 0);
  out[0] = 'B';
  out[1] = 'M';
  putLE32(out, 2, static_cast<Cardinal>(pixels + kHeaderBytes));
  putLE32(out, 10, kHeaderBytes);
  putLE32(out, 14, info.biSize);
  putLE32(out, 18, static_cast<Cardinal>(info.biWidth));
  putLE32(out, 22, static_cast<Cardinal>(info.biHeight));
  putLE16(out, 26, info.biPlanes);
  putLE16(out, 28, info.biBitCount);
  putLE32(out, 30, info.biCompression);
  putLE32(out, 34, info.biSizeImage);
  putLE32(out, 38, static_cast<Cardinal>(info.biXPelsPerMeter));
  putLE32(out, 42, static_cast<Cardinal>(info.biYPelsPerMeter));
  putLE32(out, 46, info.biClrUsed);
  putLE32(out, 50, info.biClrImportant);
  // Equal blue, green and red make entry i the grey i; the fourth byte stays 0.
  for (Cardinal i = 0; i < 256; ++i) putLE32(out, 54 + 4 * i, i | (i << 8) | (i << 16));
  // BMP rows run from the bottom up, so the walk starts at the bottom row; step may have either
  // sign.
  const Byte* row = bottom;
  for (Integer y = 0; y < size.y; ++y, row += step)
    std::memcpy(&out[kHeaderBytes + std::size_t(y) * stride], row, std::size_t(size.x));

  return replaceFileContents(path.string(), out.data(), out.size());
}

}  // namespace vg
