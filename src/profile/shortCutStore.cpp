#include "profile/shortCutStore.h"

#include <QDir>
#include <QFileInfo>

#include "profile/shortCutFile.h"
#include "profile/shortCutMngr.h"

namespace vg {
namespace {

// clang-format off
constexpr const char16_t* kStrShortCutSet   = u"ショートカット集";                            // 65101
constexpr const char16_t* kStrReadFailed    = u"%1の読み込みに失敗しました (err=%2)";         // 65001
constexpr const char16_t* kStrReadError     = u"%1読み込み中にエラーが検出されました (err=%2)"; // 65003
constexpr const char16_t* kStrSaveFailed    = u"%1の保存に失敗しました (err=%2)";             // 65000
// clang-format on

SShortCutHost gHost;

void warn(const char16_t* format, Integer code) {
  if (gHost.warning != nullptr)
    gHost.warning(QString::fromUtf16(format).arg(QString::fromUtf16(kStrShortCutSet)).arg(code));
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

void setShortCutHost(const SShortCutHost& host) { gHost = host; }

const SShortCutHost& shortCutHost() { return gHost; }

void CShortCutMngr::load() {
  clear();
  if (!QFileInfo::exists(shortCutPath)) {
    initShortCutAll();
    return;
  }
  load(shortCutPath, *this);
  migrateShortCuts();
}

Integer CShortCutMngr::load(const QString& path, CShortCutMngr& target) {
  const Integer code = shortCutFileLoad(path, target);
  if (code == kShortCutReadFailed) {
    warn(kStrReadFailed, code);
    // The defaults take the place of what the failed read left, in the table it was read into
    // (the shortcut dialog imports into its own copy: the program's table stays as it is).
    target.initShortCutAll();
    target.FVersion = kShortCutVersion;
  } else if (code == kShortCutReadSkipped) {
    warn(kStrReadError, code);
  }
  return code;
}

Integer CShortCutMngr::save() const {
  // A folder that cannot be made fails the save below, with its report.
  QDir().mkpath(folderOf(shortCutPath));
  return save(shortCutPath);
}

Integer CShortCutMngr::save(const QString& path) const {
  const Integer code = shortCutFileSave(path, *this);
  if (code != 0) warn(kStrSaveFailed, code);
  return code;
}

bool CShortCutMngr::doImport(CShortCutMngr& target) {
  target.clear();
  QString path = shortCutPath;
  if (gHost.chooseFile == nullptr || !gHost.chooseFile(false, path, folderOf(shortCutPath)))
    return false;
  load(path, target);
  target.migrateShortCuts();
  return true;
}

bool CShortCutMngr::doExport() const {
  QString path = shortCutPath;
  if (gHost.chooseFile == nullptr || !gHost.chooseFile(true, path, folderOf(shortCutPath)))
    return false;
  save(path);
  return true;
}

}  // namespace vg
