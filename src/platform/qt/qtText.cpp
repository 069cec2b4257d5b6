/*
 * Translates the kDt* bits into Qt's text flags, for drawing into a box and for measuring. Both
 * functions share one translation, but measuring drops the alignment and works in an oversized
 * area.
 */
#include "platform/qt/qtText.h"

#include <QFontMetrics>

#include "platform/displaySurface.h"

namespace vg::platform::qt {
namespace {

int alignmentFlags(Cardinal format) {
  // Centre wins over right when both bits are set. Vertical alignment counts for single-line text
  // only; other text starts at the top.
  int flags = (format & kDtCenter)  ? Qt::AlignHCenter
              : (format & kDtRight) ? Qt::AlignRight
                                    : Qt::AlignLeft;
  if (format & kDtSingleLine) {
    flags |= Qt::TextSingleLine;
    flags |= (format & kDtVCenter)  ? Qt::AlignVCenter
             : (format & kDtBottom) ? Qt::AlignBottom
                                    : Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & kDtWordBreak) flags |= Qt::TextWordWrap;
  }
  return flags;
}

}  // namespace

void drawDtText(QPainter& painter, const QFont& font, const QRect& box, const QString& text,
                Cardinal format) {
  const bool clip = (format & kDtNoClip) == 0;
  if (clip && box.isEmpty()) return;
  painter.save();
  painter.setFont(font);
  if (clip) painter.setClipRect(box);
  QString s = text;
  if (format & kDtEndEllipsis) s = QFontMetrics(font).elidedText(s, Qt::ElideRight, box.width());
  painter.drawText(box, alignmentFlags(format), s);
  painter.restore();
}

QRect measureDtText(const QFont& font, const QRect& box, const QString& text, Cardinal format) {
  const QFontMetrics fm(font);
  const bool wrap = (format & kDtWordBreak) && !(format & kDtSingleLine);
  constexpr int kLarge = 1 << 20;
  // An area this large never limits the text; when wrapping, only the height is left open.
  const QRect area(box.left(), box.top(), wrap ? box.width() : kLarge, kLarge);
  const int flags = (alignmentFlags(format) &
                     ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) |
                    Qt::AlignLeft | Qt::AlignTop;
  // A space stands in for empty text, giving a height of one line while the width is set to 0.
  const QRect used = fm.boundingRect(area, flags, text.isEmpty() ? QStringLiteral(" ") : text);
  const int width = text.isEmpty() ? 0 : used.width();
  return QRect(box.left(), box.top(), wrap ? box.width() : width, used.height());
}

}  // namespace vg::platform::qt
