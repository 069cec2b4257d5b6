/*
 * Collects a target folder, a leading text for file names and a visible-only choice, and hands
 * them back in the record; nothing is written to disk here. A change of the folder text, typed or
 * set by the browser, runs updateOK, which keeps OK disabled while the folder is empty.
 */
#include "dialogs/dlgSaveAllLayers.h"

#include <QFileDialog>
#include <QRegularExpression>

#include "dialogs/fileNameFilter.h"
#include "dialogs/formControls.h"

namespace vg::dialogs {
namespace {

// A folder keeps its separators ("/" here); the backslash and everything else of the
// file-name filter are dropped.
class TFolderValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    static const QRegularExpression marks(QStringLiteral("[\\\\:*?\"<>|]"));
    // The text left of the cursor is cleaned in the same way, and its new length becomes the
    // cursor position: "ab?c" with the cursor at 3 turns into "abc" with the cursor at 2.
    const QString before = input.left(pos);
    QString cleaned = input;
    cleaned.remove(marks);
    if (cleaned.size() != input.size()) {
      QString b = before;
      b.remove(marks);
      pos = int(b.size());
      input = cleaned;
    }
    return Acceptable;
  }
};

}  // namespace

TFormSaveAllLayer::TFormSaveAllLayer(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("レイヤーを連番保存"));
  auto* lf = placeLabel("保存先:", this, 12, 10, 180);
  SaveFolderEdit = new QLineEdit(this);
  SaveFolderEdit->setGeometry(12, 30, 250, 22);
  SaveFolderEdit->setValidator(new TFolderValidator(SaveFolderEdit));
  lf->setBuddy(SaveFolderEdit);
  BrowseButton = new QPushButton(QString::fromUtf8("参照(&B)..."), this);
  BrowseButton->setGeometry(268, 30, 90, 24);
  auto* lh = placeLabel("ファイルの先頭文字列:", this, 12, 62, 180);
  FileHeadEdit = new QLineEdit(this);
  FileHeadEdit->setGeometry(12, 82, 250, 22);
  setFileNameFilter(FileHeadEdit);
  lh->setBuddy(FileHeadEdit);
  OutputOnlyVisLayerCheckBox = new QCheckBox(QString::fromUtf8("表示レイヤーのみ出力"), this);
  OutputOnlyVisLayerCheckBox->setGeometry(12, 114, 250, 20);
  OutputOnlyVisLayerCheckBox->setChecked(true);
  BrowseFolder = [](QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QString::fromUtf8("保存先を選択"));
  };
  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    // A missing browser function counts as a cancelled one: both give an empty string, and the
    // folder already typed stays.
    const QString folder = BrowseFolder ? BrowseFolder(this) : QString();
    if (!folder.isEmpty()) SaveFolderEdit->setText(folder);
  });
  connect(SaveFolderEdit, &QLineEdit::textChanged, this, [this] { updateOK(); });
  // Needed once by hand, as the edit starts empty and has sent no change yet.
  updateOK();
  resize(480, 144);
}

void TFormSaveAllLayer::updateOK() { ButtonOK->setEnabled(!SaveFolderEdit->text().isEmpty()); }

bool ShowSaveAllLayerDialog(SSaveAllLayerValue& AValue) {
  TFormSaveAllLayer form;
  // Only the leading text is taken from the record; the folder starts empty and the checkbox
  // ticked, whatever the record holds.
  form.FileHeadEdit->setText(QString::fromStdString(AValue.fileName));
  if (form.exec() != QDialog::Accepted || form.SaveFolderEdit->text().isEmpty()) return false;
  AValue.FolderPath = form.SaveFolderEdit->text().toStdString();
  AValue.fileName = form.FileHeadEdit->text().toStdString();
  AValue.onlyVisibleLayer = form.OutputOnlyVisLayerCheckBox->isChecked();
  return true;
}

}  // namespace vg::dialogs
