/*
 * Saves the selections of a document as records on a stream and reads them back. On the way out a
 * header and title are built in memory and written, then the image follows as block runs; a
 * failure returns the stream to the record's start. On the way in, loadMask starts just behind the
 * tag and length, builds the mask object, and loadMaskBlocks feeds it run by run through
 * readMaskBlockRun, which unpacks and places the blocks. Results travel as byte codes, and the
 * document's list is touched only after the whole image has been read.
 */
#include "layers/maskRecords.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codec/blockRuns.h"
#include "codec/lh5.h"
#include "layers/maskMngr.h"
#include "platform/warning.h"

namespace vg {

namespace {

// One stored block is 64 * 64 = 4096 bytes, since a mask pixel takes one byte.
constexpr Integer kBlockBytes = kMaskRunEdge * kMaskRunEdge;

// The first %s takes a and any later one takes b; %d prints the number. A message with a single
// text therefore passes an empty b.
std::u16string formatCode(std::u16string_view fmt, std::u16string_view a, std::u16string_view b,
                          Integer code) {
  // Format of "%s ("%s") ..." with two texts and one number, as the message table holds it.
  std::u16string out;
  Integer arg = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == u'%' && i + 1 < fmt.size()) {
      const char16_t k = fmt[++i];
      if (k == u's') {
        out += arg++ == 0 ? a : b;
        continue;
      }
      if (k == u'd') {
        for (char c : std::to_string(code)) out.push_back(static_cast<char16_t>(c));
        continue;
      }
      // An unknown conversion is kept as written: i already stands on the letter, so the percent
      // sign goes out here and the letter just below.
      out.push_back(u'%');
    }
    out.push_back(fmt[i]);
  }
  return out;
}

constexpr std::u16string_view kSavingFmt = u"%sを保存しています...";
constexpr std::u16string_view kLoadingFmt = u"%sをロードしています...";
constexpr std::u16string_view kSaveFailedFmt = u"%s (\"%s\") の保存に失敗しました (err=%d)";
constexpr std::u16string_view kMaskWord = u"選択範囲";

// Remembers where a record began and cuts the stream back there unless released.
class CutBack {
 public:
  explicit CutBack(TStream& s) : m_s(s), m_pos(s.position()) {}
  // Hands the code through so a caller can cut and return in one expression. There is no
  // destructor to do the cutting, so every exit after the first write has to pass through here.
  Byte finish(Byte code) {
    if (code != 0) {
      m_s.seek(m_pos);
      m_s.truncate(m_pos);
    }
    return code;
  }

 private:
  TStream& m_s;
  std::int64_t m_pos;
};

// Skips n bytes of the stream; false when they are not there.
bool skip(TStream& s, std::int64_t n) {
  // The sum is made in 64 bits, so a 32-bit length from the file cannot wrap it.
  const std::int64_t to = s.position() + n;
  return n >= 0 && to <= s.size() && s.seek(to);
}

// The block image's block at block column bx, row by of the stored 64-edge grid, as a pack
// and the piece's offset inside it; nil when the image has no such block or it cannot be
// committed.
psBlockPack pieceBlock(CBlockImage& image, Integer bx, Integer by, bool commit, TPoint& ofs) {
  // Block indexes are turned into pixel positions in 64 bits, because times 64 they may exceed an
  // Integer.
  const std::int64_t px = std::int64_t(bx) * kMaskRunEdge, py = std::int64_t(by) * kMaskRunEdge;
  if (px >= image.Width() || py >= image.Height()) return nullptr;
  const Integer sh = image.BLOCK_SHIFT;
  psBlockPack p =
      image.seekBlockBP(static_cast<Integer>(px >> sh), static_cast<Integer>(py >> sh), false);
  if (p == nullptr) return nullptr;
  if (commit && !image.commitBlock(p)) return nullptr;
  // With image blocks of edge 256, stored column 5 starts at pixel 320, which is block 1 at offset
  // 64.
  ofs = {static_cast<Integer>(px & image.BLOCK_UNIT_MASK),
         static_cast<Integer>(py & image.BLOCK_UNIT_MASK)};
  return p;
}

