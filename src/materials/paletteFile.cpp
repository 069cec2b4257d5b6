/*
 * Turns palette files of three formats into 32-bit colour values with the alpha byte on top, and
 * writes such colours back. On reading, the extension selects the kind, the whole file is loaded
 * into memory, and readPaletteData hands the bytes to one reader. Each reader reports both the
 * count it stored and the count the file declared, and the difference decides which warning
 * appears. The colour vector may be longer than the returned count, so callers must go by the
 * count. On writing, writePaletteFile runs the matching writer inside replaceWithStream, so a
 * short write makes the whole save fail.
 */
#include "materials/paletteFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "codec/chunkUtil.h"
#include "core/MyStream.h"
#include "core/colorConv.h"
#include "core/exUtils.h"
#include "files/paperMessages.h"
#include "materials/presetChunks.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Tag, length, four layout bytes and the count take 16 bytes; the last 4 are written as zero and
// not looked at on reading.
constexpr std::size_t kNativeHeader = 20;
constexpr Integer kTextGrowth = 64;

inline Cardinal readBE16(const Byte* p) { return Cardinal(p[0]) << 8 | p[1]; }
inline void putBE16(Byte* p, Cardinal v) {
  p[0] = Byte(v >> 8);
  p[1] = Byte(v);
}
inline Cardinal bgra(Byte r, Byte g, Byte b, Byte a) {
  return Cardinal(b) | Cardinal(g) << 8 | Cardinal(r) << 16 | Cardinal(a) << 24;
}
inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The keyword at p, compared without regard to case; false at the first difference (the 0 byte
// differs from every keyword character).
bool matchKeyword(const char* p, std::string_view word) {
  // The word must be given in upper case, because only the text's side is folded.
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upperAscii(p[i]) != word[i]) return false;
  return true;
}

// fmt with its two "%d" replaced by a and b.
std::u16string formatTwoNumbers(std::u16string_view fmt, Integer a, Integer b) {
  // The k < 2 test keeps a third "%d" as literal text instead of reading past nums. With 10 and 3,
  // "(%d/%d)" becomes "(10/3)".
  std::u16string out;
  const Integer nums[2] = {a, b};
  int k = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == u'%' && i + 1 < fmt.size() && fmt[i + 1] == u'd' && k < 2) {
      for (char c : std::to_string(nums[k++])) out.push_back(char16_t(c));
      ++i;
      continue;
    }
    out.push_back(fmt[i]);
  }
  return out;
}

}  // namespace

TPaletteFileKind getPaletteFileKind(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory name, so "sets.txt/plain" has no extension
  // and gives pfNone.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return pfNone;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = upperAscii(c);
  if (ext == ".ZPL") return pfNative;
  if (ext == ".PCS") return pfTextCR;
  if (ext == ".TXT") return pfTextCRLF;
  if (ext == ".ACO") return pfAco;
  return pfNone;
}

// Both ranges fit in one byte per side, which is how the native header stores them.
void clampPaletteLayout(sSize& itemSize, sSize& repeatSize) {
  itemSize.x = std::clamp(itemSize.x, 8, 64);
  itemSize.y = std::clamp(itemSize.y, 8, 64);
  repeatSize.x = std::clamp(repeatSize.x, 1, 64);
  repeatSize.y = std::clamp(repeatSize.y, 1, 64);
}

Integer countColorTag(const std::vector<Cardinal>& colors, Integer count, Byte tag) {
  // The count is cut to the vector's size, so a larger one cannot read past the end; a negative
  // one gives 0.
  const Integer n = std::min<Integer>(count, Integer(colors.size()));
  Integer k = 0;
  for (Integer i = 0; i < n; ++i) k += Byte(colors[std::size_t(i)] >> 24) == tag;
  return k;
}

Integer removeColorTag(std::vector<Cardinal>& colors, Integer count, Byte tag) {
  const Integer n = std::min<Integer>(count, Integer(colors.size()));
  // Kept colours move down in their order. Since k never passes i, no unread entry is overwritten.
  // Tags 0, 3, 0 with tag 3 removed return 2, with the third colour now at index 1. The vector is
  // not shortened, so entries from the result on are leftovers.
  Integer k = 0;
  for (Integer i = 0; i < n; ++i)
    if (Byte(colors[std::size_t(i)] >> 24) != tag)
      colors[std::size_t(k++)] = colors[std::size_t(i)];
  return k;
}

// ---- readers ----

