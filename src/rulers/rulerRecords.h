// The ruler records: one ZRLR chunk per ruler (a 34-byte header, the UTF-16 title padded to a
// multiple of 4, then the kind record, which the chunk length leaves out) and one ZRLI chunk
// for the list, in the native document file; the kind records also travel in the event stream.
// Codes: 0 success, 1 no title area, 3 wrong class or an exception, 8 short write, 9 short read
// or a kind-record size that does not fit the version, 10 seek failed, 12 a newer kind record
// (warned, a default ruler stands in, result 0), 67 no ruler list, 68 stored count differs,
// 69 constructing failed, 70 appending failed, 71 kind outside 1..6.
//
// The document file's chunk loop meets these readers through loadRulerChunk, which also says
// where the next chunk starts after a failed ruler chunk (past its kind record).
#pragma once

#include <cstdint>

#include "codec/stream.h"
#include "platform/progress.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"

namespace vg {

inline constexpr Integer kRulerChunkHeaderSize = 34;
inline constexpr Integer kRulerInfoChunkSize = 24;
inline constexpr Integer kPersRulerRecordSize = 248;
inline constexpr Integer kPersRulerRecordSizeV1 = 214;
inline constexpr Integer kParallelRulerRecordSize = 14;
inline constexpr Integer kParallelRulerRecordSizeV1 = 10;
inline constexpr Integer kRadiantRulerRecordSize = 14;
inline constexpr Integer kCircleRulerRecordSize = 60;

// The size and version of the kind record written for a kind; 0 for other kinds.
Integer rulerRecordSize(Integer kind);
Integer rulerRecordVersion(Integer kind);

// Kind records: 0, or 3 when the ruler is not of the class.
Byte getPersRulerRecord(const TRulerData* ruler, Byte (&out)[kPersRulerRecordSize]);
Byte getParallelRulerRecord(const TRulerData* ruler, Byte (&out)[kParallelRulerRecordSize]);
Byte getRadiantRulerRecord(const TRulerData* ruler, Byte (&out)[kRadiantRulerRecordSize]);
Byte getCircleRulerRecord(const TRulerData* ruler, Byte (&out)[kCircleRulerRecordSize]);
// 0; 71 for a kind other than 1..3 (the eye level is written by then); 3 for another class.
Byte setPersRulerRecord(TRulerData* ruler, Integer kind, const Byte (&rec)[kPersRulerRecordSize]);
// A snap way above 2 (a damaged record) reads as one direction.
Byte setParallelRulerRecord(TRulerData* ruler, const Byte (&rec)[kParallelRulerRecordSize]);
Byte setRadiantRulerRecord(TRulerData* ruler, const Byte (&rec)[kRadiantRulerRecordSize]);
Byte setCircleRulerRecord(TRulerData* ruler, const Byte (&rec)[kCircleRulerRecordSize]);
// A version-1 perspective record (214 bytes) as the version-2 layout, visible flags set.
void persRecordV1ToV2(const Byte* v1, Byte (&out)[kPersRulerRecordSize]);

// Document file writers: a ZRLR chunk per ruler in list order (a failed chunk is cut off,
// warned about and skipped; the count of chunks written is answered), then the ZRLI chunk
// (1 when written).
Integer saveRulers(TStream& stream, const TRulerMngr* list, TProgressDlg* dlg);
Byte saveRuler(TStream& stream, const TRulerData& ruler);
Integer saveRulerInfo(TStream& stream, const TRulerMngr* list);

// Readers, called after the chunk's tag and length were read. paperSize lays out the default
// ruler that stands in for a newer kind record.
Byte loadRuler(TStream& stream, TRulerMngr* list, sSize paperSize, Cardinal length,
               TProgressDlg* dlg);
Byte loadRulerInfo(TStream& stream, TRulerMngr* list);

// The chunk loop's meeting point for a ZRLR chunk whose tag and length (at chunkStart) were
// read: runs loadRuler and answers its code; resumeAt is where the next chunk starts: after
// success where the reader stopped, after a failure chunkStart + 8 + length + the kind-record
// size stored at header offset 24 (0 when the header could not be read).
Byte loadRulerChunk(TStream& stream, TRulerMngr* list, sSize paperSize, std::int64_t chunkStart,
                    Cardinal length, TProgressDlg* dlg, std::int64_t& resumeAt);

}  // namespace vg