// How many run blocks the image holds.
std::int64_t runBlocksIn(const CBlockImage& image) {
  // Rounds up so a partly filled last block counts: a side of 100 gives (100 + 63) / 64 = 2.
  const auto blocks = [](Integer side) {
    return (std::int64_t(side) + kMaskRunEdge - 1) / kMaskRunEdge;
  };
  return blocks(image.Width()) * blocks(image.Height());
}

// Copies unpacked blocks into the image, count of them starting at row-major index first. raw must
// hold count * 4096 bytes and across must be positive. With across 3, index 7 goes to column 1,
// row 2. Blocks placed before a failure stay in the image.
Byte placePacked(CBlockImage& image, Integer across, std::int64_t first, Integer count,
                 const Byte* raw) {
  for (Integer i = 0; i < count; ++i) {
    const std::int64_t b = first + i;
    const Integer bx = static_cast<Integer>(b % across), by = static_cast<Integer>(b / across);
    const Byte* src = raw + std::size_t(i) * kBlockBytes;
    // With equal edges a stored block is exactly one image block, so one copy does; a larger image
    // block takes the piece row by row further down.
    if (image.BLOCK_UNIT == kMaskRunEdge) {
      psBlockPack p = image.seekBlockBP(bx, by, false);
      if (p == nullptr) return 34;
      if (!image.commitBlock(p)) return 26;
      std::memcpy(p->vAddr, src, kBlockBytes);
      continue;
    }
    TPoint ofs;
    psBlockPack p = pieceBlock(image, bx, by, true, ofs);
    if (p == nullptr) return 26;
    // Keeps the row copies inside a pack that is smaller than the piece would need.
    if (ofs.x + kMaskRunEdge > p->size.x || ofs.y + kMaskRunEdge > p->size.y) return 33;
    Byte* dst = static_cast<Byte*>(p->vAddr);
    // Source rows lie 64 bytes apart, destination rows as far apart as the pack is wide.
    for (Integer r = 0; r < kMaskRunEdge; ++r)
      std::memcpy(dst + std::size_t(ofs.y + r) * std::size_t(p->size.x) + std::size_t(ofs.x),
                  src + r * kMaskRunEdge, kMaskRunEdge);
  }
  return 0;
}

// Gives each block one colour, read from four little-endian bytes per block. Placement follows the
// same index arithmetic as placePacked.
Byte placeUniform(CBlockImage& image, Integer across, std::int64_t first, Integer count,
                  const Byte* words) {
  for (Integer i = 0; i < count; ++i) {
    const std::int64_t b = first + i;
    const Integer bx = static_cast<Integer>(b % across), by = static_cast<Integer>(b / across);
    const Cardinal w = getLE32(words + 4 * i);
    if (image.BLOCK_UNIT == kMaskRunEdge) {
      psBlockPack p = image.seekBlockBP(bx, by, false);
      if (p == nullptr) return 34;
      p->bgCol.setWord(w);
      // An uncommitted block needs nothing but its background word, which saves its memory. One
      // that already has pixels must have them overwritten too, with the low byte as the mask
      // value.
      if (p->commit) std::memset(p->vAddr, Byte(w), p->vLength);
      continue;
    }
    TPoint ofs;
    // A 64-edge piece covers just part of a larger block, so the background word cannot express it
    // and the block has to be committed.
    psBlockPack p = pieceBlock(image, bx, by, true, ofs);
    if (p == nullptr) return 34;
    if (ofs.x + kMaskRunEdge > p->size.x || ofs.y + kMaskRunEdge > p->size.y) return 33;
    Byte* dst = static_cast<Byte*>(p->vAddr);
    for (Integer r = 0; r < kMaskRunEdge; ++r)
      std::memset(dst + std::size_t(ofs.y + r) * std::size_t(p->size.x) + std::size_t(ofs.x),
                  Byte(w), kMaskRunEdge);
  }
  return 0;
}

