/*
 * Keeps the full caption as the label's text and shortens it only for display, so a new width
 * needs no stored state. A change of the path or of the modified flag rebuilds the caption in
 * SetPath, and painting then fits it with the current font's measure.
 */
#include "ui/pathLabel.h"

#include <QPainter>
#include <QStyle>

namespace vg::ui {

QString ElidePathText(const QString& text, int width,
                      const std::function<int(const QString&)>& measure) {
  if (measure(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  const qsizetype cut =
      std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
  // The delimiter stays with the name, so "/home/user/a.txt" first becomes "/home/use.../a.txt".
  // Without a delimiter, or with only a leading one, head is empty and the loop is skipped.
  const QString head = cut < 0 ? QString() : text.left(cut);
  const QString name = cut < 0 ? text : text.mid(cut);
  for (qsizetype keep = head.size() - 1; keep >= 0; --keep) {
    const QString candidate = head.left(keep) + dots + name;
    if (measure(candidate) <= width) return candidate;
  }
  // Not even the name fits: it is clipped at the label's edge.
  return dots + name;
}

TPathLabel::TPathLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TPathLabel::SetPath(const QString& value) {
  FPath = value;
  setText(FModified ? value + QLatin1Char('*') : value);
}

void TPathLabel::SetModified(bool value) {
  if (value == FModified) return;
  FModified = value;
  // The star is part of the text, so the caption has to be built again.
  SetPath(FPath);
}

QString TPathLabel::ShownText() const {
  const QFontMetrics fm = fontMetrics();
  const int w = contentsRect().width() - 2 * margin() - 2 * indent();
  return ElidePathText(text(), std::max(0, w),
                       [&fm](const QString& s) { return fm.horizontalAdvance(s); });
}

void TPathLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawFrame(&p);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace vg::ui
