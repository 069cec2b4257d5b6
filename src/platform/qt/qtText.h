// Text laid out by the DT_* bits of displaySurface.h, drawn and measured with Qt. Every place
// that draws text for the program's own surfaces goes through these two functions, so the bits
// are translated once.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include "base/types.h"

namespace vg::platform::qt {

// Draws text in the painter's pen colour into box by the kDt* bits; clipped to box unless
// kDtNoClip is set.
void drawDtText(QPainter& painter, const QFont& font, const QRect& box, const QString& text,
                Cardinal format);

// What DT_CALCRECT makes of box: the same top-left, the right and bottom edges moved to fit the
// text (the width is kept when the text wraps at kDtWordBreak).
QRect measureDtText(const QFont& font, const QRect& box, const QString& text, Cardinal format);

}  // namespace vg::platform::qt
