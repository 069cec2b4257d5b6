// The unit drop-down lists of the size dialogs: either "%", "inch", "cm", "mm" (the image size
// and resolution dialogs) or "pixel", "inch", "cm", "mm" (the new-document dialog, where the
// row is the unit's ordinal).
#pragma once

#include <QComboBox>

#include "core/xUnit.h"

namespace vg::dialogs {

enum class TUnitListKind { PercentFirst, PixelFirst };

QComboBox* makeUnitList(QWidget* parent, TUnitListKind kind);
// The unit a row stands for (utpixel for no selection).
TUnitType unitOfRow(const QComboBox* list, TUnitListKind kind);
// Selects the unit's row (nothing for a unit the list does not offer).
void selectUnitRow(QComboBox* list, TUnitListKind kind, TUnitType unit);

}  // namespace vg::dialogs
