/*
 * Edits the replay export settings in a modal dialog and copies them between the profile and the
 * controls. ShowEventExportDialog drives it: the constructor lays out the controls with defaults,
 * SetValue replaces these with the profile's values, and GetValue writes them back once the dialog
 * was accepted. The four numbers live in TNumMngr members that the edits are associated with, so
 * loading and storing go through those members and not through the edits' text. Toggling either
 * export box recomputes which controls are enabled.
 */
#include "app/eventExportDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vg::app {
namespace {

// Ties a new edit to a number model owned by the form. SetAssociate is given the model's address,
// so the model has to be a lasting object such as a member. The edit is created without a parent
// and gets one when exportRow puts it in the grid.
ui::TNumEdit* exportNumber(ui::TNumMngr& model, Single value, Single min, Single max,
                           const char* name) {
  model.SetValues(nullptr, value, min, max);
  auto* e = new ui::TNumEdit;
  e->setObjectName(QString::fromLatin1(name));
  // The model holds a Single, while the format shows it without decimals.
  e->SetFormatString(QStringLiteral("%1.0f"));
  e->SetAssociate(&model);
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(64);
  return e;
}

// The buddy link lets the caption's & shortcut put the focus in the edit, since a label cannot
// take it itself.
void exportRow(QGridLayout* grid, int row, const char16_t* caption, QWidget* edit,
               const char16_t* unit) {
  auto* label = new QLabel(QString::fromUtf16(caption));
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(new QLabel(QString::fromUtf16(unit)), row, 2);
}

}  // namespace

TFormEventExport::TFormEventExport(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf16(u"イベント書き出し"));
  auto* exports = new QGroupBox(QString::fromUtf16(u"書き出し"));
  ChkSerialImages = new QCheckBox(QString::fromUtf16(u"連番画像(PNG)(&S)"));
  ChkGIFAnimation = new QCheckBox(QString::fromUtf16(u"GIFアニメーション(&G)"));
  EdtExportPath = new QLineEdit;
  EdtExportPath->setObjectName(QStringLiteral("EdtExportPath"));
  BtnExportPath = new QPushButton(QString::fromUtf16(u"参照(&B)..."));
  BtnExportPath->setObjectName(QStringLiteral("BtnExportPath"));
  auto* pathLabel = new QLabel(QString::fromUtf16(u"保存先(&A)"));
  pathLabel->setBuddy(EdtExportPath);
  auto* pathLine = new QHBoxLayout;
  pathLine->addWidget(pathLabel);
  pathLine->addWidget(EdtExportPath, 1);
  pathLine->addWidget(BtnExportPath);
  auto* e = new QVBoxLayout(exports);
  e->addWidget(ChkSerialImages);
  e->addWidget(ChkGIFAnimation);
  e->addLayout(pathLine);

  GrpAnimation = new QGroupBox(QString::fromUtf16(u"アニメーション"));
  EdtLength = exportNumber(NumLength, 15, 1, 300, "EdtLength");
  // Three characters are enough for the upper limit of 300.
  EdtLength->setMaxLength(3);
  EdtFPS = exportNumber(NumFPS, 10, 1, 25, "EdtFPS");
  EdtWidth = exportNumber(NumWidth, 640, 8, 10000, "EdtWidth");
  EdtHeight = exportNumber(NumHeight, 480, 8, 10000, "EdtHeight");
  auto* grid = new QGridLayout(GrpAnimation);
  exportRow(grid, 0, u"長さ(&L)", EdtLength, u"秒");
  exportRow(grid, 1, u"コマ数(&N)", EdtFPS, u"コマ／秒");
  exportRow(grid, 2, u"幅(&W)", EdtWidth, u"px");
  exportRow(grid, 3, u"高さ(&H)", EdtHeight, u"px");
  ChkLoop = new QCheckBox(QString::fromUtf16(u"ループ再生させる(&P)"));
  grid->addWidget(ChkLoop, 4, 0, 1, 3);
  // The empty fourth column takes the spare width, which keeps caption, edit and unit close
  // together.
  grid->setColumnStretch(3, 1);

  ChkOpenDialog = new QCheckBox(
      QString::fromUtf16(u"イベントファイルを開くときにこのダイアログを表示する(&H)"));
  // Done before the signals are connected, so no handler runs yet. That fits the controls, which
  // all start enabled; ChkLoop is left unchecked.
  for (QCheckBox* c : {ChkSerialImages, ChkGIFAnimation, ChkOpenDialog}) c->setChecked(true);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(12, 12, 112, 12);
  all->addWidget(exports);
  all->addWidget(GrpAnimation);
  all->addWidget(ChkOpenDialog);
  resize(480, sizeHint().height());

  connect(ChkGIFAnimation, &QCheckBox::toggled, this, [this] { ChkGIFAnimationClick(); });
  connect(ChkSerialImages, &QCheckBox::toggled, this, [this] { UpdateExportPathControls(); });
  connect(BtnExportPath, &QPushButton::clicked, this, [this] { BtnExportPathClick(); });
}

