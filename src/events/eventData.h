// The event-data container: how a recorded stream leaves memory, compressed (a ZEVP header,
// then one zlib chunk ZBEV per memory segment) or raw (a ZEVS header, then the stream), at the
// end of a native document or as a stand-alone event file that may start with a thumbnail.
// Writers take the recorder's closed events; readers append into a player's stream. Every
// routine answers a status code (0 success) and never throws.
#pragma once

#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "core/types.h"
#include "events/eventRecorder.h"
#include "codec/stream.h"

namespace vg {

class TProgressDlg;

// Status codes of the container (shared with the document file's readers).
enum : Byte {
  kEvdOk = 0,
  kEvdNoMemory = 1,
  kEvdException = 3,
  kEvdNoFile = 4,
  kEvdCannotOpen = 6,
  kEvdWriteShort = 8,
  kEvdReadShort = 9,
  kEvdVersion = 12,
  kEvdFlags = 15,
  kEvdTag = 16,
  kEvdSize = 17,
  kEvdBadMethod = 24,
  kEvdInvalidBlock = 39,  // the document reader's name for the format refusals
  kEvdNoPlayer = 40,
  kEvdRawIncomplete = 41,
  kEvdNothing = 42,
  kEvdSegmentShort = 43,
  kEvdSegmentSize = 44,
  kEvdNotAppended = 45,
};

constexpr Cardinal kZevpHeaderBytes = 56;
constexpr Cardinal kZevsHeaderBytes = 40;
constexpr Cardinal kZbevHeaderBytes = 28;

// ---- writers (append at the stream's written length) ----
// The compressed form of the recorder's closed events. version: 0..84 taken as given, else the
// recorder's file version (at least 0x54); flags: -1 for none.
Byte writeEventData(TStream& out, const CEventRecorder& rec, Integer version, Integer flags,
                    TProgressDlg* dlg);
Byte writeEventSegments(TStream& out, const CEventRecorder& rec, TProgressDlg* dlg);
Byte writeEventDataRaw(TStream& out, const CEventRecorder& rec);
// The event data of a document; on failure the stream is cut back to where the block began.
Byte writeDocEventData(TStream& out, const CEventRecorder& rec, TProgressDlg* dlg);

// ---- readers (read at the stream's read position) ----
// The first 40 bytes of the ZEVP or ZEVS block, a leading thumbnail chunk skipped.
Byte readEventHeader(TStream& in, Byte (&hdr)[40]);
Byte readEventData(TStream& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion);
Byte readEventDataZ(TStream& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion);
Byte readEventChunks(TStream& in, CEventMngr& player, Cardinal toRead, Cardinal& bytesRead,
                     TProgressDlg* dlg);
// One chunk; remain is the number of stream bytes the header still announces.
Byte readEventChunk(TStream& in, CEventMngr& player, Cardinal remain, Cardinal& appended);
// The event data of a document (no version check); on failure the read position goes back to
// where the block began. The format refusals (15, 16, 17, 24, 42, 44) answer 39, an invalid
// event block.
Byte readDocEventData(TStream& in, CEventMngr* player, TProgressDlg* dlg);

// ---- files ----
// Closes the recording with its end mark, writes the file (replacing an existing one only when
// everything was written) and reopens the recording. False when the file was not written.
bool saveEventFile(const std::string& path, CEventRecorder& rec, bool withThumbnail,
                   bool compressed, Integer version, Integer flags);
Byte loadEventFile(const std::string& path, CEventMngr* player);
// The thumbnail (nil when the file has none) and the paper size of an event file; the paper size
// is given as soon as the header was read, whatever the thumbnail reader answers.
Byte readEventFilePreview(const std::string& path, std::unique_ptr<TMTC>& image, sSize* paperSize);

}  // namespace vg
