// Layered PSD files: the import rebuilds a file as the document of a new window (layers, set
// entries, masks, modes, locks, clipping, labels, links and the extra channels as saved
// selections); the export writes a document as a layered PSD (8-bit RGB, PackBits) that other
// painting programs open. Both follow the work in the progress dialog (platform/progress.h).
//
// The import checks every size the file states before it allocates, seeks or loops by it, and
// refuses files it cannot show (indexed, bitmap, CMYK and the other modes, depths other than
// 8 bits) before the document changes. Status codes: psdFormat.h.
#pragma once

#include <memory>
#include <string>

#include "codec/stream.h"
#include "core/types.h"

namespace vg {

class TPaper;

// The file into the empty document of a new window: 0, or a status code (the caller shows it
// and closes the window).
Byte loadPSD(const std::string& path, TPaper& paper);
// The same over a stream at the file's first byte; name becomes the document's file name.
Byte loadPsdStream(TStream& stream, TPaper& paper, const std::string& name);

// The document as a layered PSD: the whole file is built in memory and replaces the old one in
// one step, so a failed save leaves it whole. 0, 5 when the folder cannot take the file, 8 a
// short write (a file too large, a full disk) or a thumbnail that cannot be made.
Byte savePSD(const std::string& path, TPaper& paper);
// The file's bytes into a stream; name is shown in the progress dialog.
Byte savePsdStream(TStream& stream, TPaper& paper, const std::string& name);

// The size of the thumbnail of a w x h document: fitted into 128 x 128 (the shorter side at
// least 1), its width then rounded up to a multiple of 4.
sSize psdThumbnailSize(Integer w, Integer h);

// The largest total of layer pixels an import makes, past which it is refused with 1: the
// paper's area 64 times over, plus 64 pixels for every byte of the file. The fuzz target
// lowers the paper and layer sides through setPaperFileSideLimit.
std::int64_t psdLayerPixelBudget(std::int64_t paperArea, std::int64_t fileBytes);

}  // namespace vg
