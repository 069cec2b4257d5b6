#include "app/mruFileList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <vector>

namespace vg::app {
namespace {

// The store named like a registry key under the current user: "Software\Org\App" is the INI
// store of organisation Org and application App.
std::unique_ptr<QSettings> storeFor(const QString& name) {
  QStringList parts = name.split(u'\\', Qt::SkipEmptyParts);
  if (!parts.isEmpty() &&
      parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) {
    parts.removeFirst();
  }
  if (parts.isEmpty()) return nullptr;
  const QString org = parts.takeFirst();
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, org,
                                     parts.join(u'/'));
}

// "path2" before "path10": values are kept in the order of their numbers.
bool storeOrder(const QString& a, const QString& b) {
  auto split = [](const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s[i - 1].isDigit()) --i;
    return std::pair(s.left(i), s.mid(i));
  };
  const auto [pa, na] = split(a);
  const auto [pb, nb] = split(b);
  if (pa != pb) return pa < pb;
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

// The menu's font, as the menu draws its items.
QFontMetrics menuMetrics() { return QFontMetrics(QApplication::font("QMenu")); }

}  // namespace

namespace {

// The folder part of a shortened path: a leading root, an ellipsis and the folders from an
// offset of the original folder part on (empty: none).
struct ShortDir {
  bool root;
  bool ellipsis;
  qsizetype from;  // -1: no folders
};

QString textOf(const ShortDir& d, const QString& body) {
  QString s;
  if (d.ellipsis) s = QStringLiteral(".../");
  if (d.from >= 0) s += body.mid(d.from);
  if (d.root && !s.isEmpty()) s.prepend(u'/');
  return s;
}

}  // namespace

QString minimizeName(const QString& path, const QFontMetrics& metrics, int width) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString dir = slash >= 0 ? path.left(slash + 1) : QString();
  const QString name = path.mid(slash + 1);
  if (dir.isEmpty() || metrics.horizontalAdvance(path) <= width) return path;
  // The steps, each cutting the first folder: "/a/b/" -> "/.../b/", "/.../b/c/" -> "/.../c/",
  // "/.../" -> ".../", ".../" -> "". They are listed by offset, and the first that fits is
  // found by halving (every step is shorter than the one before), so that a path of thousands
  // of folders is measured a dozen times and not once per folder.
  const bool root = dir.startsWith(u'/');
  const QString body = root ? dir.mid(1) : dir;
  std::vector<ShortDir> steps;
  ShortDir cur{root, false, 0};
  for (;;) {
    if (cur.root && cur.ellipsis && cur.from == body.size()) {
      cur = {false, true, -1};  // "/.../" -> ".../"
    } else {
      qsizetype at = cur.ellipsis ? cur.from : 0;
      if (!cur.ellipsis && body.startsWith(QLatin1String("..."))) at = 4;
      const qsizetype p = at >= 0 && at <= body.size() ? body.indexOf(u'/', at) : -1;
      cur = p >= 0 ? ShortDir{root, true, p + 1} : ShortDir{false, false, -1};
    }
    steps.push_back(cur);
    if (!cur.ellipsis && cur.from < 0) break;  // nothing left of the folders
  }
  std::size_t lo = 0, hi = steps.size() - 1;  // the last step always ends the cutting
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (metrics.horizontalAdvance(textOf(steps[mid], body) + name) <= width)
      hi = mid;
    else
      lo = mid + 1;
  }
  return textOf(steps[lo], body) + name;
}

TMRUMenuItem::TMRUMenuItem(QObject* parent) : QAction(parent) {}
TMRUMenuItem::~TMRUMenuItem() = default;

QMenu* TMRUMenuItem::ownSubmenu() {
  if (!m_submenu) {
    m_submenu = std::make_unique<QMenu>();
    setMenu(m_submenu.get());
  }
  return m_submenu.get();
}

TMRUFileList::TMRUFileList(QObject* owner) : QObject(owner) {}

TMRUFileList::~TMRUFileList() {
  if (AutoSave) Save();
}

void TMRUFileList::Loaded() {
  if (AutoSave) Load();
}

