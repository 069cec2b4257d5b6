/*
 * Converts between the program's data and the byte blocks kept on the clipboard: layer attributes,
 * text records, a clip box and device-independent bitmaps. Writers return the finished block, and
 * an empty one means failure. Readers take a pointer and a size, and check lengths against the
 * block before reading, with offsets widened to 64 bits so that large stated values cannot wrap.
 * Bitmap writers first trim the box to the image and then store rows bottom up, while the reader
 * works out header, table and stride once and converts from that layout.
 */
#include "drawwindow/clipboardFormats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codec/chunkUtil.h"
#include "codec/largePages.h"
#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "files/paperChunks.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/textCharRecord.h"

namespace vg::clip {

namespace {

// About 72 dots per inch: 2835 × 0.0254 = 72.009.
constexpr Integer kPelsPerMeter = 2835;
// A pixel's bytes lie in memory as blue, green, red, alpha, so read as a little-endian word blue
// is lowest and alpha highest.
constexpr Cardinal kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF,
                   kAlphaMask = 0xFF000000;
constexpr Cardinal kBiRgb = 0, kBiBitfields = 3;
constexpr Cardinal kLcsSRGB = 0x73524742;  // "sRGB" read as a little-endian word
constexpr Cardinal kLcsGmImages = 4;

void put32(std::vector<Byte>& b, std::size_t at, Cardinal v) { putLE32(b.data() + at, v); }
void put16(std::vector<Byte>& b, std::size_t at, Word v) { putLE16(b.data() + at, v); }

// The 40 bytes every bitmap header begins with.
void infoHeader(std::vector<Byte>& b, Cardinal headerSize, Integer w, Integer h, Word bits,
                Cardinal compression, Cardinal imageBytes) {
  // Fields not set here, such as the colour count at offset 32, rely on the block being zeroed
  // beforehand. The height is stored positive, which declares the rows bottom up.
  put32(b, 0, headerSize);
  put32(b, 4, Cardinal(w));
  put32(b, 8, Cardinal(h));
  put16(b, 12, 1);
  put16(b, 14, bits);
  put32(b, 16, compression);
  put32(b, 20, imageBytes);
  put32(b, 24, kPelsPerMeter);
  put32(b, 28, kPelsPerMeter);
}

// A mask's shift: its lowest set bit (0 … 24), and whether the mask shifted down is 255.
bool maskShift(Cardinal mask, Integer& shift) {
  // A zero mask has no set bit, so the search loop below would never find an end.
  if (mask == 0) return false;
  shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // 0x00FF0000 gives shift 16 and 255, which passes; 0xF800 gives shift 11 and 31, which is
  // refused because the channel is not 8 bits wide.
  return shift <= 24 && (mask >> shift) == 255u;
}

}  // namespace

// ---- Layer record ----

std::vector<Byte> layerAttrBytes(const CLayerData& ALayer) {
  TMemoryStream s;
  if (writeLayerHeader(s, ALayer) != 0 || s.bytes().size() < kLayerAttrHeadBytes) return {};
  std::vector<Byte> b = std::move(s.bytes());
  // The flag is merged into the word already there, 4 bytes into the header that readLayerAttr
  // copies from offset 8, so the layer's other bits survive.
  put16(b, 12, Word(getLE16(b.data() + 12) | kLayerAttrCopyFlag));
  return b;
}

bool readLayerAttr(const Byte* AData, std::size_t ASize, SZlyHeader& AHeader,
                   std::u16string& ATitle) {
  if (AData == nullptr || ASize < kLayerAttrHeadBytes || std::memcmp(AData, "ZLYR", 4) != 0)
    return false;
  const std::uint64_t length = getLE32(AData + 4);
  // The chunk must state at least a full header; a longer one is fine, as the title follows it.
  if (length < sizeof(SZlyHeader)) return false;
  std::memcpy(&AHeader, AData + 8, sizeof(SZlyHeader));
  // The title ends at its zero unit, the chunk's end or the block's, whichever comes first.
  const std::size_t end = std::size_t(std::min<std::uint64_t>(8 + length, ASize));
  ATitle.clear();
  // Steps by whole UTF-16 units, so an odd byte left at the end is ignored.
  for (std::size_t at = kLayerAttrHeadBytes; at + 2 <= end; at += 2) {
    const char16_t c = char16_t(getLE16(AData + at));
    if (c == 0) break;
    ATitle.push_back(c);
  }
  return true;
}

// ---- Text of a text layer ----

std::vector<Byte> textLayerDataBytes(const CLayerData& ALayer, const std::string& ACodePage) {
  if (!ALayer.isTextLayer()) return {};
  TMemoryStream s;
  if (writeTextLayerData(s, ALayer, nullptr, ACodePage) != 0) return {};
  return std::move(s.bytes());
}

bool readTextLayerData(const Byte* AData, std::size_t ASize, SBlkTextData& AHeader,
                       TFontList& AList, const std::string& ACodePage) {
  if (AData == nullptr || ASize < kTextDataHeadBytes || std::memcmp(AData, "ZLTC", 4) != 0)
    return false;
  // Widened before the 8 is added: a stated length of 0xFFFFFFFF would otherwise wrap to 7.
  const std::uint64_t stated = 8 + std::uint64_t(getLE32(AData + 4));
  if (stated < kTextDataHeadBytes) return false;
  // Records end where both the stated length and the block end.
  const std::uint64_t end = std::min<std::uint64_t>(stated, ASize);
  std::memcpy(&AHeader, AData + 8, sizeof(SBlkTextData));
  const Word align = getLE16(AData + 36);
  // An alignment beyond the known values falls back to left instead of failing the read.
  AList.FAlign = align <= taRight ? TTextAlignType(align) : taLeft;
  AList.FVert = getLE16(AData + 38) != 0;
  std::uint64_t at = kTextDataHeadBytes;
  // The count comes from the block, so every record is checked against the end before use. On
  // failure the header and the records read so far stay in the caller's objects, which should then
  // be discarded.
  for (Cardinal i = 0; i < AHeader.count; ++i) {
    if (at + kCharRecordBytes > end) return false;
    const Byte* rec = AData + at;
    if (rec[2] > 124) return false;
    const std::uint64_t outline = getLE16(rec + 227);
    // Multiplied in 64 bits, since two words can reach 65535 × 65535 = 4294836225, more than a
    // signed 32-bit integer holds.
    const std::uint64_t extra = std::uint64_t(getLE16(rec + 229)) * getLE16(rec + 231);
    if (outline % kOutlineSegmentBytes != 0) return false;
    if (at + kCharRecordBytes + outline + extra > end) return false;
    auto e = std::make_unique<TEditTextData>();
    std::size_t outlineBytes = 0;
    unpackCharRecord(rec, 1, *e, outlineBytes, ACodePage);
    // The outline directly follows the fixed record. The extra bytes after it are not read, but
    // they count towards the next record's position.
    unpackOutline(rec + kCharRecordBytes, std::size_t(outline), e->outline);
    AList.add(std::move(e));
    at += kCharRecordBytes + outline + extra;
  }
  return true;
}

// ---- Clip box ----

std::array<Byte, kClipBoxBytes> clipBoxBytes(const sBox& ABox) {
  // Four little-endian words: x, y, width, height. Negative values pass through as two's
  // complement, so -1 is stored as 0xFFFFFFFF and read back as -1.
  std::array<Byte, kClipBoxBytes> b{};
  putLE32(b.data(), Cardinal(ABox.x));
  putLE32(b.data() + 4, Cardinal(ABox.y));
  putLE32(b.data() + 8, Cardinal(ABox.w));
  putLE32(b.data() + 12, Cardinal(ABox.h));
  return b;
}

// The size alone is checked, so the caller has to deal with an empty box or one outside its
// picture.
bool readClipBox(const Byte* AData, std::size_t ASize, sBox& ABox) {
  if (AData == nullptr || ASize < kClipBoxBytes) return false;
  ABox = {Integer(getLE32(AData)), Integer(getLE32(AData + 4)), Integer(getLE32(AData + 8)),
          Integer(getLE32(AData + 12))};
  return true;
}

// ---- Bitmaps written ----

bool limitBoxToImage(const TMTC& AImage, sBox& ABox) {
  if (!AImage.isEnable() || ABox.w <= 0 || ABox.h <= 0) return false;
  // The edges are computed in 64 bits so that x plus width cannot overflow. On an image 100 wide,
  // x -10 with width 50 becomes x 0 with width 40. The box is changed only on success.
  const std::int64_t x0 = std::max<std::int64_t>(ABox.x, 0), y0 = std::max<std::int64_t>(ABox.y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(ABox.x) + ABox.w, AImage.Width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(ABox.y) + ABox.h, AImage.Height());
  if (x1 <= x0 || y1 <= y0) return false;
  ABox = {Integer(x0), Integer(y0), Integer(x1 - x0), Integer(y1 - y0)};
  return true;
}

namespace {

// A zeroed block for a bitmap. A picture's bitmap runs to tens of megabytes of fresh memory, and
// faulting that in page by page costs several times the conversion itself.
std::vector<Byte> bitmapBlock(std::size_t ASize) {
  std::vector<Byte> b;
  // The order matters: reserve obtains the memory without touching it, the advice applies to pages
  // not yet faulted in, and resize then fills them. The capacity already suffices, so resize does
  // not move the block.
  b.reserve(ASize);
  adviseLargePages(b.data(), ASize);
  b.resize(ASize, 0);
  return b;
}

}  // namespace

std::vector<Byte> dibV5Bytes(const TMTC& AImage, sBox ABox) {
  if (!limitBoxToImage(AImage, ABox)) return {};
  const std::size_t w = std::size_t(ABox.w), h = std::size_t(ABox.h), row = 4 * w;
  std::vector<Byte> b = bitmapBlock(kDibV5HeadBytes + row * h);
  infoHeader(b, 124, ABox.w, ABox.h, 32, kBiBitfields, Cardinal(row * h));
  put32(b, 40, kRedMask);
  put32(b, 44, kGreenMask);
  put32(b, 48, kBlueMask);
  put32(b, 52, kAlphaMask);
  put32(b, 56, kLcsSRGB);
  put32(b, 108, kLcsGmImages);
  // The masks are repeated behind the 124-byte header, where dibLayout counts three table entries
  // for bit fields and so expects the pixels at 124 + 12 = 136.
  put32(b, 124, kRedMask);
  put32(b, 128, kGreenMask);
  put32(b, 132, kBlueMask);
  Byte* out = b.data() + kDibV5HeadBytes;
  for (std::size_t i = 0; i < h; ++i) {
    // The first row written is the image's lowest: with 4 rows, i = 0 reads the third row below
    // the top of the box.
    const auto* src = AImage.seekPixel(ABox.x, ABox.y + Integer(h - 1 - i));
    // Pixels go out unchanged with their alpha; dibBytes, in contrast, blends them over white.
    std::memcpy(out + i * row, src, row);
  }
  return b;
}

// Computes each channel directly. dibRow24OverWhite looks up the same function in a table, so both
// must keep giving identical bytes.
void dibRow24OverWhitePlain(const sBGRA* ASrc, Byte* ADst, std::size_t AWidth) {
  for (std::size_t x = 0; x < AWidth; ++x, ADst += 3) {
    const sBGRA c = ASrc[x];
    ADst[0] = overWhite(c.b, c.a);
    ADst[1] = overWhite(c.g, c.a);
    ADst[2] = overWhite(c.r, c.a);
  }
}

namespace {

// overWhite of every (alpha, colour) pair: row alpha, column colour.
const Byte* overWhiteTable() {
  // Built on the first call and kept; the language makes that initialisation happen once even when
  // several threads arrive together.
  static const std::array<Byte, 65536> table = [] {
    std::array<Byte, 65536> t{};
    for (Cardinal a = 0; a < 256; ++a)
      for (Cardinal c = 0; c < 256; ++c) t[a * 256 + c] = overWhite(Byte(c), Byte(a));
    return t;
  }();
  return table.data();
}

}  // namespace

void dibRow24OverWhite(const sBGRA* ASrc, Byte* ADst, std::size_t AWidth) {
  const Byte* table = overWhiteTable();
  for (std::size_t x = 0; x < AWidth; ++x, ADst += 3) {
    const sBGRA c = ASrc[x];
    // Picks the 256 entries for this alpha: alpha 128 starts at 32768, so colour 10 is found at
    // 32778.
    const Byte* byAlpha = table + (std::size_t(c.a) << 8);
    ADst[0] = byAlpha[c.b];
    ADst[1] = byAlpha[c.g];
    ADst[2] = byAlpha[c.r];
  }
}

std::vector<Byte> dibBytes(const TMTC& AImage, sBox ABox, Integer ABits) {
  if ((ABits != 24 && ABits != 32) || !limitBoxToImage(AImage, ABox)) return {};
  const std::size_t w = std::size_t(ABox.w), h = std::size_t(ABox.h);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride of
  // 16. The padding stays zero from bitmapBlock.
  const std::size_t px = std::size_t(ABits / 8), stride = (w * px + 3) & ~std::size_t(3);
  std::vector<Byte> b = bitmapBlock(40 + stride * h);
  infoHeader(b, 40, ABox.w, ABox.h, Word(ABits), kBiRgb, Cardinal(stride * h));
  for (std::size_t i = 0; i < h; ++i) {
    const sBGRA* src = AImage.seekPixel(ABox.x, ABox.y + Integer(h - 1 - i));
    Byte* d = b.data() + 40 + i * stride;
    if (px == 3) {
      dibRow24OverWhite(src, d, w);
      continue;
    }
    for (std::size_t x = 0; x < w; ++x, d += 4) {
      const sBGRA c = src[x];
      d[0] = overWhite(c.b, c.a);
      d[1] = overWhite(c.g, c.a);
      d[2] = overWhite(c.r, c.a);
      // The colours are already blended over white, so the pixel is written as opaque.
      d[3] = 255;
    }
  }
  return b;
}

// ---- Bitmaps read ----

namespace {

struct DibLayout {
  Integer width = 0, height = 0;  // height: absolute
  bool topDown = false;
  Integer bits = 0;
  Cardinal compression = 0;
  std::uint64_t pixels = 0;  // offset of the first row in the block
  std::uint64_t stride = 0;
};

// Checks the header and computes where the rows lie, but not whether the block holds them or the
// format is supported; readDib does that.
bool dibLayout(const Byte* p, std::size_t n, DibLayout& d) {
  if (p == nullptr || n < 40) return false;
  const Cardinal headerSize = getLE32(p);
  if ((headerSize != 40 && headerSize != 108 && headerSize != 124) || headerSize > n) return false;
  // Held in 64 bits so that negating the height cannot overflow. A negative height marks a picture
  // stored top row first.
  const std::int64_t w = Integer(getLE32(p + 4)), h = Integer(getLE32(p + 8));
  if (w < 1 || w > kDibMaxSide || h == 0 || h < -kDibMaxSide || h > kDibMaxSide) return false;
  d.width = Integer(w);
  d.height = Integer(h < 0 ? -h : h);
  d.topDown = h < 0;
  d.bits = getLE16(p + 14);
  d.compression = getLE32(p + 16);
  // The colour table (or the three masks) between header and pixels.
  std::uint64_t entries = getLE32(p + 32);
  // A stated count is used as it is; zero means the default for the depth. A 40-byte header with
  // bit fields gets 3 entries, which puts the pixels at 40 + 12 = 52.
  if (entries == 0) {
    if (d.bits == 4) entries = 16;
    if (d.bits == 8) entries = 256;
    if ((d.bits == 16 || d.bits == 32) && d.compression == kBiBitfields) entries = 3;
  }
  d.pixels = std::uint64_t(headerSize) + 4 * entries;
  // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes.
  d.stride = (std::uint64_t(d.width) * std::uint64_t(d.bits) + 31) / 32 * 4;
  return true;
}

}  // namespace

// Reports the depth even for formats that readDib refuses; 0 means the header could not be read.
Integer dibBitCount(const Byte* AData, std::size_t ASize) {
  DibLayout d;
  return dibLayout(AData, ASize, d) ? d.bits : 0;
}

std::unique_ptr<TMTC> readDib(const Byte* AData, std::size_t ASize) {
  DibLayout d;
  if (!dibLayout(AData, ASize, d)) return nullptr;
  if (d.bits == 24 ? d.compression != kBiRgb
                   : d.bits != 32 || (d.compression != kBiRgb && d.compression != kBiBitfields))
    return nullptr;
  if (getLE16(AData + 12) != 1) return nullptr;
  // Once this holds, each row that rowOf returns lies inside the block, so the loops below need no
  // further checks.
  if (d.pixels + d.stride * std::uint64_t(d.height) > ASize) return nullptr;
  auto img = std::make_unique<TMTC>();
  if (!img->Resize(d.width, d.height)) return nullptr;
  // Row y of the picture.
  const auto rowOf = [&](Integer y) {
    const std::uint64_t r = d.topDown ? std::uint64_t(y) : std::uint64_t(d.height - 1 - y);
    return AData + d.pixels + r * d.stride;
  };
  if (d.bits == 24) {
    for (Integer y = 0; y < d.height; ++y) {
      const Byte* s = rowOf(y);
      sBGRA* o = img->seekPixel(0, y);
      for (Integer x = 0; x < d.width; ++x, s += 3) o[x] = sBGRA{s[0], s[1], s[2], 255};
    }
    return img;
  }
  if (d.compression == kBiRgb) {
    // The fourth byte is taken over as alpha. A source that left it at zero therefore yields a
    // fully transparent picture, which isFullyTransparent can detect.
    for (Integer y = 0; y < d.height; ++y)
      std::memcpy(img->seekPixel(0, y), rowOf(y), std::size_t(d.width) * 4);
    return img;
  }
  // Bit fields: the masks follow the first 40 header bytes (inside a larger header, or as the
  // three table entries after a 40-byte one); the alpha mask only a larger header has.
  if (d.pixels < 52) return nullptr;
  // Offset 52 holds the alpha mask only in the larger headers; after a 40-byte header the pixels
  // may already begin there.
  const Cardinal alphaMask = getLE32(AData) >= 108 ? getLE32(AData + 52) : 0;
  Integer rs = 0, gs = 0, bs = 0, as = 0;
  if (!maskShift(getLE32(AData + 40), rs) || !maskShift(getLE32(AData + 44), gs) ||
      !maskShift(getLE32(AData + 48), bs) || (alphaMask != 0 && !maskShift(alphaMask, as)))
    return img;  // masks other than 8 bits wide: the pixels stay unconverted
  for (Integer y = 0; y < d.height; ++y) {
    const Byte* s = rowOf(y);
    sBGRA* o = img->seekPixel(0, y);
    for (Integer x = 0; x < d.width; ++x, s += 4) {
      const Cardinal v = getLE32(s);
      // The cast to a byte drops the higher channels: 0x80FF4020 shifted down by 16 is 0x80FF,
      // which leaves red 0xFF.
      o[x] = sBGRA{Byte(v >> bs), Byte(v >> gs), Byte(v >> rs),
                   alphaMask != 0 ? Byte(v >> as) : Byte(255)};
    }
  }
  return img;
}

// Stops at the first pixel with any alpha; an image without pixels also answers true.
bool isFullyTransparent(const TMTC& AImage) {
  for (Integer y = 0; y < AImage.Height(); ++y) {
    const sBGRA* p = AImage.seekPixel(0, y);
    for (Integer x = 0; x < AImage.Width(); ++x)
      if (p[x].a != 0) return false;
  }
  return true;
}

}  // namespace vg::clip
