// The block runs the document file stores a block image with (layer images as "ZBIM", masks as
// "ZBMK"): the blocks in row-major order cut into runs of one committed state. Up to 16
// committed blocks go into one zlib stream at level 1 (kind 3), padded to end at a multiple of
// 4 of the stream position; any number of uniform blocks go as their 32-bit values (kind 2).
//
// Each run has a 40-byte head: tag, length (32 + payload), block width and height, kind, block
// count, packed size (0 for kind 2), unpacked size, 8 zero bytes.
#pragma once

#include <string_view>

#include "core/blocks.h"
#include "core/types.h"
#include "codec/stream.h"

namespace vg {

inline constexpr Integer kBlockRunHeadSize = 40;
inline constexpr Integer kBlockRunMaxPacked = 16;

// Writes every block of the image; edge is the block edge the heads name. 0; 1 a run could not
// be packed; 8 a short write.
Byte writeBlockRuns(TStream& stream, const CBlockImage& image, std::string_view tag, Integer edge);

}  // namespace vg
