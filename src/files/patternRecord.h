// The stored form of one pattern object: a plain 8-bit pattern or a screen tone, as a "ZPAT"
// chunk (the 72-byte pattern header and the UTF-16 name padded to a multiple of 4) followed by
// an image chunk ("ZTNL") of its level-0 image. The document file stores each layer's tone
// with it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/patObj.h"
#include "core/types.h"
#include "codec/stream.h"

namespace vg {

inline constexpr Integer kPatternChunkHead = 80;  // tag, length, header
// The largest side of a pattern image a reader accepts by default.
inline constexpr Integer kPatternMaxSide = 4096;

// One record for a plain pattern or a tone: 0; 8 short write; 20 another kind; 3 an
// exception. On failure the stream is cut back to where the record began.
Byte writePatternRecord(TStream& stream, const CPat8& pattern);

// The rest of a record whose tag and length L the caller has read: the header, the name and the
// image chunk. 11 L too short for the header or name, 9 short read, 15 not a pattern record or
// an unknown kind, 12 a newer version, 1 no memory, the image chunk's own codes, 3 an exception.
// On failure the stream goes back to where it was and pattern stays nil. A record read whole
// whose pattern could not be used (zoom not positive, an empty plain image, tone attributes
// that lay out no cell) answers 0 with pattern nil: the pattern is dropped.
// Images with a side above maxSide are refused with 13 before they are read.
Byte readPatternRecord(TStream& stream, Cardinal length, std::unique_ptr<CPat8>& pattern,
                       Integer maxSide = kPatternMaxSide);

}  // namespace vg