// Inflates exactly raw bytes from the packed ones; false on any other outcome.
bool inflateExactly(const Byte* packed, std::size_t n, Byte* raw, std::size_t rawSize) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Byte*>(packed);
  // Both sizes come from 32-bit fields of the run header, so the narrowing loses nothing.
  z.avail_in = static_cast<uInt>(n);
  z.next_out = raw;
  z.avail_out = static_cast<uInt>(rawSize);
  // Z_FINISH asks for the whole stream in one call. Data that would overrun the buffer does not
  // reach Z_STREAM_END, and data that ends early fails the total_out test.
  const int r = inflate(&z, Z_FINISH);
  const bool ok = r == Z_STREAM_END && z.total_out == rawSize;
  inflateEnd(&z);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Writing

Byte saveMaskBlocks(TStream& stream, const CBlockVCH& image) {
  return writeBlockRuns(stream, image, "ZBMK", kMaskRunEdge);
}

// Header and title go out as one buffer, then the image runs if there are any. Codes: 8 for a
// failed write, 30 for an image of another block edge, 3 for an exception, otherwise what the run
// writer answers.
Byte saveMaskRecord(TStream& stream, sSize paperSize, const CMaskData* md) {
  CutBack cut(stream);
  try {
    const std::u16string& title = md->Caption();
    // Two bytes per UTF-16 unit plus one, then rounded up to a multiple of four: 3 units give 7
    // and an area of 8. The buffer starts zeroed, so the bytes behind the title are zero.
    const Cardinal nameLength = 2 * static_cast<Cardinal>(title.size()) + 1;
    const Cardinal area = (nameLength + 3) & ~3u;
    std::vector<Byte> rec(kMaskRecordHeaderSize + area, 0);
    Byte* h = rec.data();
    std::memcpy(h, "ZMSK", 4);
    // The length counts what follows the tag and the length itself: 80 - 8 = 72 header bytes plus
    // the title area. loadMask subtracts the same 72 to find the area.
    putLE32(h + 4, 72 + area);
    putLE32(h + 8, static_cast<Cardinal>(md->getIndex()));
    const CBlockVCH* img = md->hasMask() ? md->Image() : nullptr;
    // loadMask tests the lowest bit of this field to decide whether block runs follow.
    putLE16(h + 12, img != nullptr ? 1 : 0);
    if (img != nullptr) {
      putLE32(h + 16, static_cast<Cardinal>(img->BLOCK_UNIT));
      putLE32(h + 20, static_cast<Cardinal>(img->BLOCK_UNIT));
      // The block grid; loadMask hands it to loadMaskBlocks, which reads runs until this many
      // blocks are placed.
      putLE32(h + 24, static_cast<Cardinal>(img->repSize.x));
      putLE32(h + 28, static_cast<Cardinal>(img->repSize.y));
      putLE32(h + 32, static_cast<Cardinal>(img->Width()));
      putLE32(h + 36, static_cast<Cardinal>(img->Height()));
      putLE32(h + 40, static_cast<Cardinal>(md->viewPos().x));
      putLE32(h + 44, static_cast<Cardinal>(md->viewPos().y));
    }
    putLE32(h + 48, static_cast<Cardinal>(paperSize.x));
    putLE32(h + 52, static_cast<Cardinal>(paperSize.y));
    putLE16(h + 60, static_cast<Word>(nameLength));
    for (std::size_t i = 0; i < title.size(); ++i) putLE16(h + 80 + 2 * i, title[i]);
    if (!stream.writeAll(rec.data(), rec.size())) return cut.finish(8);
    if (img == nullptr) return cut.finish(0);
    // The header is already on the stream here, so finish has to take it off again.
    if (img->BLOCK_UNIT != kMaskRunEdge) return cut.finish(30);
    return cut.finish(saveMaskBlocks(stream, *img));
  } catch (...) {
    return cut.finish(3);
  }
}

