// Image chunks (tag ZTNL): one 32-bit or 8-bit raster, LH5-packed, stored plainly or passed
// through the program's scrambler. The document and event files carry the document's
// thumbnail in one; the materials' preset files carry their pattern and nib images.
//
// Layout: tag, length (40 + packed size + padding), the 40-byte description, the packed data
// (in mode 2 scrambled and followed by the scrambler's tail bytes, which the packed size
// counts), then zero bytes up to the next multiple of 4 of the file position.
#pragma once

#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/types.h"
#include "codec/stream.h"
#include "layers/paperHost.h"

namespace vg {

inline constexpr Integer kImageChunkHeaderSize = 48;
inline constexpr Integer kImageChunkDescSize = 40;
inline constexpr Integer kImageChunkWork = 16384;
inline constexpr Integer kImageChunkMaxSide = 32767;
inline constexpr Integer kThumbnailSide = 256;

// The description a writer fills (the writer sets packedSize).
struct SImageChunkDesc {
  Word mode = 1;  // 1 plain, 2 scrambled (the lowest byte counts)
  Word kind = 0;  // 0 thumbnail; 3 a 32-bit, 2 and 4 8-bit images of the materials
  Byte group = 0, key = 0, stride = 0, tail = 0;  // the scrambler's parameters (mode 2)
  TPoint refSize;
  sSize imgSize;
  Cardinal packedSize = 0;
  Cardinal rawSize = 0;

  void store(Byte* p) const;  // 40 bytes
  static SImageChunkDesc load(const Byte* p);
};

// The scrambler's parameters the thumbnail and the materials' writers use.
SImageChunkDesc scrambledDesc(SImageChunkDesc d);

struct SScrambleParams {
  Cardinal n = 0;  // the bytes of the range
  Byte* work = nullptr;
  Cardinal workSize = 0;
  Byte group = 0, key = 0, stride = 0, tail = 0;
};

// Scrambles (or unscrambles) the range from start in place, piece by piece through the work
// buffer; scrambling appends the tail bytes at the position the stream had on entry.
// 9 short read, 8 short write.
Byte scrambleChunkData(TStream& stream, std::int64_t start, const SScrambleParams& params,
                       bool scramble);
// The in-memory form of the two steps over one piece (exposed for the tests).
void scramblePiece(Byte* p, std::size_t n, Byte group, Byte key, Byte stride, bool scramble);

Byte writeImageChunk(TStream& stream, SImageChunkDesc desc, const Byte* data);
// writeImageChunk, with exceptions turned into 3 and the stream cut back on any failure.
Byte saveImageChunk(TStream& stream, const SImageChunkDesc& desc, const Byte* data);
Byte saveImageChunkMTC(TStream& stream, sSize refSize, const TMTC& image, bool scrambled);
// data receives at least max(rawSize, 16384) bytes; chunkSize the chunk's length + 8. With a
// depth (bytes per pixel) a raw size short of the image is refused (13); a raw size the packed
// bytes cannot yield is refused (9) before anything is allocated.
Byte readImageChunk(TStream& stream, SImageChunkDesc& desc, std::unique_ptr<Byte[]>& data,
                    Cardinal& chunkSize, Integer depth = 0);
Byte loadImageChunkMTC(TStream& stream, std::unique_ptr<TMTC>& image);
Byte loadImageChunkChannel(TStream& stream, SImageChunkDesc& desc,
                           std::unique_ptr<TChannel>& channel, Cardinal& chunkSize);

// The largest size of the paper's aspect inside 256 x 256 (each side at least 1).
sSize thumbnailSize(sSize paper);
// The merged level the thumbnail is reduced from, given the levels' sizes.
Integer thumbnailSourceLevel(sSize paper, sSize thumb, const sSize levels[5]);
Byte saveThumbnail(TStream& stream, IPaperHost& paper, bool scrambled);
// The first thumbnail chunk from the position on; 0 and no image when there is none.
Byte loadThumbnail(TStream& stream, std::unique_ptr<TMTC>& image);
Byte loadThumbnailFromFile(const std::string& path, std::unique_ptr<TMTC>& image, sSize* paperSize);

}  // namespace vg
