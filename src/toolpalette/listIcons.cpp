/*
 * Icon pictures compiled into the program are loaded into one table on the first request, and the
 * accessors at the end hand out references into it. They turn a list type or ruler kind into a
 * slot number. The table is a function-local static that is filled once, so those references stay
 * valid after the call.
 */
#include "toolpalette/listIcons.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>

#include "ui/theme.h"
#include "ui/windowFunctions.h"

// Registers the icons compiled into the library; outside any namespace, as the resource
// compiler names its function there.
static void initListIconResources() { Q_INIT_RESOURCE(vg_ui_listicons); }

namespace vg {
namespace {

constexpr int kSizeCount = 4;  // small, medium, big, text rows
constexpr std::array<const char*, kSizeCount> kSizeSuffix = {"s", "m", "b", "t"};
constexpr std::array<const char*, typeRulerMax> kRulerNames = {
    nullptr,           "Ruler_Pers1_m", "Ruler_Pers2_m", "Ruler_Pers3_m", "Ruler_Parallel_m",
    "Ruler_Radiant_m", "Ruler_Circle_m"};

// A picture that cannot be read, or a graphic that cannot be sized, ends the load early without an
// error. The remaining icons still load.
void loadPng(ui::TMemoryGraphic& g, const QString& name) {
  const QImage png =
      QImage(QStringLiteral(":/listicons/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
  g.SetColor(ui::clTransparent32);
  if (png.isNull() || !g.SetSize(png.width(), png.height())) return;
  g.Clear();
  ui::DrawPngImage(g, 0, 0, png, 0, 0, png.width(), png.height());
}

struct TIcons {
  // Closed and open sets, then text layers, each for the four sizes.
  std::array<ui::TMemoryGraphic, kSizeCount * 3> layers;
  std::array<ui::TMemoryGraphic, typeRulerMax> rulers;
  TIcons() {
    // Must run before the first loadPng, because the ":/listicons/" paths find nothing until the
    // resources are registered.
    initListIconResources();
    for (int s = 0; s < kSizeCount; ++s) {
      const QString suffix = QLatin1String(kSizeSuffix[std::size_t(s)]);
      loadPng(layers[std::size_t(s)], QStringLiteral("Layerset_c_") + suffix);
      loadPng(layers[std::size_t(kSizeCount + s)], QStringLiteral("Layerset_e_") + suffix);
      loadPng(layers[std::size_t(2 * kSizeCount + s)], QStringLiteral("Text_") + suffix);
    }
    for (std::size_t k = 1; k < kRulerNames.size(); ++k) {
      loadPng(rulers[k], QLatin1String(kRulerNames[k]));
    }
  }
};

TIcons& icons() {
  static TIcons i;
  return i;
}

// The slots follow the order of kSizeSuffix, so the two must be changed together.
int sizeSlot(ui::TListViewType type) {
  switch (type) {
    case ui::lvListS:
      return 0;
    case ui::lvListL:
      return 2;
    case ui::lvText:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

// Closed icons fill slots 0 to 3 and open ones 4 to 7: an expanded set in lvListL is 4 + 2 = 6,
// loaded from "Layerset_e_b".
const ui::TMemoryGraphic& layersetIcon(ui::TListViewType type, bool expanded) {
  return icons().layers[std::size_t((expanded ? kSizeCount : 0) + sizeSlot(type))];
}

const ui::TMemoryGraphic& textLayerIcon(ui::TListViewType type) {
  return icons().layers[std::size_t(2 * kSizeCount + sizeSlot(type))];
}

const ui::TMemoryGraphic* rulerIcon(Integer kind) {
  if (kind <= typeRulerUnknown || kind >= typeRulerMax) return nullptr;
  return &icons().rulers[std::size_t(kind)];
}

}  // namespace vg