// toggled is sent only on a real change, so enabling starts from the constructor's checked boxes.
// With both exports off in the profile, unchecking the first leaves the path enabled because the
// GIF box is still checked; unchecking the second disables the path and the animation group.
void TFormEventExport::SetValue(const CAppProfile& p) {
  ChkSerialImages->setChecked(p.ExportSerialImages);
  ChkGIFAnimation->setChecked(p.ExportGIFAnimation);
  EdtExportPath->setText(p.ExportPath);
  NumWidth.SetValue(Single(p.ExportGIFWidth));
  NumHeight.SetValue(Single(p.ExportGIFHeight));
  NumLength.SetValue(Single(p.AnimationLength));
  NumFPS.SetValue(Single(p.AnimationFPS));
  ChkLoop->setChecked(p.AnimationLoop);
  ChkOpenDialog->setChecked(p.ShowDialogOnOpenEvent);
}

// Disabled controls are read as well, so the GIF size, length and rate are kept while GIF export
// is off.
void TFormEventExport::GetValue(CAppProfile& p) const {
  p.ExportSerialImages = ChkSerialImages->isChecked();
  p.ExportGIFAnimation = ChkGIFAnimation->isChecked();
  p.ExportPath = EdtExportPath->text();
  p.ExportGIFWidth = Integer(NumWidth.Value());
  p.ExportGIFHeight = Integer(NumHeight.Value());
  p.AnimationLength = Integer(NumLength.Value());
  p.AnimationFPS = Integer(NumFPS.Value());
  p.AnimationLoop = ChkLoop->isChecked();
  p.ShowDialogOnOpenEvent = ChkOpenDialog->isChecked();
}

void TFormEventExport::ChkGIFAnimationClick() {
  const bool on = ChkGIFAnimation->isChecked();
  // Goes through the children, labels included, and leaves the group box itself enabled.
  // ChkGIFAnimation sits in the other group and so cannot disable itself.
  for (QWidget* w : GrpAnimation->findChildren<QWidget*>()) w->setEnabled(on);
  UpdateExportPathControls();
}

// Both exports share one folder, so the path is needed as soon as either box is checked.
void TFormEventExport::UpdateExportPathControls() {
  const bool any = ChkGIFAnimation->isChecked() || ChkSerialImages->isChecked();
  EdtExportPath->setEnabled(any);
  BtnExportPath->setEnabled(any);
}

void TFormEventExport::BtnExportPathClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, QString(), QString());
  // An empty result means the folder choice was cancelled; the path already entered is kept.
  if (!folder.isEmpty()) EdtExportPath->setText(folder);
}

// The profile is written only after Accepted. Hiding the Cancel button does not change that test:
// any other end of the dialog returns false and leaves the profile as it was.
bool ShowEventExportDialog(CAppProfile& profile, bool withoutCancel) {
  TFormEventExport form;
  form.SetValue(profile);
  if (withoutCancel) form.ButtonCancel->hide();
  if (form.exec() != QDialog::Accepted) return false;
  form.GetValue(profile);
  return true;
}

}  // namespace vg::app
