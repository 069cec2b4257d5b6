/*
 * Keeps two buffers, the picture and a grey silhouette made from it, and hands the base label the
 * one that matches the enabled state.
 */
#include "ui/graphicLabel.h"

#include "ui/imageButtons.h"
#include "ui/theme.h"
#include "ui/windowFunctions.h"

namespace vg::ui {

TGraphicLabel::TGraphicLabel(QWidget* parent) : TDragLabel(parent) {}
TGraphicLabel::~TGraphicLabel() = default;

void TGraphicLabel::SetImage(const QImage& png) {
  if (png.isNull()) return;
  if (FImage == nullptr) FImage = std::make_unique<TMemoryGraphic>(clTransparent32);
  if (!FImage->SetSize(png.width(), png.height())) return;
  FImage->Clear();
  DrawPngImage(*FImage, 0, 0, png, 0, 0, png.width(), png.height());
  // The silhouette is derived from FImage, so it comes after the drawing; a later call reuses both
  // buffers.
  if (FImageDisabled == nullptr) FImageDisabled = std::make_unique<TMemoryGraphic>();
  MakeTintImage(*FImage, *FImageDisabled, clGrayText32);
  update();
}

const TMemoryGraphic* TGraphicLabel::ShownPicture() const {
  if (parentWidget() == nullptr || FImage == nullptr) return nullptr;
  return isEnabled() ? FImage.get() : FImageDisabled.get();
}

}  // namespace vg::ui