Integer saveMasks(TStream& stream, IPaperHost& paper, TProgressDlg* dlg) {
  CMaskMngr* list = paper.maskMngr();
  if (list == nullptr) return 0;
  Integer written = 0;
  for (Integer i = 0; i < list->getMaskCount(); ++i) {
    const CMaskData* md = list->getMask(i);
    processPendingMessages();
    progressSetMsg2(dlg, formatCode(kSavingFmt, md->Caption(), {}, 0));
    const Byte code = saveMaskRecord(stream, paper.paperSize(), md);
    if (code != 0)
      showWarning(formatCode(kSaveFailedFmt, kMaskWord, md->Caption(), code));
    else
      ++written;
    // A failed record advances the progress as well, so the bar keeps step with the list.
    progressIncStep(dlg, 1);
  }
  return written;
}

// ---------------------------------------------------------------------------------------
// Reading

Byte readMaskBlockRun(TStream& stream, CBlockImage& image, Integer across, TPoint start,
                      std::int64_t blocksLeft, Integer& n) {
  // Cleared first, so a run that fails reports no blocks placed.
  n = 0;
  Byte h[kMaskBlockRunHeaderSize];
  if (!stream.readAll(h, sizeof(h))) return 9;
  if (checkChunkTag(h, "ZBMK") != 0) return 16;
  if (static_cast<Integer>(getLE32(h + 8)) != kMaskRunEdge ||
      static_cast<Integer>(getLE32(h + 12)) != kMaskRunEdge || image.pixelBytes != 1 ||
      image.unitSize.x != image.unitSize.y ||
      (image.BLOCK_UNIT != kMaskRunEdge && image.BLOCK_UNIT != 256))
    return 30;
  const Byte kind = h[16];
  if (kind != 1 && kind != 2 && kind != 3) return 32;
  const std::int64_t length = getLE32(h + 4);
  // The length excludes tag and length field, so 32 of the 40 header bytes are in it and the rest
  // is payload. Two uniform blocks have length 40 and L = 8.
  const std::int64_t L = length - 32;
  // Going through a signed Integer turns counts of 2^31 and more negative, and the test below
  // refuses them.
  const std::int64_t count = static_cast<Integer>(getLE32(h + 20));
  const std::int64_t packed = getLE32(h + 24), rawSize = getLE32(h + 28);
  if (count <= 0) return 31;
  if (L < 0) return 33;
  if (across <= 0 || count > blocksLeft) return 34;
  // Each block of a run lands in a block of its own inside the image, so a run longer than the
  // image has blocks fails when placed: refused before its words or pixels are allocated (the
  // header can claim gigabytes).
  if (count > runBlocksIn(image)) return 34;
  // Row-major index of the run's first block: start (2, 1) with across 5 gives 7.
  const std::int64_t first = std::int64_t(start.y) * across + start.x;
  if (kind == 2) {
    if (4 * count < 1 || 4 * count > L) return 33;
    std::vector<Byte> words;
    try {
      words.resize(static_cast<std::size_t>(4 * count));
    } catch (const std::bad_alloc&) {
      return 1;
    }
    if (4 * count > stream.size() - stream.position() ||
        !stream.readAll(words.data(), words.size()))
      return 9;
    // Passes over payload bytes beyond the words, so the next run header is read from the right
    // place.
    if (!skip(stream, L - 4 * count)) return 9;
    if (Byte c = placeUniform(image, across, first, static_cast<Integer>(count), words.data());
        c != 0)
      return c;
    n = static_cast<Integer>(count);
    return 0;
  }
  // The unpacked size must match the block count exactly, 65536 bytes for 16 blocks, because
  // placePacked reads that much without further checks.
  if (std::int64_t(kBlockBytes) * count != rawSize || packed < 1 || packed > L) return 33;
  if (packed > stream.size() - stream.position()) return 9;
  std::vector<Byte> in, raw;
  try {
    in.resize(static_cast<std::size_t>(packed));
    raw.assign(static_cast<std::size_t>(rawSize), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (!stream.readAll(in.data(), in.size())) return 9;
  // The stream moves to the end of the run before decoding, so a decode failure does not change
  // where it stands.
  if (!skip(stream, L - packed)) return 9;
  const bool ok = kind == 1 ? lh5Decompress(in.data(), in.size(), raw.data(), raw.size()) == 0
                            : inflateExactly(in.data(), in.size(), raw.data(), raw.size());
  if (!ok) return 33;
  if (Byte c = placePacked(image, across, first, static_cast<Integer>(count), raw.data()); c != 0)
    return c;
  n = static_cast<Integer>(count);
  return 0;
}

Byte loadMaskBlocks(TStream& stream, CBlockImage& image, sSize grid) {
  if (grid.x <= 0 || grid.y <= 0) return 0;
  std::int64_t left = std::int64_t(grid.x) * grid.y;
  std::int64_t done = 0;
  // A successful run places at least one block and at most left, so the loop ends with left at
  // exactly 0.
  while (left > 0) {
    const TPoint start{static_cast<Integer>(done % grid.x), static_cast<Integer>(done / grid.x)};
    Integer n = 0;
    if (Byte c = readMaskBlockRun(stream, image, grid.x, start, left, n); c != 0) return c;
    done += n;
    left -= n;
  }
  return 0;
}

Byte loadMask(TStream& stream, IPaperHost& paper, Cardinal length, const SPaperReadContext& ctx,
              TProgressDlg* dlg) {
  try {
    // The caller consumed the first 8 bytes; leaving room for them keeps the offsets equal to
    // those in saveMaskRecord.
    Byte h[kMaskRecordHeaderSize] = {};
    if (!stream.readAll(h + 8, kMaskRecordHeaderSize - 8)) return 9;
    if (getLE16(h + 62) != 0) return 12;
    const std::int64_t area = std::int64_t(length) - 72;
    // Even an empty title is written with an area of 4 bytes, so a smaller length is refused.
    if (area <= 0) return 1;
    if (area > stream.size() - stream.position()) return 9;
    std::vector<Byte> title(static_cast<std::size_t>(area));
    if (!stream.readAll(title.data(), title.size())) return 9;
    const std::u16string caption =
        ctx.version > 1 ? decodeWideText(title.data(), title.size())
                        : decodeLegacyText(title.data(), title.size(), ctx.legacyCodePage);
    const Integer index = static_cast<Integer>(getLE32(h + 8));
    const bool hasImage = (getLE16(h + 12) & 1) != 0;
    const Integer w = static_cast<Integer>(getLE32(h + 32)),
                  ht = static_cast<Integer>(getLE32(h + 36));
    std::unique_ptr<CMaskData> md;
    if (hasImage) {
      // Checked before the constructor, which is handed these sizes to make the image.
      if (w <= 0 || ht <= 0 || w > kMaskRecordMaxSide || ht > kMaskRecordMaxSide) return 29;
      md = std::make_unique<CMaskData>(index, w, ht);
      if (!md->hasMask()) return 29;
    } else {
      md = std::make_unique<CMaskData>(index);
    }
    md->setViewPos({static_cast<Integer>(getLE32(h + 40)), static_cast<Integer>(getLE32(h + 44))});
    md->setCaption(caption);
    progressSetMsg2(dlg, formatCode(kLoadingFmt, caption, {}, 0));
    if (hasImage) {
      const sSize grid{static_cast<Integer>(getLE32(h + 24)),
                       static_cast<Integer>(getLE32(h + 28))};
      // On failure md is destroyed here with its partly filled image, and the list has not
      // changed.
      if (Byte c = loadMaskBlocks(stream, *md->Image(), grid); c != 0) return c;
      md->Image()->shrinkMemory();
      md->updateMipmap();
    }
    CMaskMngr* list = paper.maskMngr();
    if (list == nullptr) return 28;
    list->updatePreview(md.get());
    // Runs while the new mask is still outside the list, so its index from the file is not part of
    // this renumbering.
    list->renumberIndex();
    // Ownership moves to the list here, which is why the preview is made earlier.
    if (list->insertAt(list->getMaskCount(), std::move(md)) < 0) return 35;
    progressIncStep(dlg, 1);
    return 0;
  } catch (...) {
    return 3;
  }
}

}  // namespace vg
