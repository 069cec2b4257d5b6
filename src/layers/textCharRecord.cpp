/*
 * Turns a text character with its font, metrics and style into a fixed-size byte record and back,
 * and copies outline segments to and from bytes. packCharRecord stores just the outline's byte
 * count; the segments go separately through packOutline and unpackOutline, the latter sized by the
 * count that unpackCharRecord returns. Integers are written low byte first by the put and get
 * helpers, while metrics, colour and segments are plain memory copies. Face names pass through
 * convertText between UTF-8 and the record's code page.
 */
#include "layers/textCharRecord.h"

#include <iconv.h>

#include <cstring>

namespace vg {
namespace {

void put16(Byte* p, unsigned v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
void put32(Byte* p, Cardinal v) {
  for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}
Word get16(const Byte* p) { return Word(p[0] | p[1] << 8); }
Cardinal get32(const Byte* p) {
  return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24;
}

// Converts text between encodings; characters the target cannot hold become '?', bytes the
// source does not know are dropped.
std::string convertText(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::string ascii;
    // Without a converter, ASCII is kept and each other byte becomes its own '?', so a two-byte
    // UTF-8 character yields two.
    for (unsigned char c : in) ascii.push_back(c < 0x80 ? char(c) : '?');
    return ascii;
  }
  std::string out;
  char* ip = const_cast<char*>(in.data());
  std::size_t il = in.size();
  char buf[256];
  // A full buffer (E2BIG) is no failure: iconv has advanced ip and il, so the next pass goes on
  // from there after the output is appended.
  while (il > 0) {
    char* op = buf;
    std::size_t ol = sizeof buf;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, sizeof buf - ol);
    if (r == std::size_t(-1) && errno != E2BIG) {
      // An unconvertible or broken character: skip one input byte.
      if (errno == EILSEQ) out.push_back('?');
      ++ip;
      --il;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (errno == EINVAL) break;
    }
  }
  iconv_close(cd);
  return out;
}

enum : Cardinal {
  kStyleItalic = 1,
  kStyleBold = 2,
  kStyleUnderline = 4,
  kStyleStrikeOut = 8,
  kStyleBorder = 16,
  kStyleOutline = 32,
  kStyleAntialias = 128,
};

}  // namespace

std::int64_t charOutlineBytes(const TEditTextData& entry) {
  const std::int64_t n = std::int64_t(entry.outline.size()) * kOutlineSegmentBytes;
  // 4095 segments take 65520 bytes and fit; 4096 take 65536 and give -1.
  return n > 0xFFFF ? -1 : n;
}

// The caller must provide 16 bytes in out for each segment.
void packOutline(const TApproximateOutLine& outline, Byte* out) {
  for (const SApproximateCurve& c : outline) {
    std::memcpy(out, &c, kOutlineSegmentBytes);
    out += kOutlineSegmentBytes;
  }
}

void unpackOutline(const Byte* p, std::size_t n, TApproximateOutLine& outline) {
  // The division drops a partial segment: 40 bytes give two segments and the last 8 are not read.
  outline.resize(n / kOutlineSegmentBytes);
  for (SApproximateCurve& c : outline) {
    std::memcpy(&c, p, kOutlineSegmentBytes);
    p += kOutlineSegmentBytes;
  }
}

