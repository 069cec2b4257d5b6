// The 234-byte character record of a text layer, as the document file (the body of a "ZLCC"
// chunk) and the event stream (the header of the character packets) both store it, followed by
// the character's outline (16 bytes a segment). The older 232-byte form of record version 0 is
// read as well.
//
// Layout: the character (u16); the font's face name as an 8-bit short string in the legacy code
// page (a length byte and at most 124 characters in 125 bytes); charset (u16); size (s16); the
// 60-byte TEXTMETRICW and the 20-byte GLYPHMETRICS; kerning and leading (s32); style bits (u32:
// 1 italic, 2 bold, 4 underline, 8 strike-out, 16 border, 32 outline, 128 antialias); the colour;
// the outline's byte count (u16); five zero bytes.
#pragma once

#include <cstddef>
#include <string>

#include "core/types.h"
#include "layers/fontList.h"

namespace vg {

inline constexpr std::size_t kCharRecordBytes = 234;
inline constexpr std::size_t kCharRecordBytesV0 = 232;
inline constexpr std::size_t kOutlineSegmentBytes = 16;

// The outline bytes of the entry; -1 when they do not fit the record's 16-bit count.
std::int64_t charOutlineBytes(const TEditTextData& entry);
// Fills the 234 bytes; false when the outline does not fit the 16-bit count.
bool packCharRecord(const TEditTextData& entry, Byte* out, const std::string& codePage);
// A new entry from a record of version 0 or 1 (its font, metrics, style and colour); the outline
// byte count goes to outlineBytes and the outline itself is not read.
void unpackCharRecord(const Byte* rec, Integer version, TEditTextData& entry,
                      std::size_t& outlineBytes, const std::string& codePage);
// The segments of an outline from its bytes (whole segments only).
void unpackOutline(const Byte* p, std::size_t n, TApproximateOutLine& outline);
void packOutline(const TApproximateOutLine& outline, Byte* out);

}  // namespace vg