int TMRUFileList::indexOf(const QString& file) const {
  for (int i = 0; i < FMenuItems.size(); ++i) {
    if (FMenuItems[i].compare(file, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void TMRUFileList::trim() {
  while (FMenuItems.size() > FMaximum) FMenuItems.removeLast();
}

void TMRUFileList::changed() {
  if (!FInhibitUpdate) RebuildMenu();
}

void TMRUFileList::InsertItem(int index, const QString& aFile) {
  const int at = indexOf(aFile);
  if (at < 0) {
    FMenuItems.insert(std::clamp<qsizetype>(index, 0, FMenuItems.size()), aFile);
    trim();
  } else {
    FMenuItems.move(at, 0);
  }
  changed();
}

void TMRUFileList::AddItem(const QString& aFile) {
  const int at = indexOf(aFile);
  if (at < 0) {
    FMenuItems.append(aFile);
    trim();
  } else {
    FMenuItems.move(at, 0);
  }
  changed();
}

void TMRUFileList::ReplaceItem(const QString& oldItem, const QString& newItem) {
  const int at = indexOf(oldItem);
  if (at < 0) return;
  FMenuItems[at] = newItem;
  changed();
}

void TMRUFileList::AddStringList(const QStringList& files) {
  FInhibitUpdate = true;
  for (const QString& f : files) AddItem(f);
  FInhibitUpdate = false;
  RebuildMenu();
}

void TMRUFileList::RemoveItem(const QString& aFile) {
  const int at = indexOf(aFile);
  if (at < 0) return;
  FMenuItems.removeAt(at);
  RebuildMenu();
}

void TMRUFileList::setMaximum(Byte value) {
  if (value == FMaximum) return;
  if (value < FMaximum) {
    FMaximum = value;
    trim();
    RebuildMenu();
  }
  FMaximum = value;
}

void TMRUFileList::setUseSubmenu(bool value) {
  if (value == FUseSubmenu) return;
  FUseSubmenu = value;
  RebuildMenu();
}

void TMRUFileList::setInsertSeparator(bool value) {
  if (value == FInsertSeparator) return;
  FInsertSeparator = value;
  RebuildMenu();
}

void TMRUFileList::setSubmenuName(const QString& value) {
  if (value == FSubmenuName) return;
  FSubmenuName = value;
  if (FUseSubmenu) RebuildMenu();
}

void TMRUFileList::setMaxCaptionWidth(Integer value) {
  if (value == FMaxCaptionWidth) return;
  FMaxCaptionWidth = value;
  RebuildMenu();
}

void TMRUFileList::setFileMenu(QAction* anchor) {
  RemoveAllItems();
  FFileMenu = anchor;
  RebuildMenu();
}

// An anchor with children holds the items after them; otherwise they go into the anchor's
// own menu, right before the anchor.
QMenu* TMRUFileList::container(QAction** before) const {
  *before = nullptr;
  if (FFileMenu == nullptr) return nullptr;
  if (QMenu* sub = FFileMenu->menu(); sub != nullptr && !sub->actions().isEmpty()) return sub;
  for (QObject* o : FFileMenu->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(o)) {
      *before = FFileMenu;
      return menu;
    }
  }
  return nullptr;
}

void TMRUFileList::RemoveAllItems() {
  QAction* before = nullptr;
  QMenu* menu = container(&before);
  if (menu == nullptr) return;
  const QList<QAction*> actions = menu->actions();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if (auto* item = dynamic_cast<TMRUMenuItem*>(*it)) {
      menu->removeAction(item);
      // A clicked item is still running its handler: it goes once that has returned.
      item->deleteLater();
    }
  }
}

void TMRUFileList::RebuildMenu() {
  if (FFileMenu == nullptr) return;
  RemoveAllItems();
  if (FMenuItems.isEmpty()) return;
  QAction* before = nullptr;
  QMenu* menu = container(&before);
  if (menu == nullptr) return;
  if (FInsertSeparator) {
    auto* sep = new TMRUMenuItem(menu);
    sep->setSeparator(true);
    menu->insertAction(before, sep);
  }
  if (FUseSubmenu) {
    auto* sub = new TMRUMenuItem(menu);
    sub->setText(FSubmenuName);
    menu->insertAction(before, sub);
    menu = sub->ownSubmenu();
    before = nullptr;
  }
  const QFontMetrics metrics = menuMetrics();
  for (int i = 0; i < FMenuItems.size(); ++i) {
    const QString number = QStringLiteral("&%1 ").arg(i + 1);
    auto* item = new TMRUMenuItem(menu);
    item->FFullCaption = number + FMenuItems[i];
    item->setText(FMaxCaptionWidth != 0
                      ? number + minimizeName(FMenuItems[i], metrics, FMaxCaptionWidth)
                      : item->FFullCaption);
    item->ItemNumber = i + 1;
    connect(item, &QAction::triggered, this, [this, item] { itemClicked(item); });
    menu->insertAction(before, item);
  }
}

void TMRUFileList::itemClicked(TMRUMenuItem* item) {
  const int index = item->ItemNumber - 1;
  if (index < 0 || index >= FMenuItems.size()) return;
  const QString path = FMenuItems[index];
  if (RemoveOnClick) {
    FMenuItems.removeAt(index);
    RebuildMenu();
  }
  if (OnMRUItemClick) OnMRUItemClick(item, path);
}

bool TMRUFileList::Load() {
  if (AutoSaveName.isEmpty() || AutoSaveKey.isEmpty()) return false;
  auto store = storeFor(AutoSaveName);
  if (!store) return false;
  store->beginGroup(AutoSaveKey);
  QStringList keys = store->childKeys();
  std::sort(keys.begin(), keys.end(), storeOrder);
  // Only the first Maximum entries are taken: a store grown past it (by hand, or by a damaged
  // profile) must not make the list, its menu and its next save as large.
  for (const QString& key : keys) {
    if (FMenuItems.size() >= FMaximum) break;
    const QString text = store->value(key).toString();
    if (!text.isEmpty()) FMenuItems.append(text);
  }
  trim();
  RebuildMenu();
  return true;
}

bool TMRUFileList::Save() {
  if (AutoSaveName.isEmpty() || AutoSaveKey.isEmpty()) return false;
  auto store = storeFor(AutoSaveName);
  if (!store) return false;
  store->remove(AutoSaveKey);
  store->beginGroup(AutoSaveKey);
  for (int i = 0; i < FMenuItems.size(); ++i) {
    store->setValue(QStringLiteral("path%1").arg(i), FMenuItems[i]);
  }
  store->endGroup();
  store->sync();
  return true;
}

}  // namespace vg::app
