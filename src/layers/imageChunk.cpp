/*
 * Stores one raster as a tagged chunk and reads it back. Writing puts out a provisional head,
 * packs straight into the stream, scrambles in place if asked, pads, and then returns to fill in
 * the real sizes, so the stream has to be seekable. Reading checks the stated sizes against each
 * other and against the stream before allocating, then unscrambles in memory and unpacks. The
 * thumbnail functions build on this pair, reducing a merged paper image or walking a stream's
 * chunks to find one. Results are byte codes, 0 for success.
 */
#include "layers/imageChunk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "codec/chunkUtil.h"
#include "codec/lh5.h"

namespace vg {

void SImageChunkDesc::store(Byte* p) const {
  // The fields fill 32 of the 40 bytes; clearing first makes the last 8 zero instead of leftover
  // memory.
  std::memset(p, 0, kImageChunkDescSize);
  putLE16(p, mode);
  putLE16(p + 2, kind);
  p[4] = group;
  p[5] = key;
  p[6] = stride;
  p[7] = tail;
  putLE32(p + 8, static_cast<Cardinal>(refSize.x));
  putLE32(p + 12, static_cast<Cardinal>(refSize.y));
  putLE32(p + 16, static_cast<Cardinal>(imgSize.x));
  putLE32(p + 20, static_cast<Cardinal>(imgSize.y));
  putLE32(p + 24, packedSize);
  putLE32(p + 28, rawSize);
}

SImageChunkDesc SImageChunkDesc::load(const Byte* p) {
  SImageChunkDesc d;
  d.mode = getLE16(p);
  d.kind = getLE16(p + 2);
  d.group = p[4];
  d.key = p[5];
  d.stride = p[6];
  d.tail = p[7];
  // Nothing is checked here. A stored side above 2147483647 turns negative, which readImageChunk
  // refuses.
  d.refSize = {static_cast<Integer>(getLE32(p + 8)), static_cast<Integer>(getLE32(p + 12))};
  d.imgSize = {static_cast<Integer>(getLE32(p + 16)), static_cast<Integer>(getLE32(p + 20))};
  d.packedSize = getLE32(p + 24);
  d.rawSize = getLE32(p + 28);
  return d;
}

// With these values groups of 7 bytes are reversed, every third byte is combined with the key, and
// 4 tail bytes follow the data.
SImageChunkDesc scrambledDesc(SImageChunkDesc d) {
  d.mode = 2;
  d.group = 7;
  d.key = 0x5A;
  d.stride = 2;
  d.tail = 4;
  return d;
}

// ---------------------------------------------------------------------------------------
// The scrambler

namespace {

void reverseGroups(Byte* p, std::size_t n, Byte g) {
  // Besides skipping pointless work, this keeps a group of 0 from looping without end.
  if (g <= 1) return;
  // Bytes short of a whole group stay in place: a 16384-byte piece has 2340 groups of 7 and 4
  // bytes left over.
  for (std::size_t i = 0; i + g <= n; i += g) std::reverse(p + i, p + i + g);
}

void combineKey(Byte* p, std::size_t n, Byte key, Byte stride) {
  if (key == 0) return;
  // The complement is what gets applied, so key 0x5A combines as 0xA5. A stride of 2 touches bytes
  // 0, 3, 6 and so on.
  const Byte k = static_cast<Byte>(~key);
  for (std::size_t i = 0; i < n; i += std::size_t(stride) + 1) p[i] ^= k;
}

}  // namespace

// Each step undoes itself when repeated, so unscrambling runs the same two in the opposite order.
// Swapping them on one side would put the key on the wrong bytes.
void scramblePiece(Byte* p, std::size_t n, Byte group, Byte key, Byte stride, bool scramble) {
  if (scramble) {
    reverseGroups(p, n, group);
    combineKey(p, n, key, stride);
  } else {
    combineKey(p, n, key, stride);
    reverseGroups(p, n, group);
  }
}

Byte scrambleChunkData(TStream& stream, std::int64_t start, const SScrambleParams& prm,
                       bool scramble) {
  const std::int64_t E = stream.position();
  if (!stream.seek(start)) return 9;
  // When unscrambling, n counts the tail too, so 104 bytes with a tail of 4 leave 100 to restore.
  std::int64_t left = scramble ? std::int64_t(prm.n) : std::int64_t(prm.n) - prm.tail;
  std::int64_t at = start;
  while (left > 0) {
    // Groups and key spacing start afresh with each piece, so writer and reader must use the same
    // work size or the data will not come back.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, prm.workSize));
    if (!stream.seek(at) || !stream.readAll(prm.work, piece)) return 9;
    scramblePiece(prm.work, piece, prm.group, prm.key, prm.stride, scramble);
    if (!stream.seek(at) || !stream.writeAll(prm.work, piece)) return 8;
    at += static_cast<std::int64_t>(piece);
    left -= static_cast<std::int64_t>(piece);
  }
  if (!stream.seek(E)) return 8;
  // The tail is whatever begins the work buffer after the last piece. Its content carries nothing,
  // as reading just drops it.
  if (scramble && prm.tail > 0 &&
      !stream.writeAll(prm.work, std::min<Cardinal>(prm.tail, prm.workSize)))
    return 8;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Writing

Byte writeImageChunk(TStream& stream, SImageChunkDesc desc, const Byte* data) {
  if ((desc.mode & 0xFF) != 1 && (desc.mode & 0xFF) != 2) return 14;
  const bool scrambled = (desc.mode & 0xFF) == 2;
  Byte head[kImageChunkHeaderSize];
  std::memcpy(head, "ZTNL", 4);
  putLE32(head + 4, 40);
  desc.store(head + 8);
  const std::int64_t H = stream.position();
  // This head reserves the space; its length and packed size are provisional until the data is
  // written.
  if (!stream.writeAll(head, sizeof(head))) return 8;
  std::vector<Byte> work;
  try {
    work.assign(kImageChunkWork, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const std::int64_t D = stream.position();
  Cardinal packed = lh5CompressToStream(data, desc.rawSize, work.data(), work.size(), stream);
  if (packed == 0) return 8;
  if (scrambled) {
    const SScrambleParams prm{packed,   work.data(), kImageChunkWork, desc.group,
                              desc.key, desc.stride, desc.tail};
    if (Byte c = scrambleChunkData(stream, D, prm, true); c != 0) return c;
    packed += desc.tail;
  }
  const std::int64_t before = stream.position();
  // Padding follows the stream position, not the packed size: at 1001 three zeros are written, and
  // at 1004 the outer mask turns 4 into 0.
  if (!stream.writeZeros(static_cast<std::size_t>((4 - (before & 3)) & 3))) return 8;
  const Cardinal pad = static_cast<Cardinal>(stream.position() - before);
  // The length leaves out the 8 bytes of tag and length themselves.
  putLE32(head + 4, 40 + packed + pad);
  desc.packedSize = packed;
  desc.store(head + 8);
  const std::int64_t end = stream.position();
  // The stream is left at the end of the padding so that the next chunk can follow directly.
  if (!stream.seek(H) || !stream.writeAll(head, sizeof(head)) || !stream.seek(end)) return 8;
  return 0;
}

Byte saveImageChunk(TStream& stream, const SImageChunkDesc& desc, const Byte* data) {
  const std::int64_t start = stream.position();
  Byte code;
  try {
    code = writeImageChunk(stream, desc, data);
  } catch (...) {
    code = 3;
  }
  if (code != 0) {
    // Without the cut a failed write could leave a head with provisional sizes, and a reader
    // stepping from chunk to chunk would go astray on it.
    stream.seek(start);
    stream.truncate(start);
  }
  return code;
}

Byte saveImageChunkMTC(TStream& stream, sSize refSize, const TMTC& image, bool scrambled) {
  SImageChunkDesc d;
  d.kind = 0;
  d.refSize = {refSize.x, refSize.y};
  d.imgSize = {image.Width(), image.Height()};
  d.rawSize = static_cast<Cardinal>(image.Width()) * static_cast<Cardinal>(image.Height()) * 4;
  if (scrambled) d = scrambledDesc(d);
  return saveImageChunk(stream, d, image.Buffer());
}

// ---------------------------------------------------------------------------------------
// Reading

Byte readImageChunk(TStream& stream, SImageChunkDesc& desc, std::unique_ptr<Byte[]>& data,
                    Cardinal& chunkSize, Integer depth) {
  chunkSize = 0;
  Byte head[kImageChunkHeaderSize];
  if (!stream.readAll(head, sizeof(head))) return 9;
  if (checkChunkTag(head, "ZTNL") != 0) return 16;
  const SImageChunkDesc d = SImageChunkDesc::load(head + 8);
  const Byte mode = static_cast<Byte>(d.mode);
  if (mode != 1 && mode != 2) return 14;
  const std::int64_t length = getLE32(head + 4);
  if (d.imgSize.x < 0 || d.imgSize.y < 0 || d.imgSize.x > kImageChunkMaxSide ||
      d.imgSize.y > kImageChunkMaxSide)
    return 13;
  // Widened first, since 32767 x 32767 x 4 is 4294705156 and does not fit a signed 32-bit value.
  const std::int64_t pixels = std::int64_t(d.imgSize.x) * d.imgSize.y;
  if (std::int64_t(d.rawSize) > pixels * 4) return 13;
  // The loaders would make the image at its stated size whatever the raw bytes cover.
  if (std::int64_t(d.rawSize) < pixels * depth) return 13;
  // Compared as signed 64-bit values, so a length below 40 gives a negative bound and is refused.
  // It also keeps the padding computed below from being negative.
  if (std::int64_t(d.packedSize) > length - 40 ||
      std::int64_t(d.packedSize) > stream.size() - stream.position())
    return 9;
  // Must come before the unsigned subtraction below, which would otherwise wrap.
  if (mode == 2 && d.tail > d.packedSize) return 9;
  // A raw size the packed bytes cannot unpack to would fail to decode; it is refused before
  // the output is allocated.
  const Cardinal packedData = mode == 2 ? d.packedSize - d.tail : d.packedSize;
  if (d.rawSize > 0 && d.rawSize > lh5MaxUnpacked(packedData)) return 9;
  // The buffer first serves as the scrambler's work area and then receives the pixels, hence the
  // minimum of 16384 bytes even for a tiny image.
  std::unique_ptr<Byte[]> out(new (std::nothrow)
                                  Byte[std::max<Cardinal>(d.rawSize, kImageChunkWork)]());
  std::unique_ptr<Byte[]> packed(new (std::nothrow) Byte[std::max<Cardinal>(d.packedSize, 1)]);
  if (out == nullptr || packed == nullptr) return 1;
  if (!stream.readAll(packed.get(), d.packedSize)) return 9;
  // Set before unscrambling and unpacking, so the caller has the size even when one of those
  // fails.
  chunkSize = static_cast<Cardinal>(length + 8);
  const std::int64_t padding = length - d.packedSize - 40;
  if (!stream.seek(stream.position() + padding)) return 9;
  std::size_t packedBytes = d.packedSize;
  if (mode == 2) {
    TFixedMemoryStream mem(packed.get(), d.packedSize);
    const SScrambleParams prm{d.packedSize, out.get(), kImageChunkWork, d.group,
                              d.key,        d.stride,  d.tail};
    if (Byte c = scrambleChunkData(mem, 0, prm, false); c != 0) return c;
    packedBytes -= d.tail;
  }
  if (lh5Decompress(packed.get(), packedBytes, out.get(), d.rawSize) != 0) return 9;
  // The description and pixels are handed over after everything has succeeded; earlier returns
  // leave the caller's values alone.
  desc = d;
  data = std::move(out);
  return 0;
}

Byte loadImageChunkMTC(TStream& stream, std::unique_ptr<TMTC>& image) {
  SImageChunkDesc d;
  std::unique_ptr<Byte[]> raw;
  Cardinal size = 0;
  // A depth of 4 together with the upper bound in readImageChunk makes the raw size exactly width
  // x height x 4.
  if (Byte c = readImageChunk(stream, d, raw, size, 4); c != 0) return c;
  auto img = std::make_unique<TMTC>(d.imgSize.x, d.imgSize.y);
  // An image with a zero side may have no buffer, so that alone is not an allocation failure.
  if (d.imgSize.x > 0 && d.imgSize.y > 0 && !img->isEnable()) return 1;
  if (img->Buffer() != nullptr)
    std::memcpy(img->Buffer(), raw.get(), std::min(d.rawSize, img->getImageDataBytes()));
  image = std::move(img);
  return 0;
}

Byte loadImageChunkChannel(TStream& stream, SImageChunkDesc& desc,
                           std::unique_ptr<TChannel>& channel, Cardinal& chunkSize) {
  std::unique_ptr<Byte[]> raw;
  if (Byte c = readImageChunk(stream, desc, raw, chunkSize, 1); c != 0) return c;
  // Tested after the read, so on 15 the description and chunk size are filled and the stream
  // already stands behind the chunk.
  if (desc.kind != 2 && desc.kind != 4) return 15;
  auto ch = std::make_unique<TChannel>(desc.imgSize.x, desc.imgSize.y);
  if (desc.imgSize.x > 0 && desc.imgSize.y > 0 && !ch->isEnable()) return 1;
  if (ch->Buffer() != nullptr)
    std::memcpy(ch->Buffer(), raw.get(), std::min(desc.rawSize, ch->getImageDataBytes()));
  channel = std::move(ch);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Thumbnail

sSize thumbnailSize(sSize paper) {
  const Integer T = kThumbnailSide;
  if (paper.x == paper.y) return {T, T};
  if (paper.x > paper.y)
    return {T, std::max(1, static_cast<Integer>(std::int64_t(T) * paper.y / paper.x))};
  return {std::max(1, static_cast<Integer>(std::int64_t(T) * paper.x / paper.y)), T};
}

Integer thumbnailSourceLevel(sSize paper, sSize thumb, const sSize levels[5]) {
  // Starts at level 4 and steps towards 0 until the longer side exceeds the thumbnail's. With
  // widths 2000, 1000, 500, 250, 125 and a thumbnail of 256 the result is 2. Level 0 is taken when
  // none is larger.
  Integer k = 4;
  const bool tall = paper.y > paper.x;
  while (k > 0 && (tall ? levels[k].y <= thumb.y : levels[k].x <= thumb.x)) --k;
  return k;
}

Byte saveThumbnail(TStream& stream, IPaperHost& paper, bool scrambled) {
  try {
    const sSize ps = paper.paperSize();
    const sSize ts = thumbnailSize(ps);
    TMTC thumb(ts.x, ts.y);
    if (!thumb.isEnable()) return 1;
    sSize levels[5];
    for (Integer k = 0; k < 5; ++k) {
      const TMTC* m = paper.GetMergedImage(k);
      // A missing level counts as 0 x 0, so the choice passes over it.
      levels[k] = m != nullptr ? sSize{m->Width(), m->Height()} : sSize{0, 0};
    }
    const TMTC* src = paper.GetMergedImage(thumbnailSourceLevel(ps, ts, levels));
    if (src == nullptr) return 1;
    src->FilterSmallenHQ(&thumb);
    thumb.setAlphaAll(255);
    return saveImageChunkMTC(stream, ps, thumb, scrambled);
  } catch (...) {
    return 3;
  }
}

Byte loadThumbnail(TStream& stream, std::unique_ptr<TMTC>& image) {
  const std::int64_t S = stream.size();
  for (std::int64_t p = stream.position(); p < S;) {
    Byte head[kImageChunkHeaderSize];
    if (!stream.readAll(head, 8)) return 9;
    const std::int64_t length = getLE32(head + 4);
    if (checkChunkTag(head, "ZTNL") == 0) {
      if (!stream.readAll(head + 8, 40)) return 9;
      // Offset 10 is the kind and offsets 24 and 28 are the image sides, seen from the start of
      // the head. Chunks of another kind are stepped over like foreign tags.
      if (getLE16(head + 10) == 0) {
        // The thumbnail is at most 256 pixels on a side; a larger one is damaged.
        if (static_cast<Integer>(getLE32(head + 24)) > kThumbnailSide ||
            static_cast<Integer>(getLE32(head + 28)) > kThumbnailSide)
          return 13;
        // Back to the tag, because loadImageChunkMTC reads the whole head again.
        stream.seek(p);
        return loadImageChunkMTC(stream, image);
      }
    }
    // Counted from the chunk's start, so it holds however much of the head was read. Even a length
    // of 0 advances by 8 bytes, so the walk ends.
    const std::int64_t next = p + 8 + length;
    if (next > S) return 11;
    if (!stream.seek(next) || stream.position() != next) return 10;
    p = next;
  }
  return 0;
}

Byte loadThumbnailFromFile(const std::string& path, std::unique_ptr<TMTC>& image,
                           sSize* paperSize) {
  try {
    // With an error code the existence test does not throw; a failed test counts as a missing file
    // and gives 4.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return 4;
    TFileStream f;
    if (!f.open(path, TFileStream::Mode::Read)) return 6;
    SPaperHeader header;
    SPaperReadContext ctx;
    if (Byte c = readPaperHeader(f, header, ctx); c != 0) return c;
    // Filled before the thumbnail is looked for, so the caller gets the paper size even when there
    // is no thumbnail or it is damaged.
    if (paperSize != nullptr) *paperSize = {header.width(), header.height()};
    return loadThumbnail(f, image);
  } catch (...) {
    return 3;
  }
}

}  // namespace vg
