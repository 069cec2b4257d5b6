// PNG and JPEG pictures decoded from memory through libpng and libjpeg, for every reader of them
// (the program's own image resources, picture files, pictures inside documents). The library
// calls, their error handling and the chunks left unread live here once; each caller gates the
// size and lays the decoded rows out as its own format needs, through IPictureRows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/jpegError.h"
#include "core/types.h"

namespace vg {

enum ePictureStatus : Byte {
  psOk,
  psDamaged,   // the library refused the data (for JPEG also a warning the policy refuses)
  psRefused,   // the caller's size or begin said no; the caller knows why
  psLayout,    // decoded pixels of a kind the decoder does not hand on (JPEG: not three bytes)
  psNoMemory,  // the library's own allocation failed
};

// Where the decoded rows go. Its members are called from inside the library's frames and must
// not throw.
class IPictureRows {
 public:
  // The picture's size from its header, before anything of that size is made.
  virtual bool size(std::uint32_t width, std::uint32_t height) = 0;
  // The decoded layout: height rows of rowBytes each. Answers false to stop.
  virtual bool begin(std::uint32_t width, std::uint32_t height, std::size_t rowBytes) = 0;
  // Room for decoded row y (top row 0) of rowBytes, kept until the decode ends; interlaced
  // pictures come back to a row in later passes.
  virtual Byte* row(std::uint32_t y) = 0;

 protected:
  ~IPictureRows() = default;
};

// What a PNG says beside its rows, filled before begin is asked.
struct SPngFacts {
  int colorType = 0;      // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  unsigned channels = 0;  // bytes of a decoded pixel: 16-bit samples come as 8, low-depth
                          // grey and palette indices as a byte a pixel
  int paletteCount = 0;
  Byte palette[256 * 3] = {};  // RGB
  int transCount = 0;          // palette transparency entries
  Byte trans[256] = {};
  bool phys = false;  // a pHYs chunk in pixels per metre
  std::uint32_t ppmX = 0, ppmY = 0;
};

ePictureStatus decodePng(const Byte* data, std::size_t size, SPngFacts& facts, IPictureRows& rows,
                         std::string* message = nullptr);

// A JPEG decoded to three bytes a pixel in space (JCS_RGB, JCS_EXT_BGR, ...); warnings as the
// policy says.
ePictureStatus decodeJpeg(const Byte* data, std::size_t size, J_COLOR_SPACE space,
                          eJpegWarnings warnings, IPictureRows& rows,
                          std::string* message = nullptr);

}  // namespace vg
