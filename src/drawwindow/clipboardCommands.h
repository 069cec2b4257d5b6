// The drawing window's copy, cut and paste commands: the active layer (its attributes, and
// only the selected part while a selection is enabled), the merged image, the text of the open
// text editor; pasting the clipboard as a new layer, into the active layer or into the text;
// and cropping the canvas to the selection. Each answers whether it did its work; only
// pasteStd without a picture says so (a warning).
#pragma once

#include "core/types.h"

namespace vg {

class TDrawWindow;

inline constexpr char16_t kNoBitmapOnClipboardText[] =
    u"ビットマップデータがクリップボードにありません";

// The selected text while a text editor is open, else the active layer.
bool copyToClipboard(TDrawWindow& w, Integer idx);
// The layer (negative: the active one) with its attributes; its selected part while a
// selection is enabled and it is not a text layer.
bool copyLayerToClipboard(TDrawWindow& w, Integer idx);
// The selected part (midx negative: the active selection) of the layer; false without an
// enabled selection.
bool copyLayerToClipboardWithMask(TDrawWindow& w, Integer idx, Integer midx);
// The merged image as shown: 24 bits without a selection, 32 bits (opaque inside the
// selection's box, which goes with it) with one. The document's images are not changed.
bool copyVramToClipboard(TDrawWindow& w);
bool copyTextToClipboard(TDrawWindow& w);
// The selected part of the active layer copied, then cut out (recorded).
bool doCutLayer(TDrawWindow& w);
bool doCutText(TDrawWindow& w);
// The clipboard's picture as a new layer above the active one (a copy of this program's
// layer with its attributes, a text layer as text).
bool doPasteNew(TDrawWindow& w);
bool doPasteText(TDrawWindow& w);
// The clipboard's picture into the active layer.
bool pasteStd(TDrawWindow& w);
// The canvas cut to the active selection's box; false without one.
bool doCrop(TDrawWindow& w);

}  // namespace vg
