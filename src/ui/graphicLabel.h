// A picture that doubles as a drag handle for a number: a horizontal drag with the left button
// moves the value by 0.01 a pixel (to the right upward), reported at the start, on every move
// and at the end. Disabled it shows the picture's silhouette in the grey-text colour.
#pragma once

#include <QImage>

#include <memory>

#include "ui/dragLabel.h"

namespace vg::ui {

class TGraphicLabel : public TDragLabel<TGraphicLabel> {
 public:
  explicit TGraphicLabel(QWidget* parent = nullptr);
  ~TGraphicLabel() override;

  // The picture with its alpha, and its silhouette.
  void SetImage(const QImage& png);
  const TMemoryGraphic* Image() const { return FImage.get(); }
  const TMemoryGraphic* ImageDisabled() const { return FImageDisabled.get(); }

 protected:
  const TMemoryGraphic* ShownPicture() const override;

 private:
  std::unique_ptr<TMemoryGraphic> FImage;
  std::unique_ptr<TMemoryGraphic> FImageDisabled;
};

}  // namespace vg::ui
