// TFramePenNibEditor: the nib frame of the brush editor (its second tab, or the whole nib
// editor): size, minimum size, flatness, angle, contour, anti-aliasing and an image nib loaded
// from a picture or taken from the active document. It shows a TPaintParam through
// SetPaintParam, writes the user's values back through GetPaintParam, enables only what the
// paint mode supports and reports every edit.
#pragma once

#include <QGroupBox>

#include <functional>
#include <memory>

#include "brush/paintParam.h"
#include "materialui/editorRows.h"

class QCheckBox;
class QPushButton;

namespace vg::ui {

class TFramePenNibEditor : public QGroupBox {
 public:
  explicit TFramePenNibEditor(QWidget* parent = nullptr);
  ~TFramePenNibEditor() override;

  void UpdateControls(const TPaintParam& p);
  void SetPaintParam(const TPaintParam& p);
  void GetPaintParam(TPaintParam& p) const;
  void SetOnChange(std::function<void(QObject*)> e) { FOnChange = std::move(e); }
  const TChannel* ShapeImage() const { return FShapeCH.get(); }

  void BtnShapeLoadClick();
  void BtnShapeCreateClick();
  void BtnShapeRemoveClick();

  QCheckBox* ChkAntiAlias = nullptr;
  TkXGlyphLabel* IcoAntiAlias = nullptr;
  TEditorPictureBox* BoxShape = nullptr;
  QPushButton* BtnShapeLoad = nullptr;
  QPushButton* BtnShapeCreate = nullptr;
  QPushButton* BtnShapeRemove = nullptr;
  TEditorValueRow Radius, MinRad, Aspect, Degree, Flat;

 private:
  // A new image nib (nil: none): shown, Remove enabled by it, OnChange fired.
  void takeImage(std::unique_ptr<TChannel> image);
  void changed();

  std::unique_ptr<TChannel> FShapeCH;
  bool FShapeImageSupported = true;
  std::function<void(QObject*)> FOnChange;
};

}  // namespace vg::ui
