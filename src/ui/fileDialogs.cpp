/*
 * Builds, runs and reads the program's file dialogs. An entry point makes the dialog, setUpDialog
 * gives it filters, mode and starting place, and after exec an accepted dialog goes through
 * takeAnswer, which fills the caller's variables. For the save kinds run by execFileDialog, a
 * TSaveProc listens to the filter box meanwhile and keeps the name's extension in step. A
 * cancelled or refused dialog leaves the caller's variables as they were.
 */
#include "ui/fileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>

#include "ui/previewFileDialog.h"

namespace vg {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The name part of a path without its extension.
std::string bareName(const std::string& name) {
  const QFileInfo info(qs(name));
  return replaceFileExt(info.fileName().toStdString(), "");
}

// Filters, default extension, options, start folder and filter of a kind's dialog.
void setUpDialog(QFileDialog& d, TOpenFilterType kind, bool save, const std::string* folder,
                 const Integer* filterIndex) {
  QStringList filters;
  for (const SFileFilterEntry& e : splitFilterString(getFilterString(kind)))
    filters << qs(nameFilterText(e));
  d.setNameFilters(filters);
  d.setDefaultSuffix(qs(getFilterDefaultExt(kind)));
  // Qt's own widget dialog is forced because a native one could not show widgets added to it, such
  // as the check box of the recording dialogs.
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setOption(QFileDialog::ReadOnly, false);
  if (save) {
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setOption(QFileDialog::DontConfirmOverwrite, false);
  } else {
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
  }
  if (folder != nullptr && !folder->empty()) d.setDirectory(qs(*folder));
  // The index counts from 1, so with three filters 3 selects filters[2], while 0 or 4 is ignored
  // and the dialog keeps its initial filter.
  if (filterIndex != nullptr && *filterIndex >= 1 && *filterIndex <= filters.size())
    d.selectNameFilter(filters[*filterIndex - 1]);
}

// The answer of an accepted dialog: name, folder with its separator, filter index.
bool takeAnswer(QFileDialog& d, bool mustExist, std::string& fileName, std::string* folder,
                Integer* filterIndex) {
  // Both refusals come before the first write, so false leaves every output untouched.
  const QStringList chosen = d.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  const QFileInfo info(chosen.front());
  if (mustExist && (!info.exists() || info.isDir())) return false;
  fileName = chosen.front().toStdString();
  if (folder != nullptr) {
    QString dir = info.absolutePath();
    // absolutePath ends without a separator except at a root: "/art/a.png" gives "/art" and needs
    // one, "/a.png" gives "/" and must not get a second.
    if (!dir.endsWith(u'/')) dir += u'/';
    *folder = dir.toStdString();
  }
  if (filterIndex != nullptr) *filterIndex = selectedFilterIndex(d);
  return true;
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Shared body of the two recording dialogs. flag is only an output: the box starts unchecked
// whatever the caller passes, and its state is copied after the name has been accepted.
bool runEventDialog(bool save, std::string& fileName, bool& flag, const std::string& defaultName,
                    std::string* folder, Integer* filterIndex) {
  const TOpenFilterType kind = save ? ofEventsW : ofEventsR;
  std::unique_ptr<CPrevOpenDialog> d;
  // The save dialog is held through a pointer to the open one, so the frame and its box are
  // reached the same way for both.
  if (save)
    d = std::make_unique<CPrevSaveDialog>(dialogParent());
  else
    d = std::make_unique<CPrevOpenDialog>(dialogParent());
  auto* box =
      new QCheckBox(QString::fromUtf8(save ? "保護付きイベント(&V)" : "停止状態で開く(&A)"));
  box->setObjectName(QStringLiteral("EventBox"));
  box->setChecked(false);
  d->frame()->addBottomBox(box);
  // Has to come before the recording suffix is set, since it sets the kind's default suffix and
  // would overwrite it.
  setUpDialog(*d, kind, save, folder, filterIndex);
  // A recording is written as version 6: a name typed without extension becomes a .zv6 file.
  if (save) d->setDefaultSuffix(qs(getFilterExt(ofEventsW, 1).substr(1)));
  // Proposed without folder, because selecting a full path would move the dialog away from the
  // start folder, and without extension, which the default suffix supplies on saving.
  d->selectFile(qs(bareName(defaultName)));
  if (d->exec() != QDialog::Accepted) return false;
  if (!takeAnswer(*d, !save, fileName, folder, filterIndex)) return false;
  flag = box->isChecked();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The save procedure

TSaveProc::TSaveProc(std::string original, TOpenFilterType kind, QFileDialog* dialog)
    : FOriginal(std::move(original)),
      FSave(isSaveFilterType(kind)),
      FDialog(dialog),
      FFilter(kind) {}

std::string TSaveProc::GetFilterExt() const {
  return getFilterExt(FFilter, selectedFilterIndex(*FDialog));
}

void TSaveProc::TypeChange() {
  if (!FSave) return;
  const std::string ext = GetFilterExt();
  const QStringList current = FDialog->selectedFiles();
  // Qt can answer with the current folder when the name field is empty; the isDir test keeps that
  // folder's name from being entered as a file name. With "sketch.png" in the field and a filter
  // of extension ".bmp", the field becomes "sketch.bmp".
  if (!current.isEmpty()) {
    const QFileInfo info(current.front());
    if (!info.fileName().isEmpty() && !info.isDir())
      FDialog->selectFile(qs(replaceFileExt(info.fileName().toStdString(), ext)));
  }
  // A bare name typed next takes the new filter's extension.
  if (!ext.empty()) FDialog->setDefaultSuffix(qs(ext.substr(1)));
}

// indexOf gives -1 for no match, which becomes 0. Two filters with the same text cannot be told
// apart: the first one's index is returned.
Integer selectedFilterIndex(const QFileDialog& dialog) {
  return Integer(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
}

// ---------------------------------------------------------------------------------------
// The dialogs

std::unique_ptr<QFileDialog> createFileDialog(TOpenFilterType kind, QWidget* parent) {
  // Checked before the kind is classified; execFileDialog turns the null into a plain false.
  if (!isOpenFilterType(kind)) return nullptr;
  switch (fileDialogClass(kind)) {
    case eFileDialogClass::PreviewOpen:
      return std::make_unique<CPrevOpenDialog>(parent);
    case eFileDialogClass::PreviewSave:
      return std::make_unique<CPrevSaveDialog>(parent);
    case eFileDialogClass::PlainSave: {
      auto d = std::make_unique<QFileDialog>(parent);
      d->setAcceptMode(QFileDialog::AcceptSave);
      return d;
    }
    case eFileDialogClass::PlainOpen:
      break;
  }
  return std::make_unique<QFileDialog>(parent);
}

bool execFileDialog(std::string& fileName, TOpenFilterType kind, const std::string& defaultName,
                    std::string* folder, Integer* filterIndex) {
  std::unique_ptr<QFileDialog> d = createFileDialog(kind, dialogParent());
  if (d == nullptr) return false;
  const bool save = isSaveFilterType(kind);
  TSaveProc proc(bareName(defaultName), kind, d.get());
  // The lambda holds proc by reference, so proc has to last until exec returns. Using the dialog
  // as context object ends the connection with it.
  QObject::connect(d.get(), &QFileDialog::filterSelected, d.get(), [&proc] { proc.TypeChange(); });
  setUpDialog(*d, kind, save, folder, filterIndex);
  std::string name = defaultName;
  if (save) {
    // Qt sends filterSelected when the user picks a filter, not for the starting one, so its
    // extension is applied here. This must follow setUpDialog, which selects that filter: "a.bmp"
    // with a ".png" filter is proposed as "a.png".
    const std::string ext = proc.GetFilterExt();
    name = replaceFileExt(name, ext);
    if (!ext.empty()) d->setDefaultSuffix(qs(ext.substr(1)));
  }
  d->selectFile(qs(name));
  if (d->exec() != QDialog::Accepted) return false;
  return takeAnswer(*d, !save, fileName, folder, filterIndex);
}

// Keeps neither folder nor filter index between calls, hence the two null pointers given to
// takeAnswer.
bool execFilterOpenDialog(std::string& fileName, std::string_view filter) {
  QFileDialog d(dialogParent());
  QStringList filters;
  for (const SFileFilterEntry& e : splitFilterString(filter)) filters << qs(nameFilterText(e));
  d.setNameFilters(filters);
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  if (d.exec() != QDialog::Accepted) return false;
  return takeAnswer(d, true, fileName, nullptr, nullptr);
}

bool execOpenEventDialog(std::string& fileName, bool& flag, const std::string& defaultName,
                         std::string* folder, Integer* filterIndex) {
  return runEventDialog(false, fileName, flag, defaultName, folder, filterIndex);
}

bool execSaveEventDialog(std::string& fileName, bool& flag, const std::string& defaultName,
                         std::string* folder, Integer* filterIndex) {
  return runEventDialog(true, fileName, flag, defaultName, folder, filterIndex);
}

}  // namespace vg
