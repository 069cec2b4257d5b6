// The program's own image resources (glyphs and icons of the controls): raw file bytes
// registered by name at start-up, loaded by kind into a 32-bit image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

// The largest resource picture decoded: each side, and the pixel count (64 MiB decoded), well
// above the glyph strips and icons the program ships.
inline constexpr Integer kMaxResourceSide = 8192;
inline constexpr std::int64_t kMaxResourcePixels = std::int64_t(4096) * 4096;

// The kind of a resource passed to loadFromResource.
enum class TImageType { itBitmap, itJPEG, itPNG, itUnknown };

struct ResourceBytes {
  const Byte* data = nullptr;
  std::size_t size = 0;
};

// Makes a block of bytes known under name (replacing an earlier one of that name). The bytes
// are not copied: they must outlive every load (static data in practice).
void registerResource(std::string name, const void* data, std::size_t size);
void unregisterResource(std::string_view name);
std::optional<ResourceBytes> findResource(std::string_view name);

// Loads the named resource, decoded as AImageType, into img (resized to the picture, rows top
// first). The four bytes of each pixel are taken as the decoder delivers them: a PNG with
// partial transparency (an alpha channel, or palette transparency other than fully on or off)
// keeps its straight alpha; every other picture gets alpha 0, as a bitmap without an alpha
// channel does. False, img unchanged, when the name is unknown or the kind is itUnknown; a
// resource that cannot be decoded (also one past the size caps, checked from the header, or a
// JPEG whose data ends early) raises std::runtime_error.
bool loadFromResource(TMTC& img, std::string_view AResourceName, TImageType AImageType);

}  // namespace vg
