// The older layered picture file (.wpb, first bytes "WPB2"), read only: a 31-byte header (paper
// width and height, canvas colour, the index of the last and of the active layer), then per
// layer an 11-byte head (blend mode, opacity, visibility, data size) and its pixels as runs of
// 24-bit colour, filling the picture from its bottom row up, each row left to right.
//
// The import fills the empty document of a new window: one layer per stored layer, the canvas
// colour, the active layer. Everything the file says is checked before it is used: the paper
// side against the document's limit (and the load limit of paperFileSideLimit), each data size
// against the bytes left in the file, the blend mode against the layer modes. A file that ends
// early is refused. Runs never write past the picture; data that ends before the picture is
// full leaves the rest of the layer as the previous layer left the working image.
#pragma once

#include <cstddef>
#include <string>

#include "core/types.h"

namespace vg {

class TPaper;
class TStream;

inline constexpr std::size_t kWpb2HeaderSize = 31;
inline constexpr std::size_t kWpb2LayerHeadSize = 11;

// 1 when the file was imported into the document, else 0: no message for a missing or
// unreadable file, the warning "未知の形式です" for one that is not a WPB2 file, none for the
// other faults (the caller reports the failure). Once the file is open the document is
// recomposited on every way out.
Integer importWpb2File(TPaper& paper, const std::string& path);

// The same over a stream at the file's first byte (the fuzz target reads from memory); name
// becomes the document's file name.
Integer importWpb2Stream(TStream& stream, TPaper& paper, const std::string& name);

}  // namespace vg
