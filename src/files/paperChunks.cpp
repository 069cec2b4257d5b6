/*
 * Turns chunks of a paint document into image blocks and text, and packs paper, layer, text and
 * pixel data into little-endian chunks. Pixels travel in square file blocks numbered row by row
 * over a grid. readBlockData calls readBlockChunk until the grid is filled; colour runs go
 * straight to placeColour, while packed runs are decoded and pass through placeBlock, and
 * fileBlockTarget finds the place in the image for both. Functions with a Byte result answer 0 or
 * a status code. The stream position is shared by successive calls, so chunks must be read in file
 * order, and blocks placed before a failure stay in the image.
 */
#include "files/paperChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "document/paper.h"
#include "events/eventSource.h"
#include "codec/blockRuns.h"
#include "codec/lh5.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "layers/textCharRecord.h"

namespace vg {

namespace {

constexpr Cardinal kFileBlockBytes = kFileBlockEdge * kFileBlockEdge * 4;

// Compares the target with the stream's size before seeking, so a chunk that claims more bytes
// than the stream holds is refused however seek treats such a position.
bool skipTo(TStream& s, std::int64_t to) {
  return to <= s.size() && s.seek(to) && s.position() == to;
}

// The image block that holds file block (col, row) and the file block's offset inside it; nil
// off the image's grid or when it cannot be committed (commit).
psBlockPack fileBlockTarget(CBlockImage& image, std::int64_t col, std::int64_t row, bool commit,
                            TPoint& ofs, Byte& code) {
  // With image blocks of 128 pixels and file blocks of 32, file column 5 starts at pixel 160,
  // which is image block 1 at offset 32. The sums are 64-bit, so a large column cannot overflow
  // before the grid test.
  const std::int64_t px = col * kFileBlockEdge, py = row * kFileBlockEdge;
  const std::int64_t bx = px >> image.BLOCK_SHIFT, by = py >> image.BLOCK_SHIFT;
  // Only the upper bounds are tested: col and row must not be negative, which holds for callers
  // that derive them from a block number counted from 0.
  if (bx >= image.repSize.x || by >= image.repSize.y) {
    code = 25;
    return nullptr;
  }
  psBlockPack p = image.seekBlockBP(static_cast<Integer>(bx), static_cast<Integer>(by), false);
  if (p == nullptr) {
    code = 25;
    return nullptr;
  }
  if (commit && !image.commitBlock(p)) {
    code = 26;
    return nullptr;
  }
  ofs = {static_cast<Integer>(px & image.BLOCK_UNIT_MASK),
         static_cast<Integer>(py & image.BLOCK_UNIT_MASK)};
  // The whole file block must fit in the image block, because the callers copy or fill full rows
  // without clipping.
  if (ofs.x + kFileBlockEdge > p->size.x || ofs.y + kFileBlockEdge > p->size.y) {
    code = 25;
    return nullptr;
  }
  return p;
}

// The block number becomes column and row by the grid's width: in a grid 5 wide, block 7 is column
// 2, row 1. The image block is committed first, since the pixels need memory behind vAddr.
Byte placePixels(CBlockImage& image, sSize grid, std::int64_t n, const Byte* src) {
  Byte code = 0;
  TPoint ofs;
  psBlockPack p = fileBlockTarget(image, n % grid.x, n / grid.x, true, ofs, code);
  if (p == nullptr) return code;
  Byte* dst = static_cast<Byte*>(p->vAddr);
  if (image.BLOCK_UNIT == kFileBlockEdge) {
    std::memcpy(dst, src, kFileBlockBytes);
    return 0;
  }
  // Rows are spaced by the image block's own width. In a block 128 wide, offset (32, 64) puts the
  // first row at byte 64 * 512 + 128 = 32896.
  const std::size_t stride = std::size_t(p->size.x) * 4;
  for (Integer r = 0; r < kFileBlockEdge; ++r)
    std::memcpy(dst + std::size_t(ofs.y + r) * stride + std::size_t(ofs.x) * 4,
                src + r * kFileBlockEdge * 4, kFileBlockEdge * 4);
  return 0;
}

// Where image and file blocks are the same size, the colour is stored as the block's background
// and no memory is committed. In a larger image block the colour covers only one part, so the
// block is committed and just that square is filled.
Byte placeColour(CBlockImage& image, sSize grid, std::int64_t n, Cardinal colour) {
  Byte code = 0;
  TPoint ofs;
  const bool small = image.BLOCK_UNIT == kFileBlockEdge;
  if (!small) {
    // An uncommitted image block of that colour already reads as it.
    psBlockPack q = fileBlockTarget(image, n % grid.x, n / grid.x, false, ofs, code);
    if (q == nullptr) return code;
    if (!q->commit && q->bgCol.word() == colour) return 0;
  }
  psBlockPack p = fileBlockTarget(image, n % grid.x, n / grid.x, !small, ofs, code);
  if (p == nullptr) return code;
  if (small) {
    p->bgCol.setWord(colour);
    // A block committed earlier shows its pixels and not its background, so these must be
    // overwritten too. vLength is in bytes, hence the division by 4.
    if (p->commit) {
      Cardinal* px = static_cast<Cardinal*>(p->vAddr);
      std::fill(px, px + p->vLength / 4, colour);
    }
    return 0;
  }
  const std::size_t stride = std::size_t(p->size.x);
  Cardinal* base = static_cast<Cardinal*>(p->vAddr);
  for (Integer r = 0; r < kFileBlockEdge; ++r) {
    Cardinal* row = base + std::size_t(ofs.y + r) * stride + std::size_t(ofs.x);
    std::fill(row, row + kFileBlockEdge, colour);
  }
  return 0;
}

// Places one file block of decoded pixels: a block whose pixels are all one colour is placed
// as that colour (an image block of 32 pixels stays uncommitted), any other is committed and
// copied.
Byte placeBlock(CBlockImage& image, sSize grid, std::int64_t n, const Byte* src) {
  Cardinal first;
  std::memcpy(&first, src, 4);
  bool uniform = true;
  // Stops at the first pixel that differs from the first one, so only a block of a single colour
  // is compared to its end.
  for (Cardinal i = 4; i < kFileBlockBytes && uniform; i += 4) {
    Cardinal c;
    std::memcpy(&c, src + i, 4);
    uniform = c == first;
  }
  return uniform ? placeColour(image, grid, n, first) : placePixels(image, grid, n, src);
}

// The most a deflate stream can expand (its longest match of 258 bytes in two bits).
constexpr std::int64_t kDeflateMaxRatio = 1032;

// Inflates the packed bytes block by block and places each; a stream that ends early leaves the
// rest of the run zero, a damaged one answers 3.
Byte inflateRun(CBlockImage& image, sSize grid, std::int64_t first, Integer count,
                const Byte* packed, std::size_t n) {
  // The zeroed structure matters: inflateInit reads the allocator fields, and null there selects
  // zlib's own allocator.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  z.next_in = const_cast<Byte*>(packed);
  z.avail_in = static_cast<uInt>(n);
  Byte block[kFileBlockBytes];
  bool ended = false;
  Byte code = 0;
  for (Integer i = 0; i < count && code == 0; ++i) {
    // Cleared for each block, so that a stream ending inside one leaves zeros in its tail and not
    // the pixels of the block before. Once ended is set, the remaining blocks are placed as zeros.
    std::memset(block, 0, sizeof block);
    if (!ended) {
      z.next_out = block;
      z.avail_out = sizeof block;
      while (z.avail_out > 0) {
        const int r = inflate(&z, Z_NO_FLUSH);
        // Output space is left whenever inflate is called here, so Z_BUF_ERROR means the input has
        // run out. A truncated stream is therefore treated like a finished one, while other
        // results, such as a data error, give 3 and the current block is not placed.
        if (r == Z_STREAM_END || r == Z_BUF_ERROR) {
          ended = true;
          break;
        }
        if (r != Z_OK) {
          code = 3;
          break;
        }
      }
    }
    if (code == 0) code = placeBlock(image, grid, first + i, block);
  }
  // Errors inside the loop are carried in code instead of returning at once, so that zlib's state
  // is released here first.
  inflateEnd(&z);
  return code;
}

// Decodes an LH5 run block by block and places each. A stream that ends early or is damaged
// keeps what the decoder delivered and zeros after it, like a short inflate: the layer keeps
// every pixel that could be read.
Byte lh5Run(CBlockImage& image, sSize grid, std::int64_t first, Integer count, const Byte* packed,
            std::size_t n) {
  // The reader is told the full unpacked size of the run, and the loop then takes exactly that
  // much from it, one file block at a time: 4 blocks make 16384 bytes.
  TLh5Reader reader(packed, n, std::uint64_t(count) * kFileBlockBytes);
  for (Integer i = 0; i < count; ++i)
    if (Byte c = placeBlock(image, grid, first + i, reader.next(kFileBlockBytes)); c != 0) return c;
  return 0;
}

}  // namespace

// Needs at least 8 readable bytes at head. A wrong tag gives 16 and a wrong length 17, so the
// caller can tell a different chunk from one of another layout.
Byte checkChunkHeader(const Byte* head, std::string_view tag, Cardinal length) {
  if (checkChunkTag(head, tag) != 0) return 16;
  return getLE32(head + 4) == length ? 0 : 17;
}

// A length of zero or less is an empty text and succeeds without reading. A length beyond the rest
// of the stream gives 9 before the buffer is made, so a damaged length cannot cause a huge
// allocation.
Byte readAnsiText(TStream& stream, std::int64_t n, std::u16string& out,
                  const std::string& codePage) {
  out.clear();
  if (n <= 0) return 0;
  if (n > remaining(stream)) return 9;
  std::vector<Byte> buf;
  try {
    buf.assign(static_cast<std::size_t>(n) + 4, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (!stream.readAll(buf.data(), static_cast<std::size_t>(n))) return 9;
  out = decodeLegacyText(buf.data(), static_cast<std::size_t>(n), codePage);
  return 0;
}

// n counts bytes, not characters. The limits and status codes are those of readAnsiText, but no
// code page is involved.
Byte readWideText(TStream& stream, std::int64_t n, std::u16string& out) {
  out.clear();
  if (n <= 0) return 0;
  if (n > remaining(stream)) return 9;
  std::vector<Byte> buf;
  try {
    buf.assign(static_cast<std::size_t>(n) + 2, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (!stream.readAll(buf.data(), static_cast<std::size_t>(n))) return 9;
  out = decodeWideText(buf.data(), static_cast<std::size_t>(n));
  return 0;
}

// With size given, only the chunk's length in bytes, tag and length field included, is stored
// there and nothing is written. Otherwise the whole record is built in memory and written in one
// call.
Byte writeLayerHeader(TStream& stream, const CLayerData& layer, Cardinal* size) {
  const std::u16string title = utf8ToUtf16(layer.Caption());
  // Two bytes per UTF-16 unit and two for the terminator, rounded up to a multiple of 4: 3 units
  // need 8 bytes, 4 units need 12.
  const Cardinal area = (2 * static_cast<Cardinal>(title.size()) + 2 + 3) & ~3u;
  if (size != nullptr) {
    *size = 8 + kZlyHeaderSize + area;
    return 0;
  }
  std::vector<Byte> rec(8 + kZlyHeaderSize + area, 0);
  Byte* h = rec.data();
  std::memcpy(h, "ZLYR", 4);
  putLE32(h + 4, kZlyHeaderSize + area);
  putLE32(h + 8, static_cast<Cardinal>(layer.getIndex()));
  // Bit 0x10 is set for every layer; the others follow its state. A layer that is only visible and
  // locked gets 0x15.
  Word flags = 0x10;
  if (layer.Visible()) flags |= 0x1;
  if (layer.MaskProtected()) flags |= 0x2;
  if (layer.Locked()) flags |= 0x4;
  if (layer.ditherEnable()) flags |= 0x20;
  if (layer.IsExpand()) flags |= 0x80;
  if (layer.EffectTone()) flags |= 0x100;
  putLE16(h + 12, flags);
  h[14] = static_cast<Byte>(layer.mode());
  h[15] = layer.Opacity();
  const CBlockVMTC* img = layer.Image();
  // A layer without an image keeps zeros in the block, grid, size and colour fields, as the record
  // starts out cleared.
  if (img != nullptr) {
    putLE32(h + 16, static_cast<Cardinal>(img->BLOCK_UNIT));
    putLE32(h + 20, static_cast<Cardinal>(img->BLOCK_UNIT));
    putLE32(h + 24, static_cast<Cardinal>(img->repSize.x));
    putLE32(h + 28, static_cast<Cardinal>(img->repSize.y));
    putLE32(h + 32, static_cast<Cardinal>(img->Width()));
    putLE32(h + 36, static_cast<Cardinal>(img->Height()));
    putLE32(h + 56, img->initColor.word());
  }
  putLE32(h + 40, static_cast<Cardinal>(layer.ViewPos().x));
  putLE32(h + 44, static_cast<Cardinal>(layer.ViewPos().y));
  putLE32(h + 48, static_cast<Cardinal>(layer.viewSize().x));
  putLE32(h + 52, static_cast<Cardinal>(layer.viewSize().y));
  // The stated length is the text's bytes plus one, so 3 units give 7 although the area holds 8.
  // The loop below writes the units only; terminator and padding are the zeros already there.
  putLE16(h + 60, static_cast<Word>(2 * title.size() + 1));
  putLE16(h + 62, layer.mode() <= LM_STD ? 0 : 1);
  h[64] = layer.Dither();
  h[65] = static_cast<Byte>(layer.getGroupLevel());
  h[66] = layer.isClipped() ? 1 : 0;
  h[67] = static_cast<Byte>(layer.LayerType());
  putLE32(h + 68, layer.DitherState().val);
  putLE16(h + 72, static_cast<Word>(layer.getLinkIndex()));
  h[74] = static_cast<Byte>(layer.SheetColor());
  putLE32(h + 75, layer.CustomSheetColor());
  for (std::size_t i = 0; i < title.size(); ++i) putLE16(h + 80 + 2 * i, title[i]);
  return stream.writeAll(rec.data(), rec.size()) ? 0 : 8;
}

namespace {

// The characters' records and outlines, with total bytes (each character's record size plus
// its outline); false when an outline does not fit its 16-bit count.
struct PackedText {
  std::vector<Byte> bytes;  // each record (without tag and length) and its outline
  // One entry more than there are characters: character i occupies the bytes from offsets[i] up to
  // offsets[i + 1], and the last entry is the end of the data.
  std::vector<std::size_t> offsets;
  Cardinal total = 0;
};

bool packText(const TFontList& list, const std::string& codePage, PackedText& out) {
  for (Integer i = 0; i < list.count(); ++i) {
    const TEditTextData* e = list.get(i);
    const std::int64_t ob = charOutlineBytes(*e);
    if (ob < 0) return false;
    // Kept as an index, since the resize may move the buffer and would leave an earlier pointer
    // dangling.
    const std::size_t at = out.bytes.size();
    out.offsets.push_back(at);
    out.bytes.resize(at + kCharRecordBytes + static_cast<std::size_t>(ob));
    if (!packCharRecord(*e, out.bytes.data() + at, codePage)) return false;
    packOutline(e->outline, out.bytes.data() + at + kCharRecordBytes);
  }
  out.offsets.push_back(out.bytes.size());
  return true;
}

// Both lengths come from the caller because the two text writers frame the characters differently;
// the other fields are the same for both.
void textHead(Byte* h, const CLayerData& layer, const TFontList& list, Cardinal length,
              Cardinal textLength) {
  std::memset(h, 0, kTextHeadSize);
  std::memcpy(h, "ZLTC", 4);
  putLE32(h + 4, length);
  putLE32(h + 8, static_cast<Cardinal>(layer.textDstPos().x));
  putLE32(h + 12, static_cast<Cardinal>(layer.textDstPos().y));
  const sBox b = layer.textBox();
  putLE32(h + 16, static_cast<Cardinal>(b.x));
  putLE32(h + 20, static_cast<Cardinal>(b.y));
  putLE32(h + 24, static_cast<Cardinal>(b.w));
  putLE32(h + 28, static_cast<Cardinal>(b.h));
  putLE32(h + 32, static_cast<Cardinal>(list.count()));
  putLE16(h + 36, static_cast<Word>(list.FAlign));
  putLE16(h + 38, list.FVert ? 1 : 0);
  putLE32(h + 40, 1);
  putLE32(h + 44, textLength);
}

}  // namespace

// Writes head and characters as a single chunk. A layer that is not a text layer succeeds with
// nothing written and *size untouched, so the caller must give it a value beforehand. The text is
// packed even when only the size is asked for, so a text that cannot be packed already fails then.
Byte writeTextLayerData(TStream& stream, const CLayerData& layer, Cardinal* size,
                        const std::string& codePage) {
  if (!layer.isTextLayer()) return 0;
  static const TFontList empty;
  const TFontList& list = layer.textList() != nullptr ? *layer.textList() : empty;
  PackedText text;
  if (!packText(list, codePage, text)) return 8;
  const Cardinal S = static_cast<Cardinal>(text.bytes.size());
  if (size != nullptr) {
    *size = kTextHeadSize + S;
    return 0;
  }
  Byte h[kTextHeadSize];
  // The chunk's length leaves out its tag and length field: 40 bytes of head fields and then all
  // the characters.
  textHead(h, layer, list, 40 + S, S);
  if (!stream.writeAll(h, sizeof h) || !stream.writeAll(text.bytes.data(), S)) return 8;
  return 0;
}

// Writes the head as a chunk of its own and each character as a ZLCC chunk after it. Unlike
// writeTextLayerData it does not test the layer's kind; a layer without a text list yields a head
// with a count of 0.
Byte writeTextLayerChunks(TStream& stream, const CLayerData& layer, const std::string& codePage) {
  static const TFontList empty;
  const TFontList& list = layer.textList() != nullptr ? *layer.textList() : empty;
  PackedText text;
  if (!packText(list, codePage, text)) return 8;
  // Each character adds 8 bytes for the tag and length of its own chunk.
  const Cardinal textLength = static_cast<Cardinal>(text.bytes.size()) + 8 * list.count();
  Byte h[kTextHeadSize];
  textHead(h, layer, list, 40, textLength);
  if (!stream.writeAll(h, sizeof h)) return 8;
  for (Integer i = 0; i < list.count(); ++i) {
    Byte ch[8];
    std::memcpy(ch, "ZLCC", 4);
    // The length covers the fixed record only. The outline follows outside it, so stepping on by
    // this length alone lands on the outline and not on the next chunk.
    putLE32(ch + 4, kCharRecordBytes);
    const std::size_t a = text.offsets[std::size_t(i)], b = text.offsets[std::size_t(i) + 1];
    if (!stream.writeAll(ch, 8) || !stream.writeAll(text.bytes.data() + a, b - a)) return 8;
  }
  return 0;
}

// Only images whose blocks have the file's block size can be written, others give 22;
// readBlockChunk also takes images with blocks of 128.
Byte writeBlockData(TStream& stream, const CBlockVMTC& image) {
  if (image.BLOCK_UNIT != kFileBlockEdge) return 22;
  return writeBlockRuns(stream, image, "ZBIM", kFileBlockEdge);
}

// Reads one run, starting at block first, and leaves the stream at the chunk's end. n stays 0
// unless the whole run was placed, though a failure during placing may already have changed the
// image.
Byte readBlockChunk(TStream& stream, CBlockImage& image, sSize grid, std::int64_t first,
                    std::int64_t blocksLeft, Integer& n) {
  n = 0;
  Byte h[kBlockChunkHeadSize];
  if (!stream.readAll(h, sizeof h)) return 9;
  if (checkChunkTag(h, "ZBIM") != 0) return 16;
  if (static_cast<Integer>(getLE32(h + 8)) != kFileBlockEdge ||
      static_cast<Integer>(getLE32(h + 12)) != kFileBlockEdge)
    return 22;
  if (image.pixelBytes != 4 || image.unitSize.x != image.unitSize.y ||
      (image.BLOCK_UNIT != kFileBlockEdge && image.BLOCK_UNIT != 128))
    return 22;
  const Byte kind = h[16];
  if (kind != 1 && kind != 2 && kind != 3) return 24;
  // The stated length includes 32 bytes of head, so L is what follows. A length below 32 makes L
  // negative, and the tests of the payload against L then refuse it.
  const std::int64_t L = std::int64_t(getLE32(h + 4)) - 32;
  // Read as signed, so a count of 2^31 or more turns negative and is refused with the zero count
  // below.
  const std::int64_t count = static_cast<Integer>(getLE32(h + 20));
  const std::int64_t packed = getLE32(h + 24), raw = getLE32(h + 28);
  if (count <= 0) return 23;
  // A run past the last block of the grid.
  if (count > blocksLeft) return 25;
  const std::int64_t end = stream.position() + L;
  // Kind 2 holds one 32-bit colour per block, kind 3 a deflate stream and kind 1 LH5 data.
  if (kind == 2) {
    if (4 * count > L) return 25;
    if (4 * count > remaining(stream)) return 9;
    std::vector<Byte> words;
    try {
      words.resize(static_cast<std::size_t>(4 * count));
    } catch (const std::bad_alloc&) {
      return 1;
    }
    if (!stream.readAll(words.data(), words.size())) return 9;
    for (std::int64_t i = 0; i < count; ++i)
      if (Byte c = placeColour(image, grid, first + i, getLE32(words.data() + 4 * i)); c != 0)
        return c;
    if (!skipTo(stream, end)) return 9;
    n = static_cast<Integer>(count);
    return 0;
  }
  // The unpacked size must match the block count exactly: 3 blocks need 12288 bytes.
  if (count * kFileBlockBytes != raw || packed < 1 || packed > L) return 25;
  // A stated size that so few packed bytes cannot yield is refused before anything is made.
  if (kind == 3 ? raw > kDeflateMaxRatio * packed
                : std::uint64_t(raw) > lh5MaxUnpacked(static_cast<std::size_t>(packed)))
    return 25;
  if (packed > remaining(stream)) return 9;
  std::vector<Byte> in;
  try {
    in.resize(static_cast<std::size_t>(packed));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (!stream.readAll(in.data(), in.size())) return 9;
  // The packed bytes are in memory by now, so the stream can move on before decoding; a chunk cut
  // short is thus refused before any of its blocks is placed.
  if (!skipTo(stream, end)) return 9;
  const Integer blocks = static_cast<Integer>(count);
  if (Byte c = kind == 3 ? inflateRun(image, grid, first, blocks, in.data(), in.size())
                         : lh5Run(image, grid, first, blocks, in.data(), in.size());
      c != 0)
    return c;
  n = static_cast<Integer>(count);
  return 0;
}

// Runs may break anywhere, even inside a grid row. In a grid of 10 by 8, a first run of 50 blocks
// makes the next start at block 50, column 0 of row 5. The loop ends because a successful chunk
// places at least one block and no more than are left.
Byte readBlockData(TStream& stream, CBlockImage& image, sSize grid) {
  if (grid.x <= 0 || grid.y <= 0) return 25;
  std::int64_t left = std::int64_t(grid.x) * grid.y;
  std::int64_t done = 0;
  while (left > 0) {
    Integer n = 0;
    if (Byte c = readBlockChunk(stream, image, grid, done, left, n); c != 0) return c;
    done += n;
    left -= n;
  }
  return 0;
}

// The caller's bits 0x1 and 0x2 select the layer and mask fields; the state bits are added here.
// With both selected, the canvas colour shown, no pattern and masks off, flags 3 is stored as
// 0x303.
Byte writePaperHeader(TStream& stream, TPaper& paper, Cardinal flags) {
  Byte h[kPaperHeaderSize] = {};
  std::memcpy(h, "ZPIM", 4);
  putLE32(h + 4, 48);
  putLE32(h + 8, static_cast<Cardinal>(paper.PaperSize().x));
  putLE32(h + 12, static_cast<Cardinal>(paper.PaperSize().y));
  putLE32(h + 16, 3);
  putLE16(h + 20, 6);
  putLE16(h + 22, 711);
  // This bit is inverted: it is set when the canvas colour is hidden, whereas 0x80 is set when the
  // pattern is shown.
  if (!paper.isVisCanvasColor()) flags |= 0x40;
  if (paper.isVisBGPattern()) flags |= 0x80;
  if ((flags & 0x1) != 0) {
    const CLayerMngr* lm = paper.__getLayerMngr();
    putLE16(h + 32, static_cast<Word>(paper.ActiveLayer()));
    putLE16(h + 40, static_cast<Word>(paper.getLayerCount()));
    putLE16(h + 42, static_cast<Word>(lm != nullptr ? lm->TotalNumber() : 0));
    flags |= 0x100;
  }
  if ((flags & 0x2) != 0) {
    const CMaskMngr* mm = paper.__getMaskMngr();
    // Without a mask manager the index and counts stay zero, but the mask bits are still set.
    if (mm != nullptr) {
      putLE16(h + 34, static_cast<Word>(mm->getCurIndex()));
      putLE16(h + 44, static_cast<Word>(mm->getMaskCount()));
      putLE16(h + 46, static_cast<Word>(mm->TotalNumber()));
    }
    if (paper.isMaskEnable()) flags |= 0x20;
    if (paper.isMaskVisible()) flags |= 0x10;
    flags |= 0x200;
  }
  // Stored only now, since both sections above add bits to flags.
  putLE32(h + 24, flags);
  putLE32(h + 28, paper.CanvasColor());
  putLE16(h + 36, static_cast<Word>(paper.PaperDPI()));
  return stream.writeAll(h, sizeof h) ? 0 : 8;
}

}  // namespace vg