bool packCharRecord(const TEditTextData& entry, Byte* out, const std::string& codePage) {
  const std::int64_t outline = charOutlineBytes(entry);
  // Returns before the first write, so out is untouched on failure.
  if (outline < 0) return false;
  // Clearing first leaves zeros after a short name, in the font and metrics fields when there is
  // no font data, and in the five closing bytes.
  std::memset(out, 0, kCharRecordBytes);
  put16(out, entry.FCharacter);
  const TFontData* fd = entry.FFontData.get();
  const TFont* font = fd ? fd->FFont.get() : nullptr;
  Cardinal style = 0;
  if (font) {
    std::string name = convertText(font->name, codePage.c_str(), "UTF-8");
    // The name starts at byte 3, so 124 bytes end at 126, just before the charset at 127.
    if (name.size() > 124) name.resize(124);
    out[2] = Byte(name.size());
    std::memcpy(out + 3, name.data(), name.size());
    put16(out + 127, Word(font->charset));
    put16(out + 129, Word(font->size));
    if (font->style & fsItalic) style |= kStyleItalic;
    if (font->style & fsBold) style |= kStyleBold;
    if (font->style & fsUnderline) style |= kStyleUnderline;
    if (font->style & fsStrikeOut) style |= kStyleStrikeOut;
  }
  if (fd) {
    std::memcpy(out + 131, &fd->FTextInfo, sizeof(TEXTMETRICW));
    std::memcpy(out + 191, &fd->FGlyphInfo, sizeof(GLYPHMETRICS));
  }
  const SStyleData& s = entry.FStyleData;
  put32(out + 211, Cardinal(s.kerning));
  put32(out + 215, Cardinal(s.leading));
  if (s.border) style |= kStyleBorder;
  if (s.outline) style |= kStyleOutline;
  if (s.antialias) style |= kStyleAntialias;
  // Written once both sources have added their bits: the font's own flags and the entry's border,
  // outline and antialias.
  put32(out + 219, style);
  std::memcpy(out + 223, &s.color, 4);
  put16(out + 227, Word(outline));
  return true;
}

void unpackCharRecord(const Byte* rec, Integer version, TEditTextData& entry,
                      std::size_t& outlineBytes, const std::string& codePage) {
  TFont font;
  // Clamped so that a length byte of 200, say, cannot carry the read into the charset and the
  // fields after it.
  const std::size_t nameLen = std::min<std::size_t>(rec[2], 124);
  font.name = convertText(std::string(reinterpret_cast<const char*>(rec + 3), nameLen), "UTF-8",
                          codePage.c_str());
  font.charset = get16(rec + 127);
  // Goes through a signed 16-bit type to restore negative sizes: -12 is stored as 0xFFF4 and would
  // otherwise read as 65524.
  font.size = static_cast<std::int16_t>(get16(rec + 129));
  entry.FFontData = std::make_unique<TFontData>(font);
  // Copied after construction, so the recorded metrics replace whatever the new font data holds.
  std::memcpy(&entry.FFontData->FTextInfo, rec + 131, sizeof(TEXTMETRICW));
  std::memcpy(&entry.FFontData->FGlyphInfo, rec + 191, sizeof(GLYPHMETRICS));
  entry.FCharacter = char16_t(get16(rec));
  Cardinal style;
  SStyleData& s = entry.FStyleData;
  // Version 0 has 16-bit kerning and leading, widened here with their sign, and its later fields
  // lie two bytes earlier: the outline count is at 225, not 227. Any other version takes the newer
  // layout.
  if (version == 0) {
    s.kerning = static_cast<std::int16_t>(get16(rec + 211));
    s.leading = static_cast<std::int16_t>(get16(rec + 213));
    style = get32(rec + 217);
    std::memcpy(&s.color, rec + 221, 4);
    outlineBytes = get16(rec + 225);
  } else {
    s.kerning = Integer(get32(rec + 211));
    s.leading = Integer(get32(rec + 215));
    style = get32(rec + 219);
    std::memcpy(&s.color, rec + 223, 4);
    outlineBytes = get16(rec + 227);
  }
  Byte fs = 0;
  if (style & kStyleItalic) fs |= fsItalic;
  if (style & kStyleBold) fs |= fsBold;
  if (style & kStyleUnderline) fs |= fsUnderline;
  if (style & kStyleStrikeOut) fs |= fsStrikeOut;
  // Set last because the style bits lie at an offset that depends on the version, known only after
  // the branch above.
  entry.FFontData->FFont->style = fs;
  s.border = style & kStyleBorder;
  s.outline = style & kStyleOutline;
  s.antialias = style & kStyleAntialias;
}

}  // namespace vg
