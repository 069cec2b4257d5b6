// Palette files: the swatch set's colours, item size and repeat size in a file and back. The
// kind comes from the extension alone: ".zpl" the program's own palette (little-endian, a
// 20-byte "ZPAL" header, then b, g, r, a per colour), ".pcs" and ".txt" single-byte text with CR
// or CR LF line ends ("ROWS", "COLS", "WIDTH", "HEIGHT", "TEXTHEIGHT", "SPACING" lines, then
// "R:%3.3d, G:%3.3d, B:%3.3d" per colour), ".aco" colour swatches version 1 (big-endian).
//
// Colours are 32-bit TColor32 values (bytes b, g, r, a). The readers take the file's bytes and
// stay inside them; the a byte is a colour-space tag for ".aco" (0 RGB, 1 HSB, 2 grey, 3 CMYK)
// and kept as stored for ".zpl".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codec/stream.h"
#include "core/types.h"

namespace vg {

enum TPaletteFileKind : Byte { pfNone, pfNative, pfTextCR, pfTextCRLF, pfAco };

inline constexpr std::u16string_view kPaletteLoadFailedText =
    u"パレットファイルのロードに失敗しました";
inline constexpr std::u16string_view kPaletteFormatText = u"扱えないパレットデータ形式でした";
inline constexpr std::u16string_view kPaletteWord = u"パレット";
inline constexpr std::u16string_view kCmykQuestionFmt =
    u"CMYKパレットは正常に色を変換できません\rCMYKパレットは破棄してよいですか？ (%d色中%d色)";
inline constexpr Byte kAcoTagCmyk = 3;

TPaletteFileKind getPaletteFileKind(const std::string& path);

// Each item-size side limited to 8..64, each repeat-size side to 1..64.
void clampPaletteLayout(sSize& itemSize, sSize& repeatSize);
Integer countColorTag(const std::vector<Cardinal>& colors, Integer count, Byte tag);
// Removes the colours whose a byte is tag, closing the gaps; the new count.
Integer removeColorTag(std::vector<Cardinal>& colors, Integer count, Byte tag);

// The readers over a file's bytes. colors gets at least the result's entries; declared the
// count the file announces.
// Native: -1 for a short or foreign header or a count that is not positive; colours beyond the
// file's bytes are not there (at most (size - 20) / 4 are made room for).
Integer readNativePalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                          Integer& declared, sSize& itemSize, sSize& repeatSize);
// Text: the complete entries (-1 when memory fails); the layout changes only when at least one
// entry was read.
Integer readTextPalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                        Integer& declared, sSize& itemSize, sSize& repeatSize);
// ".aco": the colours converted; 0 for a short header or another version (which warns).
Integer readAcoPalette(const Byte* data, std::size_t size, std::vector<Cardinal>& colors,
                       Integer& declared);

// One token of a text line at p (up to the next 0 byte).
enum TPaletteToken : Byte {
  ptNone,
  ptRows,
  ptCols,
  ptWidth,
  ptHeight,
  ptTextHeight,
  ptSpacing,
  ptRed,
  ptGreen,
  ptBlue
};
// The token, its number and the bytes consumed (at least 1 unless p is at the 0 byte).
TPaletteToken parsePaletteToken(const char* p, Integer& number, Integer& consumed);

// Reads the file of the kind its extension names, warns about failures and shortfalls and, for
// ".aco" colours in CMYK, asks whether to drop them. The count of colours, or <= 0.
Integer readPaletteFile(const std::string& path, TPaletteFileKind& kind,
                        std::vector<Cardinal>& colors, sSize& itemSize, sSize& repeatSize);
// The same over bytes already read (the kind given).
Integer readPaletteData(TPaletteFileKind kind, const Byte* data, std::size_t size,
                        std::vector<Cardinal>& colors, sSize& itemSize, sSize& repeatSize);

// The writers put the file's bytes into the stream record by record (line by line); false at the
// first short write.
bool writeNativePalette(TStream& stream, const Cardinal* colors, Integer count, sSize itemSize,
                        sSize repeatSize);
bool writeTextPalette(TStream& stream, const Cardinal* colors, Integer count, sSize itemSize,
                      sSize repeatSize, bool crlf);
bool writeAcoPalette(TStream& stream, const Cardinal* colors, Integer count);
// The writer of the kind into a file, which is replaced only when every byte was written.
bool writePaletteFile(const std::string& path, TPaletteFileKind kind, const Cardinal* colors,
                      Integer count, sSize itemSize, sSize repeatSize);

}  // namespace vg