Integer readNativePalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                          Integer& declared, sSize& itemSize, sSize& repeatSize) {
  declared = 0;
  // The size test comes first so that memcmp and the header reads below stay inside the data. The
  // layout is untouched on each failing path.
  if (size < kNativeHeader || std::memcmp(data, "ZPAL", 4) != 0) return -1;
  const Integer count = Integer(getLE32(data + 12));
  // No entries, or a negative count, is a header that cannot be used.
  if (count <= 0) return -1;
  // The announced count is kept even when fewer colours are held, so the caller can report the
  // shortfall. A 120-byte file announcing 50 holds (120 - 20) / 4 = 25, and 25 are reported as not
  // read.
  declared = count;
  // Room only for the colours the file can hold: a count far beyond them allocates nothing huge.
  const std::size_t held = std::min<std::size_t>(std::size_t(count), (size - kNativeHeader) / 4);
  try {
    colors.assign(held, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (std::size_t i = 0; i < held; ++i) colors[i] = getLE32(data + kNativeHeader + 4 * i);
  itemSize = {data[8], data[9]};
  repeatSize = {data[10], data[11]};
  clampPaletteLayout(itemSize, repeatSize);
  return Integer(held);
}

TPaletteToken parsePaletteToken(const char* p, Integer& number, Integer& consumed) {
  number = 0;
  const char* start = p;
  skipSpaces(p);
  if (*p == ',') {
    // The comma is consumed with the spaces before it, so the next call starts at the following
    // component.
    consumed = Integer(p - start) + 1;
    return ptNone;
  }
  // The space or colon is part of each keyword, so "ROWS" directly followed by a digit does not
  // match. Matching starts at p, so "TEXTHEIGHT " is not mistaken for "HEIGHT ".
  struct Keyword {
    std::string_view text;
    TPaletteToken token;
  };
  static constexpr Keyword keywords[] = {
      {"ROWS ", ptRows},       {"R:", ptRed},         {"COLS ", ptCols},
      {"WIDTH ", ptWidth},     {"HEIGHT ", ptHeight}, {"TEXTHEIGHT ", ptTextHeight},
      {"SPACING ", ptSpacing}, {"G:", ptGreen},       {"B:", ptBlue},
  };
  TPaletteToken token = ptNone;
  for (const Keyword& k : keywords)
    if (matchKeyword(p, k.text)) {
      p += k.text.size();
      Integer value = 0, count = 0;
      // A keyword without a number stays ptNone, and the rest of the word is then skipped like
      // unknown text.
      const bool digits = parseDecimal(p, value, count);
      if (digits) {
        token = k.token;
        number = value;
      }
      p += count;
      break;
    }
  // Anything that is no token is passed over to the next space or the end of the line.
  if (token == ptNone)
    while (*p != 0 && *p != ' ') ++p;
  // At least one byte is reported so that the loop in readTextPalette moves forward on each call.
  consumed = std::max<Integer>(Integer(p - start), 1);
  return token;
}

Integer readTextPalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                        Integer& declared, sSize& itemSize, sSize& repeatSize) {
  declared = 0;
  std::vector<char> text;
  try {
    text.assign(data, data + size);
    text.push_back(0);
    colors.assign(256, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Both line-end characters become 0, which ends a line for the parser. CR LF gives two zeros,
  // and the second finds no tokens and adds no entry.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = 0;
  Integer width = -1, height = -1, cols = -1, rows = -1;
  Integer count = 0, tokens = 0;
  std::size_t i = 0;
  while (i < size) {
    if (text[i] == 0) {
      // An entry is counted when its line end is reached, provided the line held at least one
      // colour component. Blank lines and layout lines therefore add nothing, and a last line
      // without a line end is not counted.
      if (tokens > 0) {
        ++count;
        tokens = 0;
      }
      ++i;
      continue;
    }
    Integer number = 0, consumed = 0;
    const TPaletteToken t = parsePaletteToken(text.data() + i, number, consumed);
    i += std::size_t(consumed);
    switch (t) {
      case ptRows:
        rows = number;
        break;
      case ptCols:
        cols = number;
        break;
      case ptWidth:
        width = number;
        break;
      case ptHeight:
        height = number;
        break;
      case ptRed:
      case ptGreen:
      case ptBlue: {
        // Checking at a line's first component is enough, because count changes only when tokens
        // returns to 0. The 257th entry grows the vector from 256 to 320.
        if (tokens == 0 && std::size_t(count) >= colors.size()) {
          try {
            colors.resize(colors.size() + kTextGrowth, 0);
          } catch (const std::bad_alloc&) {
            return -1;
          }
        }
        const int shift = t == ptRed ? 16 : t == ptGreen ? 8 : 0;
        Cardinal& c = colors[std::size_t(count)];
        // Only this component's 8 bits are replaced, so components may come in any order. One that
        // is absent stays 0, a repeated one takes the last value, and the alpha byte stays 0.
        c = (c & ~(0xFFu << shift)) | (Cardinal(number) & 0xFF) << shift;
        ++tokens;
        break;
      }
      default:
        break;
    }
  }
  declared = count;
  if (count >= 1) {
    // Values that are absent or below 1 leave the caller's setting in place. The clamp then covers
    // all four sides, so "WIDTH 100" ends as 64.
    if (width >= 1) itemSize.x = width;
    if (height >= 1) itemSize.y = height;
    if (cols >= 1) repeatSize.x = cols;
    if (rows >= 1) repeatSize.y = rows;
    clampPaletteLayout(itemSize, repeatSize);
  }
  return count;
}

Integer readAcoPalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                       Integer& declared) {
  declared = 0;
  if (size < 4) return 0;
  if (readBE16(data) != 1) {
    showWarning(u"Invalid ACO version!");
    return 0;
  }
  const Integer count = Integer(readBE16(data + 2));
  try {
    colors.assign(std::size_t(count), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Set before the entries are read, so both a cut-off file and skipped colour spaces show up as a
  // shortfall.
  declared = count;
  Integer stored = 0;
  for (Integer e = 0; e < count; ++e) {
    const std::size_t at = 4 + std::size_t(e) * 10;
    // Entries are 10 bytes each after a 4-byte head, and one that is cut off ends the reading.
    if (at + 10 > size) break;
    const Byte* q = data + at;
    const Byte space = q[1];
    const Cardinal w = readBE16(q + 2), x = readBE16(q + 4), y = readBE16(q + 6),
                   z = readBE16(q + 8);
    Byte rgb[3] = {0, 0, 0};
    Byte tag = 0;
    switch (space) {
      case 0:
        rgb[0] = Byte(w * 255 / 65535);
        rgb[1] = Byte(x * 255 / 65535);
        rgb[2] = Byte(y * 255 / 65535);
        break;
      case 1: {
        sxHSV hsv;
        // The hue becomes 16.16 fixed-point degrees: 32768 * 360 is 180 * 65536, or 180 degrees.
        hsv.h = Integer(w * 360);
        hsv.s = fixDiv(Integer(x * 255), 65535);
        hsv.v = fixDiv(Integer(y * 255), 65535);
        hsvToRgb(hsv, rgb);
        tag = 1;
        break;
      }
      case 2: {
        // Ink is stored inverted: 65535 gives 0 and 0 gives the full 255, in 16.16 fixed point.
        auto ink = [](Cardinal v) { return 255 * 65536 - fixDiv(Integer(v * 255), 65535); };
        cmykToRgb(sxCMYK{ink(w), ink(x), ink(y), ink(z)}, rgb);
        tag = kAcoTagCmyk;
        break;
      }
      case 8:
        // Grey runs to 10000 rather than 65535, so 5000 gives 127.
        rgb[0] = rgb[1] = rgb[2] = Byte(w * 255 / 10000);
        tag = 2;
        break;
      default:
        continue;  // a space that cannot be read yields no colour
    }
    // A separate index closes the gaps left by skipped entries, and the tag in the alpha byte lets
    // readPaletteData find the CMYK colours afterwards.
    colors[std::size_t(stored++)] = bgra(rgb[0], rgb[1], rgb[2], tag);
  }
  return stored;
}

Integer readPaletteData(TPaletteFileKind kind, const Byte* data, std::size_t size,
                        std::vector<Cardinal>& colors, sSize& itemSize, sSize& repeatSize) {
  Integer declared = 0, n = -1;
  switch (kind) {
    case pfNative:
      n = readNativePalette(data, size, colors, declared, itemSize, repeatSize);
      break;
    case pfTextCR:
    case pfTextCRLF:
      n = readTextPalette(data, size, colors, declared, itemSize, repeatSize);
      break;
    case pfAco:
      n = readAcoPalette(data, size, colors, declared);
      break;
    default:
      break;
  }
  if (n < 0)
    showWarning(kPaletteLoadFailedText);
  else if (n == 0)
    showWarning(kPaletteFormatText);
  else if (n < declared)
    showWarning(formatText(kSetItemsNotReadFmt, {kPaletteWord}, declared - n));
  // This runs after the shortfall warning, so colours dropped on request are not reported as
  // unread. If all were CMYK, the result is 0 without a further warning.
  if (kind == pfAco && n > 0) {
    const Integer cmyk = countColorTag(colors, n, kAcoTagCmyk);
    if (cmyk > 0 && askYesNo(formatTwoNumbers(kCmykQuestionFmt, n, cmyk)))
      n = removeColorTag(colors, n, kAcoTagCmyk);
  }
  return n;
}

Integer readPaletteFile(const std::string& path, TPaletteFileKind& kind,
                        std::vector<Cardinal>& colors, sSize& itemSize, sSize& repeatSize) {
  kind = getPaletteFileKind(path);
  std::vector<Byte> bytes;
  bool read = false;
  if (fileExists(path)) {
    try {
      std::ifstream f(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      read = !f.bad();
    } catch (const std::exception&) {
      read = false;
    }
  }
  if (!read) {
    // Missing or unreadable: each reader's failure value.
    const Integer n = kind == pfAco ? 0 : -1;
    showWarning(n < 0 ? kPaletteLoadFailedText : kPaletteFormatText);
    return n;
  }
  return readPaletteData(kind, bytes.data(), bytes.size(), colors, itemSize, repeatSize);
}

// ---- writers ----

bool writeNativePalette(TStream& stream, const Cardinal* colors, Integer count, sSize itemSize,
                        sSize repeatSize) {
  Byte head[kNativeHeader] = {'Z', 'P', 'A', 'L'};
  // The length counts what follows the first 8 bytes: 12 header bytes plus the colours. Two
  // colours give 20 in a 28-byte file.
  putLE32(head + 4, 12 + 4 * Cardinal(count));
  head[8] = Byte(itemSize.x);
  head[9] = Byte(itemSize.y);
  head[10] = Byte(repeatSize.x);
  head[11] = Byte(repeatSize.y);
  putLE32(head + 12, Cardinal(count));
  if (!stream.writeAll(head, sizeof head)) return false;
  // Colours go out as they lie in memory, which is b, g, r, a on a little-endian machine.
  for (Integer i = 0; i < count; ++i)
    if (!stream.writeAll(&colors[i], 4)) return false;
  return true;
}

bool writeTextPalette(TStream& stream, const Cardinal* colors, Integer count, sSize itemSize,
                      sSize repeatSize, bool crlf) {
  const char* end = crlf ? "\r\n" : "\r";
  char line[96];
  auto put = [&](int n) { return n > 0 && stream.writeAll(line, std::size_t(n)); };
  // The reader recognises the last two words but ignores their values, so they are written as
  // constants.
  const std::pair<const char*, Integer> header[] = {{"ROWS", repeatSize.y}, {"COLS", repeatSize.x},
                                                    {"WIDTH", itemSize.x},  {"HEIGHT", itemSize.y},
                                                    {"TEXTHEIGHT", 0},      {"SPACING", 1}};
  for (const auto& [word, value] : header)
    if (!put(std::snprintf(line, sizeof line, "%s %d%s", word, int(value), end))) return false;
  for (Integer i = 0; i < count; ++i) {
    const Cardinal c = colors[i];
    // Components are zero-padded to three digits, so 7 is written as "007". The alpha byte is not
    // written.
    if (!put(std::snprintf(line, sizeof line, "R:%3.3d, G:%3.3d, B:%3.3d%s", int((c >> 16) & 0xFF),
                           int((c >> 8) & 0xFF), int(c & 0xFF), end)))
      return false;
  }
  return true;
}

bool writeAcoPalette(TStream& stream, const Cardinal* colors, Integer count) {
  Byte head[4];
  putBE16(head, 1);
  // The field has 16 bits, so count must not exceed 65535.
  putBE16(head + 2, Cardinal(count));
  if (!stream.writeAll(head, sizeof head)) return false;
  for (Integer i = 0; i < count; ++i) {
    const Cardinal c = colors[i];
    Byte e[10] = {};
    // The scale is exactly 257, so 128 becomes 32896 and reads back as 128. The bytes left at zero
    // mark the entry as RGB, whatever tag the colour carried.
    putBE16(e + 2, ((c >> 16) & 0xFF) * 65535 / 255);
    putBE16(e + 4, ((c >> 8) & 0xFF) * 65535 / 255);
    putBE16(e + 6, (c & 0xFF) * 65535 / 255);
    if (!stream.writeAll(e, sizeof e)) return false;
  }
  return true;
}

bool writePaletteFile(const std::string& path, TPaletteFileKind kind, const Cardinal* colors,
                      Integer count, sSize itemSize, sSize repeatSize) {
  // A nonzero code makes replaceWithStream report failure; 15 stands for a kind that has no
  // writer.
  return replaceWithStream(path, [&](TStream& s) -> Byte {
           switch (kind) {
             case pfNative:
               return writeNativePalette(s, colors, count, itemSize, repeatSize) ? 0 : 8;
             case pfTextCR:
             case pfTextCRLF:
               return writeTextPalette(s, colors, count, itemSize, repeatSize, kind == pfTextCRLF)
                          ? 0
                          : 8;
             case pfAco:
               return writeAcoPalette(s, colors, count) ? 0 : 8;
             default:
               return 15;
           }
         }) == 0;
}

}  // namespace vg
