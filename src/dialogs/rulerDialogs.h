// The ruler dialogs: the name dialog renames the active ruler; the option dialog shows the
// option frame of the ruler's kind with the name and previews every change live. Both are
// modal, made for one use. The runners are what the drawing window calls (installed by the
// program at start-up).
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <string>

#include "dialogs/rulerOptionFrames.h"
#include "ui/baseForms.h"

namespace vg {
class TPaper;
}

namespace vg::dialogs {

class TFormRulerName final : public ui::TDialogBaseForm {
 public:
  explicit TFormRulerName(QWidget* parent = nullptr);
  QLabel* LabelRulerName;
  QLineEdit* EditRulerName;
};

class TFormRulerOption final : public ui::TDialogBaseForm {
 public:
  // preview: asks the drawing window to redraw its rulers (may be empty).
  TFormRulerOption(TPaper* paper, std::function<void()> preview, QWidget* parent = nullptr);
  // The frame of the ruler's kind with its stored options, the layout and the title.
  void initView(const TRulerData* ruler);
  TFrameRulerOpt* frame() const { return FFrame; }

  QGroupBox* GroupBoxDisplay;
  QGroupBox* GroupBoxGeneral;
  QLabel* lblName;
  QLineEdit* edtName;

 private:
  // The live preview: the frame's options into the document's active ruler, then a redraw.
  void previewChange();

  TPaper* FPaper;
  std::function<void()> FPreview;
  TFrameRulerOpt* FFrame = nullptr;
};

// On OK the edited text goes into name and the answer is true.
bool showRulerNameDlg(std::u16string& name);
// For a ruler: on OK the frame's options go into the ruler's temporary data (modified tells
// whether they differ from the stored ones) and the edited title into name; true. Cancel (or a
// failure) answers false.
bool showRulerOptionDlg(TPaper& paper, TRulerData* ruler, const std::function<void()>& preview,
                        std::u16string& name, bool& modified);

// Installs both runners for the drawing windows.
void installRulerDialogs();

}  // namespace vg::dialogs
