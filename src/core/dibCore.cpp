/*
 * Clips rectangles and copy boxes, fills bitmap info headers, and manages the storage of an image.
 * CDibCore owns two separate allocations, the pixel buffer and a table of row entries, and counts
 * as enabled only while both exist. Allocating either one drops its predecessor first and leaves
 * the stored width and height alone; freeMembers releases both and zeroes the size.
 */
#include "core/dibCore.h"
#include "core/bufferMemory.h"

#include <algorithm>
#include <cstdlib>

namespace vg {

namespace {

// Rectangle intersection in the program's order of tests: stops at the first failing test and
// keeps the coordinates changed before it.
bool intersectWith(sRect& r, const sRect& o) {
  if (r.x0 < o.x0)
    r.x0 = o.x0;
  else if (r.x0 > o.x1)
    return false;
  if (r.x1 > o.x1)
    r.x1 = o.x1;
  else if (r.x1 < o.x0)
    return false;
  if (r.y0 < o.y0)
    r.y0 = o.y0;
  else if (r.y0 > o.y1)
    return false;
  if (r.y1 > o.y1)
    r.y1 = o.y1;
  else if (r.y1 < o.y0)
    return false;
  // Rectangles that only touch pass all four tests and are rejected here: x 10..20 against 0..10
  // is cut to 10..10.
  return r.x0 < r.x1 && r.y0 < r.y1;
}

}  // namespace

// Cuts the box to the source, then to the destination, moving both positions together so that
// pixels stay paired. With box.x = -10, w = 50, dpos.x = 5 and a source 100 wide, the first pass
// gives x = 0, w = 40, dpos.x = 15; a destination 50 wide then leaves w = 35. On false, box and
// dpos may already be partly changed.
bool clipBltBox(const sSize& dst, const sSize& src, TPoint& dpos, sBox& box) {
  // Against the source.
  if (box.x >= src.x || box.x + box.w <= 0) return false;
  {
    const Integer end = box.x + box.w;
    if (box.x < 0) {
      box.w += box.x;
      dpos.x -= box.x;
      box.x = 0;
    }
    if (end > src.x) box.w -= end - src.x;
  }
  if (box.y >= src.y || box.y + box.h <= 0) return false;
  {
    const Integer end = box.y + box.h;
    if (box.y < 0) {
      box.h += box.y;
      dpos.y -= box.y;
      box.y = 0;
    }
    if (end > src.y) box.h -= end - src.y;
  }
  // Against the destination.
  if (dpos.x >= dst.x || dpos.x + box.w <= 0) return false;
  {
    const Integer end = dpos.x + box.w;
    if (dpos.x < 0) {
      box.w += dpos.x;
      box.x -= dpos.x;
      dpos.x = 0;
    }
    if (end > dst.x) box.w -= end - dst.x;
  }
  if (dpos.y >= dst.y || dpos.y + box.h <= 0) return false;
  {
    const Integer end = dpos.y + box.h;
    if (dpos.y < 0) {
      box.h += dpos.y;
      box.y -= dpos.y;
      dpos.y = 0;
    }
    if (end > dst.y) box.h -= end - dst.y;
  }
  // Catches sizes of zero or less that got past the edge tests, such as x = 5 with w = 0.
  return box.w > 0 && box.h > 0;
}

Integer dpiToPelsPerMeter(Integer dpi) {
  // The product wraps as a 32-bit integer; a dpi read back from a hostile header must not overflow.
  const Single num = static_cast<Single>(static_cast<Integer>(static_cast<Cardinal>(dpi) * 100u));
  // The cast truncates: 96 dpi gives 9600 / 2.54 = 3779.5, stored as 3779.
  return static_cast<Integer>(num / 2.54f);
}

Integer fillInfoHeader8(BITMAPINFOHEADER& info, Integer w, Integer h, Integer colours,
                        Integer dpi) {
  // Bitmap rows are padded to a multiple of four bytes: w = 5 gives 8, w = 8 stays 8.
  const Integer stride = (w + 3) & ~3;
  info = BITMAPINFOHEADER{};
  info.biSize = 40;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 8;
  info.biCompression = 0;
  info.biSizeImage = static_cast<Cardinal>(stride) * static_cast<Cardinal>(h);
  info.biXPelsPerMeter = dpiToPelsPerMeter(dpi);
  info.biYPelsPerMeter = info.biXPelsPerMeter;
  info.biClrUsed = static_cast<Cardinal>(colours);
  info.biClrImportant = 0;
  return stride;
}

Integer fillInfoHeader32(BITMAPINFOHEADER& info, Integer dpi, Integer w, Integer h) {
  info = BITMAPINFOHEADER{};
  info.biSize = 40;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = 0;
  info.biSizeImage = static_cast<Cardinal>(w) * 4u * static_cast<Cardinal>(h);
  info.biXPelsPerMeter = dpiToPelsPerMeter(dpi);
  info.biYPelsPerMeter = info.biXPelsPerMeter;
  info.biClrUsed = 0;
  info.biClrImportant = 0;
  // Four-byte pixels always end on a four-byte boundary, so no padding is needed.
  return w * 4;
}

CDibCore::CDibCore() { CDibCore::initMembers(); }

CDibCore::~CDibCore() { CDibCore::freeMembers(); }

// Overwrites the pointers without freeing them, so it suits only an object that owns nothing yet;
// freeMembers is the one that releases.
void CDibCore::initMembers() {
  m_dwWidth = 0;
  m_dwHeight = 0;
  m_pBuffer = nullptr;
  m_pTable = nullptr;
}

void CDibCore::freeMembers() {
  // Each block returns to the allocator it came from: the buffer to bufferMemoryFree, the
  // malloc'ed table to std::free. Clearing the pointers keeps a later call from freeing them
  // twice.
  bufferMemoryFree(m_pBuffer);
  m_pBuffer = nullptr;
  std::free(m_pTable);
  m_pTable = nullptr;
  m_dwWidth = 0;
  m_dwHeight = 0;
}

void CDibCore::freeImage() { freeMembers(); }

bool CDibCore::isEnable() const { return m_pBuffer != nullptr && m_pTable != nullptr; }

// Coordinates outside the image give the nearest edge pixel. The image must not be empty: with
// width 0 the upper limit is -1, and x becomes -1.
void* CDibCore::seekInside(Integer x, Integer y) const {
  x = std::min(std::max(x, 0), m_dwWidth - 1);
  y = std::min(std::max(y, 0), m_dwHeight - 1);
  return seek(x, y);
}

bool CDibCore::clipping(psRect r) const {
  return intersectWith(*r, sRect{0, 0, m_dwWidth, m_dwHeight});
}

bool CDibCore::clipping(psBox box) const {
  sRect r{box->x, box->y, box->x + box->w, box->y + box->h};
  const bool ok = intersectWith(r, sRect{0, 0, m_dwWidth, m_dwHeight});
  *box = sBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  // The box has been written back even when this is false, possibly cut on some sides only.
  return ok;
}

bool CDibCore::getBox(psBox box) const {
  *box = sBox{0, 0, m_dwWidth, m_dwHeight};
  return isEnable();
}

Integer CDibCore::setupInfoHeader8(BITMAPINFOHEADER& info, Integer col, Integer dpi) const {
  return fillInfoHeader8(info, m_dwWidth, m_dwHeight, col, dpi);
}

Integer CDibCore::setupInfoHeader24(BITMAPINFOHEADER& info, Integer dpi) const {
  const Integer stride = (3 * m_dwWidth + 3) & ~3;
  info = BITMAPINFOHEADER{};
  info.biSize = 40;
  info.biWidth = m_dwWidth;
  info.biHeight = m_dwHeight;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = 0;
  info.biSizeImage = static_cast<Cardinal>(stride) * static_cast<Cardinal>(m_dwHeight);
  info.biXPelsPerMeter = dpiToPelsPerMeter(dpi);
  info.biYPelsPerMeter = info.biXPelsPerMeter;
  info.biClrUsed = 0;
  info.biClrImportant = 0;
  return stride;
}

Integer CDibCore::setupInfoHeader32(BITMAPINFOHEADER& info, Integer dpi) const {
  return fillInfoHeader32(info, dpi, m_dwWidth, m_dwHeight);
}

bool CDibCore::allocBuffer(std::size_t bytes, bool clear) {
  bufferMemoryFree(m_pBuffer);
  // Cleared before the early return, so a zero size or a failed allocation leaves the object
  // disabled, not pointing at freed memory.
  m_pBuffer = nullptr;
  if (bytes == 0) return false;
  m_pBuffer =
      static_cast<PByte>(clear ? bufferMemoryAlloc(bytes) : bufferMemoryAllocUncleared(bytes));
  return m_pBuffer != nullptr;
}

bool CDibCore::allocTable(Integer rows) {
  std::free(m_pTable);
  m_pTable = nullptr;
  if (rows <= 0) return false;
  // The entries start out indeterminate and must be filled before they are read.
  m_pTable = static_cast<paInt>(std::malloc(sizeof(Integer) * static_cast<std::size_t>(rows)));
  return m_pTable != nullptr;
}

// Answers -1 for negative or too large sizes and 0 for empty ones. The limit counts the row table,
// the result does not: 100 x 10 at 4 bytes is checked as 4040 but returned as 4000.
std::int64_t CDibCore::checkedImageBytes(Integer w, Integer h, Integer pixelBytes) {
  if (w < 0 || h < 0 || pixelBytes < 0) return -1;
  if (w == 0 || h == 0 || pixelBytes == 0) return 0;
  // Each row costs its pixels and its entry in the row table. Divided before multiplying:
  // INT_MAX x INT_MAX x 4 does not fit in 64 bits.
  const std::int64_t rowCost = std::int64_t(w) * pixelBytes + std::int64_t(sizeof(Integer));
  if (std::int64_t(h) > kMaxImageBytes / rowCost) return -1;
  return std::int64_t(w) * std::int64_t(h) * std::int64_t(pixelBytes);
}

}  // namespace vg
