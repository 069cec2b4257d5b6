/*
 * Lays the panels side by side from one table of widths and looks, formats the values they show,
 * and maps a left click back to a panel. Layout and hit testing both take their widths from
 * statusPanelWidths, which keeps the two in step. After construction a label's text changes
 * through outputStatusText, and a click leaves through onPanelClick.
 */
#include "app/statusBar.h"

#include <QMouseEvent>

#include "app/appStrings.h"

namespace vg::app {
namespace {

// Rows stand in eStatusItem order, because the panel number indexes this table, the widths and
// FPanels alike.
struct SStatusPanel {
  int width;  // 0: the rest of the bar
  Qt::Alignment alignment;
  bool raised;
  bool bevel;
  const char16_t* initialText;
};

// clang-format off
constexpr SStatusPanel kPanels[stiMaxNum] = {
  {64,  Qt::AlignCenter, true,  true,  u""},
  {64,  Qt::AlignCenter, true,  true,  u""},
  {128, Qt::AlignCenter, false, true,  u""},
  {0,   Qt::AlignLeft | Qt::AlignVCenter, false, false, u""},
  {32,  Qt::AlignCenter, false, true,  u"Off"},
  {80,  Qt::AlignCenter, false, true,  u"タブレット 1"},
  {112, Qt::AlignCenter, false, true,  u"タブレット座標"},
};
// clang-format on

constexpr int kFixedWidths = 480;

}  // namespace

QString memoryText(const QString& label, std::uint64_t bytes) {
  const double n = bytes;
  // The limits are strict, so a value exactly on one keeps the smaller unit: 1048576 bytes gives
  // 1024.00 KB, 1024 gives 1024 Bytes and 1536 gives 1.50 KB.
  if (bytes > 1073741824u)
    return QString::asprintf("%s : %.2f GB", qPrintable(label), n / 1073741824.0);
  if (bytes > 1048576u) return QString::asprintf("%s : %.2f MB", qPrintable(label), n / 1048576.0);
  if (bytes <= 1024u) return QStringLiteral("%1 : %2 Bytes").arg(label).arg(bytes);
  return QString::asprintf("%s : %.2f KB", qPrintable(label), n / 1024.0);
}

QString zoomText(Single zoom) { return QString::asprintf("%.1f %%", double(zoom)); }

QString rotationText(Single degrees) {
  return QString::asprintf("%.1f ", double(-degrees)) + QString::fromUtf16(kStrDegree);
}

QString resolutionText(Integer width, Integer height) {
  return QStringLiteral("%1 %2 %3 px").arg(width).arg(QString::fromUtf16(kStrTimes)).arg(height);
}

QString tabletTypeText(Integer type) { return QString::fromUtf16(kStrTabletN).arg(type + 1); }

QString tabletModeText(bool tabletCoordinates) {
  return QString::fromUtf16(tabletCoordinates ? kStrTabletCoords : kStrSystemCoords);
}

std::array<int, stiMaxNum> statusPanelWidths(int barWidth) {
  std::array<int, stiMaxNum> w{};
  for (int i = 0; i < stiMaxNum; ++i) w[i] = kPanels[i].width;
  // The fixed widths in kPanels add up to 480, so kFixedWidths must change along with them. A bar
  // of 1000 leaves the hint 520, one of 400 leaves it -80.
  w[stiHint] = barWidth - kFixedWidths;
  return w;
}

Byte findStatusPart(const std::array<int, stiMaxNum>& widths, int barHeight, QPoint point,
                    QRect* box) {
  int left = 0;
  for (int i = 0; i < stiMaxNum; ++i) {
    const QRect r(left, 0, widths[i], barHeight);
    // No point can satisfy both x tests when the width is zero or negative, so a squeezed hint
    // panel is never hit.
    if (point.x() >= r.left() && point.x() < left + widths[i] && point.y() >= 0 &&
        point.y() < barHeight) {
      if (box != nullptr) *box = r;
      return Byte(i);
    }
    left += widths[i];
  }
  return kNoStatusPart;
}

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  for (int i = 0; i < stiMaxNum; ++i) {
    // Made a plain child instead of going through addWidget, so QStatusBar's own layout does not
    // move it; the bar deletes it.
    auto* l = new QLabel(this);
    l->setText(QString::fromUtf16(kPanels[i].initialText));
    FPanels[i] = l;
  }
  StatusBarResize();
}

void TStatusBar::outputStatusText(const QString& text, Integer item) {
  if (item >= 0 && item < stiMaxNum) FPanels[item]->setText(text);
}

QString TStatusBar::panelText(Integer item) const {
  return item >= 0 && item < stiMaxNum ? FPanels[item]->text() : QString();
}

Byte TStatusBar::findStatusPart(QPoint point, QRect* box) const {
  return app::findStatusPart(statusPanelWidths(width()), height(), point, box);
}

void TStatusBar::StatusBarResize() {
  const auto w = statusPanelWidths(width());
  int left = 0;
  for (int i = 0; i < stiMaxNum; ++i) {
    QLabel* l = FPanels[i];
    l->setAlignment(kPanels[i].alignment);
    l->setFrameShape(kPanels[i].bevel ? QFrame::Panel : QFrame::NoFrame);
    l->setFrameShadow(kPanels[i].raised ? QFrame::Raised : QFrame::Sunken);
    // A negative width (a bar narrower than the fixed panels) shows the panel at no width.
    l->setGeometry(left, 0, std::max(w[i], 0), height());
    // Adds the raw width, not the clamped one, to keep the right-hand panels against the right
    // edge: in a bar of 400 the hint starts at 256, the next panel at 176, and the last ends at
    // 400.
    left += w[i];
  }
}

void TStatusBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  StatusBarResize();
}

void TStatusBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QRect box;
  const Byte part = findStatusPart(e->position().toPoint(), &box);
  if (part == kNoStatusPart || !onPanelClick) return;
  onPanelClick(part, mapToGlobal(QPoint(box.left() + box.width() / 2, 0)));
}

}  // namespace vg::app
