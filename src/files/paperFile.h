// The native layered document file: a 56-byte header ("ZPIM") and a flat run of chunks: the
// thumbnail, one record group per layer (layer head, block data, text, layer mask, tone), the
// saved selections, the rulers and the recorded events, each present when its content flag is
// set.
//
// savePaperFile builds the whole file in memory and replaces the target in one step (a
// temporary file renamed over it), so a failed save leaves the old file whole. loadPaperFile
// reads into the empty document of a new window; a damaged chunk is reported and skipped, the
// rest of the file is still read.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "codec/chunkUtil.h"

namespace vg {

class TPaper;
class CEventRecorder;
class TProgressDlg;

// Content flags of the header (offset 24). The caller of savePaperFile gives the first five;
// the header writer adds the others from the document.
enum : Cardinal {
  kPaperFlagLayers = 0x1,
  kPaperFlagMasks = 0x2,
  kPaperFlagThumbnail = 0x4,
  kPaperFlagEvents = 0x8,
  kPaperFlagSelVisible = 0x10,
  kPaperFlagSelEnabled = 0x20,
  kPaperFlagCanvasHidden = 0x40,
  kPaperFlagPattern = 0x80,
  kPaperFlagLayerFields = 0x100,
  kPaperFlagMaskFields = 0x200,
  kPaperFlagRulers = 0x10000,
};

// True when every part the flags ask for was written and the file replaced. Per-part failures
// are also shown as warnings.
bool savePaperFile(const std::string& path, TPaper& paper, Cardinal flags);

// 0; 3 (an exception), 4 (no such file), 6 (cannot be opened), or the header check's code (9,
// 16, 17, 12, 13). Errors inside the chunks are reported by warnings and do not change the
// result.
Byte loadPaperFile(const std::string& path, TPaper& paper);

// The same over a stream at the header (the fuzz target reads from memory).
Byte loadPaperStream(TStream& stream, TPaper& paper, const std::string& name);

// 4 no such file, 6 cannot be opened, 3 an exception, else readPaperHeader's code.
Byte readPaperFileHeader(const std::string& path, SPaperHeader& header);

// What the document file needs of a document's event recording. The start-up installs the one
// over the event library (installPaperEventLink); without one a save stores no event data (the
// header does not claim any) and a load checks the stored events and drops them.
class IPaperEventLink {
 public:
  virtual ~IPaperEventLink() = default;
  // The recorder whose closed events a save stores; nil when the document records none.
  virtual CEventRecorder* recorder(TPaper& paper) = 0;
  // Reads the event data at the stream's position (its chunk head) and makes it the document's
  // recording, which goes on after it (append mode). 0, or the reader's code with the stream
  // back at the chunk head.
  virtual Byte appendEventData(TPaper& paper, TStream& stream, TProgressDlg* dlg) = 0;
  // The stored events could not be read: the document's recording stops.
  virtual void stopRecording(TPaper& paper) = 0;
};

// Installs the link (nil removes it) and answers the one in force before.
IPaperEventLink* setPaperEventLink(IPaperEventLink* link);
IPaperEventLink* paperEventLink();

// The largest paper, layer and mask side a load accepts; lowered by the fuzz target so that
// arbitrary bytes cannot ask for huge images. 0 restores the defaults.
void setPaperFileSideLimit(Integer side);
Integer paperFileSideLimit();

}  // namespace vg
