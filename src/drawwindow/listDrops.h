// Drops from the tool palette's lists onto a drawing window: the layers selected in the source
// window's layer list, its active saved selection or its active ruler become copies in the
// window dropped on (which may be the source itself). Each is one recorded, undoable event of
// the destination document and answers whether it was made.
#pragma once

namespace vg {

class TDrawWindow;

// The selected layers of src (top first; a set's end entry brings its whole set) pasted above
// dst's active layer.
bool doPasteLayers(TDrawWindow& dst, TDrawWindow& src);
// src's active saved selection inserted after dst's active one.
bool doPasteMask(TDrawWindow& dst, TDrawWindow& src);
// src's active ruler inserted after dst's active one; a ruler of no known kind drops nothing.
bool doPasteRuler(TDrawWindow& dst, TDrawWindow& src);

}  // namespace vg
