// CDibCore: the base of every raster (size, one pixel buffer, a row-offset table), the
// addressing record TCDataStruct with its seeks, and the copy clipper clipBltBox.
//
// Rows are reached only through the row table and the signed row step getSkipLineSize, so
// bottom-up rasters (8-bit channel, display image) and top-down rasters (32-bit image) share
// all code.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace vg {

using paInt = Integer*;

// The addressing data of a raster; CDibCore's first four fields are exactly this record.
struct TCDataStruct {
  Integer m_dwWidth = 0;
  Integer m_dwHeight = 0;
  PByte m_pBuffer = nullptr;  // pixel buffer
  paInt m_pTable = nullptr;   // m_dwHeight entries: byte offset of row y from m_pBuffer
};
using pTCDataStruct = TCDataStruct*;

// Address of 8-bit pixel (x, y); no clipping.
inline PByte seekTCData8(const TCDataStruct& d, Integer x, Integer y) {
  return d.m_pBuffer + d.m_pTable[y] + x;
}
// Address of 32-bit pixel (x, y); no clipping.
inline psBGRA seekTCData32(const TCDataStruct& d, Integer x, Integer y) {
  return reinterpret_cast<psBGRA>(d.m_pBuffer + d.m_pTable[y] + std::ptrdiff_t(x) * 4);
}

// Clips a copy of the source area `box` (in a raster of size src) placed at `dpos` (in a raster
// of size dst). Both records are changed in place; answers false at the first test that fails
// (changes made before stay) and otherwise whether a non-empty box is left.
bool clipBltBox(const sSize& dst, const sSize& src, TPoint& dpos, sBox& box);
inline bool clipBltBox(const sSize* dst, const sSize* src, psPos dpos, psBox box) {
  return clipBltBox(*dst, *src, *dpos, *box);
}

// The 40-byte header of a device-independent bitmap (little-endian on disk).
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  Cardinal biSize = 0;
  Integer biWidth = 0;
  Integer biHeight = 0;
  Word biPlanes = 0;
  Word biBitCount = 0;
  Cardinal biCompression = 0;
  Cardinal biSizeImage = 0;
  Integer biXPelsPerMeter = 0;
  Integer biYPelsPerMeter = 0;
  Cardinal biClrUsed = 0;
  Cardinal biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Pixels per metre for a resolution in dpi: Trunc(Single(dpi * 100) / 2.54) in single precision.
Integer dpiToPelsPerMeter(Integer dpi);
// An 8-bit header with `colours` palette entries; answers the row stride (w + 3) and not 3.
Integer fillInfoHeader8(BITMAPINFOHEADER& info, Integer w, Integer h, Integer colours, Integer dpi);
// A 32-bit header; answers the row stride w * 4.
Integer fillInfoHeader32(BITMAPINFOHEADER& info, Integer dpi, Integer w, Integer h);

// Largest pixel buffer a raster may hold: row offsets are 32-bit Integers.
constexpr std::int64_t kMaxImageBytes = 0x7FFFFFFF;

class CDibCore : public TCDataStruct {
 public:
  CDibCore();
  virtual ~CDibCore();
  CDibCore(const CDibCore&) = delete;
  CDibCore& operator=(const CDibCore&) = delete;

  // Virtual operations, in slot order.
  virtual void initMembers();
  virtual void freeMembers();
  virtual void freeImage();
  virtual bool isEnable() const;
  virtual bool Resize(Integer x, Integer y) = 0;
  virtual Cardinal getImageDataBytes() const = 0;
  virtual Cardinal getPixelBytes() const = 0;
  // Byte distance from a pixel to the one a row below (negative when stored bottom-up).
  virtual Integer getSkipLineSize() const = 0;
  // Address of pixel (x, y), unchecked.
  virtual void* seek(Integer x, Integer y) const = 0;

  bool Resize(const sSize* sz) { return Resize(sz->x, sz->y); }

  // Read-only views.
  Integer Width() const { return m_dwWidth; }
  Integer Height() const { return m_dwHeight; }
  PByte Buffer() const { return m_pBuffer; }
  paInt YTable() const { return m_pTable; }
  sSize size() const { return {m_dwWidth, m_dwHeight}; }
  // Width and height as one sSize record (a snapshot refreshed on each call). The record is
  // written only when it differs, so that threads compositing bands of one image side by side
  // only read it once the image's size has been asked for before them.
  const sSize* PSZ() const {
    if (FSZ.x != m_dwWidth || FSZ.y != m_dwHeight) FSZ = {m_dwWidth, m_dwHeight};
    return &FSZ;
  }
  // The first four fields as one TCDataStruct.
  const TCDataStruct* TCDS() const { return this; }
  TCDataStruct* TCDS() { return this; }

  bool isTopDown() const { return getSkipLineSize() > 0; }
  // seek with x clamped to 0..width-1 and y to 0..height-1.
  void* seekInside(Integer x, Integer y) const;
  // Intersect r with (0, 0, width, height); answers whether something is left.
  bool clipping(psRect r) const;
  // Clip box to (0, 0, width, height); answers whether something is left.
  bool clipping(psBox box) const;
  // box := (0, 0, width, height); answers isEnable.
  bool getBox(psBox box) const;

  Integer setupInfoHeader8(BITMAPINFOHEADER& info, Integer col, Integer dpi) const;
  Integer setupInfoHeader24(BITMAPINFOHEADER& info, Integer dpi) const;
  Integer setupInfoHeader32(BITMAPINFOHEADER& info, Integer dpi) const;

 protected:
  // Allocation helpers for subclasses' Resize. Both blocks are released by freeMembers.
  // Zero-filled pixel buffer of `bytes` bytes (with clear false, of undefined contents); false
  // (nothing allocated) when it cannot be had.
  bool allocBuffer(std::size_t bytes, bool clear = true);
  // Row table of `rows` entries (contents uninitialised); false when it cannot be had.
  bool allocTable(Integer rows);
  // Byte size of a w x h raster of `pixelBytes` bytes per pixel, computed in 64 bits; -1 when
  // w or h is negative or the size with its row table (4 bytes a row) exceeds kMaxImageBytes.
  static std::int64_t checkedImageBytes(Integer w, Integer h, Integer pixelBytes);

 private:
  mutable sSize FSZ;
};

// img is assigned and enabled.
inline bool isImageEnable(const CDibCore* img) { return img != nullptr && img->isEnable(); }

}  // namespace vg
