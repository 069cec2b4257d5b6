// The gradient-set file (.zgs), little-endian: a 32-byte "GRST" header (length 24, version 2,
// the record count, flags bit 0 = the current gradient was the special one, the current index
// among the stored records, the special gradient's index or 0xFFFF), then one "ZGRD" chunk per
// gradient: a 36-byte header (flags bit 0 = own settings, version 2, type, map, repeat, the low
// 16 bits of the repetition count, the slot count and size, the name's byte length), the name
// (UTF-16; 8-bit text before version 2) padded to a multiple of 4, then the 24-byte colour stops.
//
// Codes (0 success): 3 an exception, 4 no such file, 5 the file cannot be created, 6 it cannot
// be opened, 8 a short write, 9 a short read, 10 a chunk runs past the end, 12 a newer version,
// 16 a wrong tag, 17 a wrong header length, 20 a gradient that is not packed or a record with
// fewer than 2 stops, 37 nothing to write or nothing read, 48 a stop refused.
#pragma once

#include <string>

#include "codec/stream.h"
#include "core/types.h"

namespace vg {

class CGradObj;
class CGradMngr;

// One record at the stream's position: 20 for a group that is not packed, 8 short.
Byte writeGradRecord(TStream& stream, const CGradObj& grad);
// The rest of a "ZGRD" chunk of length L whose head was read; on failure the stream is back at
// the body's start.
Byte readGradRecord(TStream& stream, Cardinal length, CGradObj& grad);

// The set (without the special gradient) as a file's bytes.
Byte writeGradSet(TStream& stream, const CGradMngr& set);
// A set file's bytes into the set (see CGradMngr::load); path becomes LastPath of a replaced set.
Byte readGradSet(TStream& stream, CGradMngr& set, bool append, const std::string& path);

// The file is replaced only when every byte was written; on success the set's LastPath is path
// and it is not modified.
Byte saveGradSetFile(const std::string& path, CGradMngr& set);
Byte loadGradSetFile(const std::string& path, CGradMngr& set, bool append);

}  // namespace vg
