/*
 * Runs the ruler's rename and property dialogs and registers both with the drawing windows. The
 * property form takes a frame that matches the ruler's type, made in initView, which has to be
 * called before exec. While the form is open, each change in the frame goes through previewChange
 * into the paper's active ruler and then to the preview callback. OK reads the frame once more
 * into the ruler given by the caller and returns the new name.
 */
#include "dialogs/rulerDialogs.h"

#include <QGroupBox>

#include "document/paper.h"
#include "drawwindow/rulerDialogHooks.h"
#include "rulers/rulerData.h"

namespace vg::dialogs {

TFormRulerName::TFormRulerName(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("定規名の変更"));
  resize(320, 72);
  LabelRulerName = new QLabel(QString::fromUtf8("定規名(&N)"), this);
  LabelRulerName->setGeometry(12, 10, 180, 18);
  EditRulerName = new QLineEdit(this);
  EditRulerName->setGeometry(12, 30, 190, 22);
  LabelRulerName->setBuddy(EditRulerName);
  ButtonOK->setDefault(true);
  EditRulerName->setFocus();
}

// Builds only the parts common to all ruler types; the sizes set here are provisional, since
// initView lays the groups out again around its frame.
TFormRulerOption::TFormRulerOption(TPaper* paper, std::function<void()> preview, QWidget* parent)
    : ui::TDialogBaseForm(parent), FPaper(paper), FPreview(std::move(preview)) {
  setWindowTitle(QString::fromUtf8("定規のプロパティ"));
  // Enter belongs to the number edits here: OK is no default button.
  ButtonOK->setDefault(false);
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  GroupBoxDisplay = new QGroupBox(QString::fromUtf8("表示"), this);
  GroupBoxDisplay->setGeometry(8, 4, 300, 120);
  GroupBoxGeneral = new QGroupBox(QString::fromUtf8("一般"), this);
  lblName = new QLabel(QString::fromUtf8("定規名 ："), GroupBoxGeneral);
  lblName->setGeometry(10, 22, 64, 18);
  edtName = new QLineEdit(GroupBoxGeneral);
  edtName->setGeometry(76, 20, 200, 22);
  GroupBoxGeneral->setGeometry(8, 130, 300, 52);
}

// A null ruler or a type without a frame returns early and leaves no frame behind, so users of the
// frame test it for null.
void TFormRulerOption::initView(const TRulerData* ruler) {
  if (ruler == nullptr) return;
  switch (ruler->rulerType()) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree:
      FFrame = new TFrameOptPers(GroupBoxDisplay);
      break;
    case typeRulerParallel:
      FFrame = new TFrameOptParallel(GroupBoxDisplay);
      break;
    case typeRulerRadiation:
      FFrame = new TFrameOptRadiant(GroupBoxDisplay);
      break;
    case typeRulerCircle:
      FFrame = new TFrameOptCircle(GroupBoxDisplay);
      break;
    default:
      return;
  }
  FFrame->initView(ruler);
  // Set after the frame has been filled, so loading the ruler's values does not reach
  // previewChange through this callback.
  FFrame->SetOnChange([this](const void*) { previewChange(); });
  const Integer buttonW = ButtonOK->width();
  if (dynamic_cast<TFrameOptPers*>(FFrame) != nullptr) {
    FFrame->move(0, 10);
    // The perspective frame is measured by its contentHeight(), the other frames by their widget
    // height.
    GroupBoxDisplay->resize(FFrame->width(), FFrame->contentHeight() + 10);
    // QRect's bottom() is the last row inside, so + 1 gives the edge and 6 the gap. A group at y 4
    // with height 120 has bottom 123, which puts the next group at 130.
    GroupBoxGeneral->setGeometry(GroupBoxDisplay->x(), GroupBoxDisplay->geometry().bottom() + 1 + 6,
                                 GroupBoxDisplay->width(), GroupBoxGeneral->height());
  } else {
    // The frame fills the group below its caption.
    FFrame->move(0, 14);
    GroupBoxDisplay->resize(FFrame->width(), FFrame->height() + 14);
    GroupBoxGeneral->setGeometry(GroupBoxDisplay->x(), GroupBoxDisplay->geometry().bottom() + 1 + 6,
                                 GroupBoxDisplay->width(), GroupBoxGeneral->height());
  }
  // Widens the form by the OK button's width and 26 pixels, so the buttons have room beside the
  // groups.
  resize(GroupBoxDisplay->width() + buttonW + 26 + GroupBoxDisplay->x(),
         GroupBoxGeneral->geometry().bottom() + 1 + 35);
  edtName->setText(QString::fromStdU16String(ruler->title()));
}

// Writes to the ruler that is active in the paper at that moment, not to the one initView was
// given. The modified flag is dropped here, because only the call after OK reports it.
void TFormRulerOption::previewChange() {
  TRulerData* active = FPaper != nullptr ? FPaper->getActiveRulerData() : nullptr;
  if (active == nullptr || FFrame == nullptr) return;
  bool modified = false;
  FFrame->getRulerOption(active, modified);
  if (FPreview) FPreview();
}

bool showRulerNameDlg(std::u16string& name) {
  TFormRulerName form;
  form.EditRulerName->setText(QString::fromStdU16String(name));
  // Selects the old name after it is set, so that typing replaces it. The caller's string changes
  // only on OK.
  form.EditRulerName->selectAll();
  if (form.exec() != QDialog::Accepted) return false;
  name = form.EditRulerName->text().toStdU16String();
  return true;
}

bool showRulerOptionDlg(TPaper& paper, TRulerData* ruler, const std::function<void()>& preview,
                        std::u16string& name, bool& modified) {
  // Cleared first, so each early return reports no change.
  modified = false;
  if (ruler == nullptr) return false;
  TFormRulerOption form(&paper, preview);
  form.initView(ruler);
  if (form.exec() != QDialog::Accepted) return false;
  try {
    // The name is taken after the options, so an exception from the frame leaves the caller's name
    // as it was. The function then returns false, as on Cancel.
    if (form.frame() != nullptr) form.frame()->getRulerOption(ruler, modified);
    name = form.edtName->text().toStdU16String();
  } catch (...) {
    modified = false;
    return false;
  }
  // True means that OK was pressed; whether the options changed is told by modified alone.
  return true;
}

void installRulerDialogs() {
  SRulerDialogRunners r;
  r.showRulerNameDlg = &showRulerNameDlg;
  r.showRulerOptionDlg = &showRulerOptionDlg;
  installRulerDialogRunners(r);
}

}  // namespace vg::dialogs
