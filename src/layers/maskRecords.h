// The mask records of the native document file: one ZMSK chunk (80-byte header and a UTF-16
// title) per saved selection, followed, when it holds an image, by the ZBMK block runs of its
// full-size image. The same block runs carry the layer masks of the layer records.
//
// A run is a maximal sequence of consecutive blocks (row-major) that are all committed or all
// uniform: committed blocks go 16 at most to one zlib stream (kind 3), uniform blocks as one
// 32-bit value each (kind 2); the reader also takes LH5-packed blocks (kind 1). Runs carry no
// start: each is placed after the previous one.
//
// Readers check every size from the file in 64 bits before allocating and every decode they
// run; codes are those of the record formats (0 success).
#pragma once

#include <string_view>

#include "core/blocks.h"
#include "core/types.h"
#include "core/vch.h"
#include "codec/chunkUtil.h"
#include "codec/stream.h"
#include "layers/maskData.h"
#include "layers/paperHost.h"
#include "platform/progress.h"

namespace vg {

inline constexpr Integer kMaskRecordHeaderSize = 80;
inline constexpr Integer kMaskBlockRunHeaderSize = 40;
inline constexpr Integer kMaskRunEdge = 64;
inline constexpr Integer kMaskRunMaxPacked = 16;
// The largest side of a stored mask image the reader accepts.
inline constexpr Integer kMaskRecordMaxSide = 65536;

// Writes a record for every saved selection of the document in list order; a failed record is
// cut off the stream, warned about and skipped. Answers the number of records written.
Integer saveMasks(TStream& stream, IPaperHost& paper, TProgressDlg* dlg);
// One saved selection; on failure the stream is cut back to where the record began.
Byte saveMaskRecord(TStream& stream, sSize paperSize, const CMaskData* md);
// The block runs of an 8-bit block image of edge 64.
Byte saveMaskBlocks(TStream& stream, const CBlockVCH& image);

// The rest of one ZMSK record (the caller has read tag and length) and its runs; appends the
// saved selection to the document's mask list.
Byte loadMask(TStream& stream, IPaperHost& paper, Cardinal length, const SPaperReadContext& ctx,
              TProgressDlg* dlg);
// Fills an 8-bit block image (edge 64 or 256) from the runs that follow; grid is the stored
// number of blocks across and down.
Byte loadMaskBlocks(TStream& stream, CBlockImage& image, sSize grid);
// One run placed at block start.y * across + start.x; n receives the blocks placed. At most
// blocksLeft blocks may be placed (34 beyond).
Byte readMaskBlockRun(TStream& stream, CBlockImage& image, Integer across, TPoint start,
                      std::int64_t blocksLeft, Integer& n);

}  // namespace vg
