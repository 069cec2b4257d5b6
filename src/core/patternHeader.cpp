/*
 * Fills the stored header from a plain pattern or a screen tone, and moves tone attributes between
 * header and object.
 */
#include "core/patternHeader.h"

namespace vg {
namespace {

void initCommon(SPatternHeader& hdr, const CPat8& pat, Word kind) {
  // Starting from a fresh header zeroes nameLen, the reserved bytes and, for a plain pattern, the
  // tone fields, since nothing below sets them.
  hdr = SPatternHeader{};
  hdr.recKind = kPatternRecordKind;
  hdr.patKind = kind;
  hdr.version = kPatternRecordVersion;
  hdr.zoom = pat.zoom;
  hdr.ofsX = pat.ofs.x;
  hdr.ofsY = pat.ofs.y;
  hdr.sizeX = pat.size.x;
  hdr.sizeY = pat.size.y;
}

}  // namespace

void initPatternHeader(SPatternHeader& hdr, const CPat8& pat) {
  initCommon(hdr, pat, potStd);
  hdr.flags = kPatFlagPlain | (pat.Fnega ? kPatFlagNega : 0);
}

void initToneHeader(SPatternHeader& hdr, const CPat8Tone& tone) {
  initCommon(hdr, tone, potTone);
  // Assigned before setToneAttrToHeader, which changes only the generated-name bit of flags: an
  // inverted tone with a generated name goes 2, then 2 | 1 = 3.
  hdr.flags = tone.Fnega ? kPatFlagNega : 0;
  setToneAttrToHeader(tone.toneAttr, hdr);
}

void setToneAttrToHeader(const SToneAttr& attr, SPatternHeader& hdr) {
  hdr.flags = attr.genName ? (hdr.flags | kPatFlagGenName) : (hdr.flags & ~kPatFlagGenName);
  hdr.pattern = attr.pattern;
  hdr.dpi = attr.dpi;
  hdr.line = attr.line;
  hdr.percent = attr.percent;
  hdr.degree = attr.degree;
  hdr.band = attr.band;
}

void getToneAttrFromHeader(const SPatternHeader& hdr, SToneAttr& attr) {
  attr.genName = (hdr.flags & kPatFlagGenName) != 0;
  attr.pattern = hdr.pattern;
  attr.dpi = hdr.dpi;
  attr.line = hdr.line;
  attr.percent = hdr.percent;
  attr.degree = hdr.degree;
  attr.band = hdr.band;
}

}  // namespace vg
