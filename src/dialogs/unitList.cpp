/*
 * Creates the unit list and translates between its rows and units, with the list's kind deciding
 * what row 0 means; callers must pass the same kind throughout.
 */
#include "dialogs/unitList.h"

namespace vg::dialogs {

QComboBox* makeUnitList(QWidget* parent, TUnitListKind kind) {
  auto* list = new QComboBox(parent);
  list->addItem(kind == TUnitListKind::PercentFirst ? QStringLiteral("%")
                                                    : QStringLiteral("pixel"));
  list->addItem(QStringLiteral("inch"));
  list->addItem(QStringLiteral("cm"));
  list->addItem(QStringLiteral("mm"));
  list->setMaxVisibleItems(4);
  list->setCurrentIndex(0);
  return list;
}

TUnitType unitOfRow(const QComboBox* list, TUnitListKind kind) {
  const int row = list->currentIndex();
  if (row < 0 || row > 3) return utpixel;
  if (row == 0) return kind == TUnitListKind::PercentFirst ? utpercent : utpixel;
  // Rows 1 to 3 are cast directly, so the order of the added items must match the enum's values.
  return TUnitType(row);
}

void selectUnitRow(QComboBox* list, TUnitListKind kind, TUnitType unit) {
  // Staying at -1 marks a unit without a row and leaves the selection unchanged.
  int row = -1;
  if (unit == utinch || unit == utcm || unit == utmm) {
    row = int(unit);
  } else if (unit == utpercent && kind == TUnitListKind::PercentFirst) {
    row = 0;
  } else if (unit == utpixel && kind == TUnitListKind::PixelFirst) {
    row = 0;
  }
  if (row >= 0) list->setCurrentIndex(row);
}

}  // namespace vg::dialogs
