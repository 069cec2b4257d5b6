// The reader of a user cursor file (.cur): the first image of the file's directory as 32-bit
// pixels with its hotspot. The file is outside input: the directory, the entry's size and
// offset, the bitmap header, the colour table, both masks and the hotspot are checked against
// the file's length and the image, and anything else is refused. Animated cursors (.ani) and
// images stored compressed (PNG) are refused as well.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/types.h"

namespace vg::platform {

struct SCursorImage {
  Integer width = 0, height = 0;
  Integer hotX = 0, hotY = 0;
  // 0xAARRGGBB, rows top-down.
  std::vector<std::uint32_t> pixels;
};

enum class ECursorRead : Byte {
  ok,
  notCursor,     // no cursor directory (an icon, an animated cursor, anything else)
  badDirectory,  // no entry, or the entries pass the end of the file
  badEntry,      // the image's offset or size pass the end of the file
  badImage,      // the bitmap header, colour table or masks do not fit the entry or each other
  unsupported,   // a compressed or PNG image, or a bit count other than 1, 4, 8, 24 or 32
  badHotspot,    // the hotspot lies outside the image
};

// Reads the bytes of a cursor file; out is filled only for ok.
ECursorRead readCursorFile(std::span<const std::uint8_t> data, SCursorImage& out);

}  // namespace vg::platform
