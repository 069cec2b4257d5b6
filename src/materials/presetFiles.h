// The nib-set file (.psh) and the brush-set file (.pmt): little-endian chunks of a 4-character
// tag and a 32-bit length counting the bytes after the 8-byte head. A 32-byte set header
// ("PSST" or "PMST", version 2, the count and the current index), then one record per item:
// a nib is a "PSHP" chunk (120-byte header, UTF-16 name padded to a multiple of 4) followed, for
// an image nib, by the picture's image chunk; a brush preset is a "PMTD" chunk (72-byte header
// and name) followed by its icon's image chunk and its nib record when it has them.
//
// Status codes (0 success): 1 no memory, 3 an exception, 4 no such file, 5 the file cannot be
// created, 6 it cannot be opened, 8 a short write, 9 a short read, 10 a chunk runs past the end,
// 11 a record shorter than its header or name, 12 a newer version, 14 an image chunk of another
// storage mode, 15 an item or image that cannot be read (also an empty picture, a nib picture
// above 10000 or an icon above 1024 a side), 16 a wrong tag, 17 a wrong set-header length,
// 20 an item that cannot be written, 37 nothing to write or nothing read, 48 the set refused an
// item.
//
// Writers build the whole file first and replace the old one only when every byte is there: a
// failed save keeps the old file. A replacing load that reads no item leaves the set as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "brush/penMethod.h"
#include "brush/penShape.h"
#include "codec/stream.h"
#include "core/types.h"
#include "materials/presetChunks.h"

namespace vg {

class CPenShapeMngr;
class CPenMethodMngr;

inline constexpr Integer kPresetIconMaxSide = 1024;

// The words and texts the sets' messages are made of.
inline constexpr std::u16string_view kNibSetWord = u"ペン先設定";
inline constexpr std::u16string_view kBrushSetWord = u"ブラシ集";

// One nib record (and the picture's image chunk) at the stream's position; on failure the
// stream is cut back there.
Byte writePenShapeRecord(TStream& stream, const CPenShapeObj& nib);
// The rest of a "PSHP" chunk of length L whose head the caller has read, and the picture's
// image chunk; consumed gets the image chunk's bytes (also those of one refused). On failure the
// stream goes back to the body's start and nib stays nil.
Byte readPenShapeRecord(TStream& stream, Cardinal length, std::int64_t& consumed,
                        std::unique_ptr<CPenShapeObj>& nib);
// One preset with its icon chunk and nib record; on failure the stream is cut back.
Byte writePenMethodRecord(TStream& stream, const CPenMethodObj& preset);
// The rest of a "PMTD" chunk and the icon and nib that follow it; consumed gets their bytes.
Byte readPenMethodRecord(TStream& stream, Cardinal length, std::int64_t& consumed,
                         std::unique_ptr<CPenMethodObj>& preset);

// The whole set as a file's bytes at the stream's position.
Byte writePenShapeSet(TStream& stream, const CPenShapeMngr& set);
Byte writePenMethodSet(TStream& stream, const CPenMethodMngr& set);
// A set file's bytes into the set. Without append a read replaces the set (when anything was
// read), makes the header's current index current and stores path as LastPath; Modified becomes
// append. Items the header counts but the file does not yield are reported as a warning.
Byte readPenShapeSet(TStream& stream, CPenShapeMngr& set, bool append, const std::string& path);
Byte readPenMethodSet(TStream& stream, CPenMethodMngr& set, bool append, const std::string& path);

// The files: on success the writers store LastPath and clear Modified.
Byte savePenShapeFile(const std::string& path, CPenShapeMngr& set);
Byte loadPenShapeFile(const std::string& path, CPenShapeMngr& set, bool append);
Byte savePenMethodFile(const std::string& path, CPenMethodMngr& set);
Byte loadPenMethodFile(const std::string& path, CPenMethodMngr& set, bool append);

}  // namespace vg
