// The open and save dialogs for documents, pictures and recordings: Qt's own (non-native) file
// dialog with a panel on the right that shows the selected file as a 126 x 126 picture, its
// size in pixels and its last-modified date, and a box that turns the picture on and off.
//
// The panel reads files the user merely points at: every reader failure, exception or refused
// size leaves the preview disabled (black picture, labels without values) and the dialog open.
#pragma once

#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// Where the preview box's state is kept between dialogs (the program's profile, installed at
// start-up). Without one the box starts checked and its state is not kept.
class IFilePreviewSetting {
 public:
  virtual ~IFilePreviewSetting() = default;
  virtual bool useFilePreview() const = 0;
  virtual void setUseFilePreview(bool on) = 0;
};
void setFilePreviewSetting(IFilePreviewSetting* setting);
IFilePreviewSetting* filePreviewSetting();

inline constexpr Integer kPreviewSide = 126;

// The panel: 140 x 252 at its smallest, growing with the dialog's height.
class TOpenFrame : public QWidget {
 public:
  explicit TOpenFrame(QWidget* parent);
  // A box of the dialog's own placed at the panel's bottom (left 0, 23 px above the bottom,
  // 140 x 14), kept there as the panel grows. The panel takes it over.
  void addBottomBox(QCheckBox* box);
  QCheckBox* bottomBox() const { return FBottomBox; }

  QWidget* PaintBox1;
  QLabel* LabelSize;
  QLabel* LabelUpdateTime;
  QCheckBox* CheckBoxPreview;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCheckBox* FBottomBox = nullptr;
};

class CPrevOpenDialog : public QFileDialog {
 public:
  explicit CPrevOpenDialog(QWidget* parent);
  ~CPrevOpenDialog() override;

  virtual void SetPreviewEnabled(bool enabled);
  bool previewEnabled() const { return FenbPrev; }
  TOpenFrame* frame() const { return prevFrame; }
  // The picture as painted (without the one-pixel border).
  const TMTC& previewImage() const { return *prevTC; }
  frmtType previewKind() const { return frmtPrev; }
  const QString& previewPath() const { return pathPrev; }

  // The selected file changed: the panel reads it (never throws).
  void DoSelectionChange(const QString& path);
  void CheckBoxPreviewClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void DoShow();
  void DoClose();
  bool LoadPreview(const QString& path);
  bool LoadImagePreview(const std::string& path);
  bool LoadDocumentPreview(const std::string& path);
  bool LoadEventPreview(const std::string& path);
  bool SetPreviewImage(const TMTC& image, sSize size);
  void UpdatePreviewLabels();
  void PaintPreview(QWidget& box);
  void blackPicture();

  TOpenFrame* prevFrame = nullptr;
  std::unique_ptr<TMTC> prevTC;
  QDateTime timePrev;
  bool FenbPrev = false;
  frmtType frmtPrev = frmtUnknown;
  QString pathPrev;
  sSize imgSize{0, 0};
  bool FShown = false;
};

class CPrevSaveDialog : public CPrevOpenDialog {
 public:
  explicit CPrevSaveDialog(QWidget* parent);
};

}  // namespace vg
