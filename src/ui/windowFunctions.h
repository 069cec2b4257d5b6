// Small window and clipboard helpers: arrow keys as one-pixel nudges, fitting a form back onto
// the virtual screen, thin wrappers around the clipboard (private formats are MIME types that
// carry their exact bytes), and copying a block of a PNG picture into a surface.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

#include "base/types.h"
#include "core/vclUtil.h"

namespace vg::ui {

class TMemoryGraphic;

// VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN give (-1, 0), (0, -1), (1, 0), (0, 1) in *offset (when not
// null) and True; any other key False, offset untouched.
bool arrowKeyToOffset(Word key, TPoint* offset);

// Where the form's window belongs on the virtual screen; True when that differs from its
// current top-left (the caller then moves it). A window larger than the screen stays.
bool fitWindowToScreen(const IFormPlacement& wnd, TPoint& topLeft);

// The clipboard. Format 0 is no format; other formats are registered by name and travel as
// the MIME type "application/x-verdigrain-<name>".
Cardinal RegisterClipboardFormat(const QString& name);
QString clipboardFormatMime(Cardinal format);  // empty for an unknown format

bool clipboardHasFormat(Cardinal format);
// Empties the clipboard when force is set or another program put the data there.
bool clearClipboard(bool force);
// Offers the format for rendering on demand: the renderer is asked for the bytes when a reader
// first wants them.
using ClipboardRenderer = std::function<QByteArray(Cardinal format)>;
void setClipboardRenderer(ClipboardRenderer renderer);
bool announceClipboardFormat(Cardinal format);
// count bytes from a reader (answering whether all size bytes arrived); a null array when the
// read fails.
QByteArray streamToGlobalMem(const std::function<bool(void* dst, Integer size)>& read,
                             Cardinal count);
// Puts the bytes on the clipboard under the format, beside what is there; False for format 0
// or a null array.
bool setClipboardHandle(Cardinal format, const QByteArray& mem);
// The reader's answer on the format's bytes; False, without calling it, when the format is not
// on the clipboard.
bool readClipboardData(Cardinal format, void* context,
                       const std::function<bool(void* context, const QByteArray& data)>& reader);
// The picture beside the formats this program placed (other programs read it as an image);
// False for a null image.
bool setClipboardImage(const QImage& image);
// The clipboard's picture as another program offers it (null when there is none).
QImage clipboardImage();
bool clipboardHasImage();
// This program put the clipboard's current contents there.
bool clipboardIsOwn();

// Copies the w x h block of png at (sx, sy) into the surface at (dx, dy), clipped on both sides.
// Colour bytes are copied; the alpha byte too when png has an alpha channel, else the surface's
// alpha stays.
void DrawPngImage(TMemoryGraphic& surface, Integer dx, Integer dy, const QImage& png, Integer sx,
                  Integer sy, Integer w, Integer h);

}  // namespace vg::ui
