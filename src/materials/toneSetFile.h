// The tone-set file (.zts): a 32-byte header ("PTST", 24, set kind 0, version 1, the pattern
// count and the current index in their low 16 bits), then one pattern record per pattern: a
// "ZPAT" chunk (the 72-byte pattern header and the UTF-16 name) and the image chunk of the
// pattern's level-0 image. Status codes as the other set files (materials/presetFiles.h).
//
// Reading into a set: a plain pattern is added with its image, zoom and offset, a tone with its
// attributes and the stored image as its tile (the set's generator not rebuilt). A pattern whose
// zoom is not positive, whose working copy could not be made (over 32767 a side or 16 M pixels) or
// whose cell (dpi / line) is not a finite positive number is skipped, as is a damaged record; the
// shortfall is shown once as a warning.
#pragma once

#include <string>
#include <string_view>

#include "codec/stream.h"
#include "core/types.h"

namespace vg {

class CToneMngr;

inline constexpr std::u16string_view kToneSetWord = u"トーン集";

// The whole set at the stream's position: 37 for an empty set, the first record's failure.
Byte writeToneSet(TStream& stream, const CToneMngr& set);
// A tone-set file's bytes into the set (replacing it, when anything was read, unless append).
Byte readToneSet(TStream& stream, CToneMngr& set, bool append, const std::string& path);
// The files. A failed write keeps the old file; on success LastPath and Modified are set.
Byte writeToneSetFile(const std::string& path, CToneMngr& set);
Byte readToneSetFile(const std::string& path, CToneMngr& set, bool append);

}  // namespace vg
