// The 72-byte header of a stored pattern: the tone-set file, the document file and the event
// stream all store a plain pattern or a screen tone with it. The header operations fill it from
// a pattern object and read the tone attributes back.
#pragma once

#include "core/patObj.h"
#include "core/tone.h"
#include "core/types.h"

namespace vg {

#pragma pack(push, 1)
struct SPatternHeader {
  Word recKind;          //  0  always 8
  Word patKind;          //  2  0 plain, 1 tone
  Word nameLen;          //  4  name length in bytes, set by the writer
  Word version;          //  6  2
  Cardinal flags;        //  8  bit 0 generated name, bit 1 inverted, bit 8 plain pattern
  Integer zoom;          // 12
  Integer ofsX, ofsY;    // 16
  Integer sizeX, sizeY;  // 24
  Byte resv0[8];         // 32
  Integer pattern;       // 40  tone attributes; 0 for a plain pattern
  Single dpi;            // 44
  Single line;           // 48
  Single percent;        // 52
  Single degree;         // 56
  Integer band;          // 60
  Byte resv1[8];         // 64
};
#pragma pack(pop)
static_assert(sizeof(SPatternHeader) == 72);

constexpr Word kPatternRecordKind = 8;
constexpr Word kPatternRecordVersion = 2;
constexpr Cardinal kPatFlagGenName = 1;
constexpr Cardinal kPatFlagNega = 2;
constexpr Cardinal kPatFlagPlain = 256;

// Zeroes the header and fills it for a plain pattern (name length left 0).
void initPatternHeader(SPatternHeader& hdr, const CPat8& pat);
// The same for a screen tone, then its attributes.
void initToneHeader(SPatternHeader& hdr, const CPat8Tone& tone);
// Sets or clears the generated-name flag and copies the six numeric attributes.
void setToneAttrToHeader(const SToneAttr& attr, SPatternHeader& hdr);
// The reverse: the generated-name flag and the six numbers; the name is not touched.
void getToneAttrFromHeader(const SPatternHeader& hdr, SToneAttr& attr);

}  // namespace vg
