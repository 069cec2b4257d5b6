// A short list of recently used file paths, shown as numbered items in a menu and kept in the
// user's INI store (group AutoSaveKey, values "path0", "path1", ...). The program's three
// lists are configured from one table (recentLists.h).
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "base/types.h"

class QFontMetrics;
class QMenu;

namespace vg::app {

// Shortens a path to fit width pixels: leading folders give way to an ellipsis ("/.../" after
// the root, then ".../"), and at last only the file name is left.
QString minimizeName(const QString& path, const QFontMetrics& metrics, int width);

// Every menu item a list creates; that is how the list finds its own items again.
class TMRUMenuItem : public QAction {
 public:
  explicit TMRUMenuItem(QObject* parent = nullptr);
  ~TMRUMenuItem() override;
  QString FFullCaption;  // "&n full path"
  int ItemNumber = 0;    // entry index + 1; 0 for the separator and the submenu item
  // The submenu this item opens (owned).
  QMenu* ownSubmenu();

 private:
  std::unique_ptr<QMenu> m_submenu;
};

class TMRUFileList : public QObject {
 public:
  using TMRUClick = std::function<void(QObject* sender, const QString& fileName)>;

  explicit TMRUFileList(QObject* owner = nullptr);
  // Saves when AutoSave is set.
  ~TMRUFileList() override;

  // Loads when AutoSave is set (the owner calls it once its properties are set).
  void Loaded();

  Byte Maximum() const { return FMaximum; }
  void setMaximum(Byte value);
  bool RemoveOnClick = true;
  bool UseSubmenu() const { return FUseSubmenu; }
  void setUseSubmenu(bool value);
  bool InsertSeparator() const { return FInsertSeparator; }
  void setInsertSeparator(bool value);
  QString SubmenuName() const { return FSubmenuName; }
  void setSubmenuName(const QString& value);
  TMRUClick OnMRUItemClick;
  QAction* FileMenu() const { return FFileMenu; }
  void setFileMenu(QAction* anchor);
  bool AutoSave = true;
  QString AutoSaveName = QStringLiteral("\\Software\\My Application");
  QString AutoSaveKey = QStringLiteral("MRU Items");
  Integer MaxCaptionWidth() const { return FMaxCaptionWidth; }
  void setMaxCaptionWidth(Integer value);

  const QStringList& Items() const { return FMenuItems; }

  void InsertItem(int index, const QString& aFile);
  void AddItem(const QString& aFile);
  void ReplaceItem(const QString& oldItem, const QString& newItem);
  void AddStringList(const QStringList& files);
  void AddStrings(const QStringList& files) { AddStringList(files); }
  void RemoveItem(const QString& aFile);
  void RemoveAllItems();
  bool Load();
  bool Save();
  void RebuildMenu();

 private:
  int indexOf(const QString& file) const;
  void trim();
  void changed();
  QMenu* container(QAction** before) const;
  void itemClicked(TMRUMenuItem* item);

  Byte FMaximum = 5;
  bool FUseSubmenu = false;
  bool FInsertSeparator = true;
  QString FSubmenuName = QStringLiteral("Reopen");
  QPointer<QAction> FFileMenu;
  Integer FMaxCaptionWidth = 200;
  QStringList FMenuItems;
  bool FInhibitUpdate = false;
};

}  // namespace vg::app
