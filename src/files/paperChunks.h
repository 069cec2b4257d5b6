// The chunk routines of the native document file that its writer, its reader and the
// clipboard's layer formats share: chunk head checks, text readers, the layer record chunk
// "ZLYR", the memory form of a text layer's characters, and the layer image's block data
// ("ZBIM" runs: up to 16 committed blocks zlib-packed, or the uniform colours of any number of
// uncommitted blocks).
//
// Status codes are one byte (0 success): 1 no memory, 8 short write, 9 short read, 10 seek
// failed, 12 version too new, 16 wrong tag, 17 wrong length, 21 layer not made, 22 block
// geometry, 23 empty run, 24 unknown kind, 25 sizes inconsistent, 26 block not committed.
#pragma once

#include <cstdint>
#include <string>

#include "core/utfText.h"
#include "core/blocks.h"
#include "core/types.h"
#include "core/vtc.h"
#include "codec/chunkUtil.h"
#include "codec/stream.h"

namespace vg {

class CLayerData;
class TPaper;
class TProgressDlg;

inline constexpr Integer kZlyHeaderSize = 72;
inline constexpr Integer kBlockChunkHeadSize = 40;
inline constexpr Integer kTextHeadSize = 48;
inline constexpr Integer kCharChunkSize = 242;
inline constexpr Integer kCharChunkSizeV0 = 240;
inline constexpr Integer kFileBlockEdge = 32;

// 16 wrong tag, 17 wrong length (the u32 after the tag), else 0.
Byte checkChunkHeader(const Byte* head, std::string_view tag, Cardinal length);

// n bytes as legacy 8-bit text (up to the first zero) in the code page, or as UTF-16 (up to the
// first zero unit): 1 no memory, 9 short read (nothing is allocated beyond what the stream
// holds).
Byte readAnsiText(TStream& stream, std::int64_t n, std::u16string& out,
                  const std::string& codePage);
Byte readWideText(TStream& stream, std::int64_t n, std::u16string& out);

// The "ZLYR" chunk of the layer; with size set, stores the chunk's size (80 + title area) and
// writes nothing. 0 or 8.
Byte writeLayerHeader(TStream& stream, const CLayerData& layer, Cardinal* size = nullptr);
// The memory form of a text layer's characters (48-byte head, then each 234-byte character body
// and its outline); with size set stores 48 + S and writes nothing. Other layers: nothing
// written, no size stored, 0.
Byte writeTextLayerData(TStream& stream, const CLayerData& layer, Cardinal* size = nullptr,
                        const std::string& codePage = "CP932");
// The "ZLTC" chunk and one "ZLCC" chunk (and its outline) per character of a text layer.
Byte writeTextLayerChunks(TStream& stream, const CLayerData& layer,
                          const std::string& codePage = "CP932");

// The "ZBIM" runs covering every block of a layer image of 32-pixel blocks (22 otherwise).
Byte writeBlockData(TStream& stream, const CBlockVMTC& image);

// Reads "ZBIM" runs until the grid (blocks across x down, numbered row by row) is covered,
// placing each 32 x 32 file block into the image (blocks of 32 or 128 pixels).
Byte readBlockData(TStream& stream, CBlockImage& image, sSize grid);
// One run from block first on; n receives its block count.
Byte readBlockChunk(TStream& stream, CBlockImage& image, sSize grid, std::int64_t first,
                    std::int64_t blocksLeft, Integer& n);

// The 56-byte header for the document and content flags (the header adds the document's own
// flags). 0 or 8.
Byte writePaperHeader(TStream& stream, TPaper& paper, Cardinal flags);

// One layer's record group ("ZLYR", block data, text, layer mask, tone); on any failure the
// stream is cut back to where the group began.
Byte writeLayerRecord(TStream& stream, const CLayerData& layer);
// Every layer's record group; a failed layer is warned about and skipped. Answers the number
// of records written.
Integer writeLayers(TStream& stream, TPaper& paper, TProgressDlg* dlg);

}  // namespace vg
