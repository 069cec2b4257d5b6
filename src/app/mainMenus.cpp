// The menu bar: the menus in their order, each laid out from its family's rows, with the
// recent-file and window lists put in at their places.
#include <QMenuBar>
#include <QToolBar>

#include <functional>

#include "app/actionRows.h"
#include "app/documentMenus.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "profile/appProfile.h"

namespace vg::app {
namespace {

// The menu bar from left to right (the layer, selection and filter menus go in after the
// Image menu, documentMenus.h).
std::vector<SMenuSpec> menuBarSpecs() {
  return {fileMenu(),  editMenu(),  imageMenu(),  viewMenu(),
          rulerMenu(), eventMenu(), windowMenu(), helpMenu()};
}

}  // namespace

void TMainForm::buildMenus() {
  for (const SMenuSpec& spec : menuBarSpecs()) {
    QMenu* top = menuBar()->addMenu(QString::fromUtf16(spec.caption));
    top->setObjectName(QLatin1String(spec.name));
    std::vector<QMenu*> open{top};
    for (const SMenuRow& row : spec.rows) {
      QMenu* m = open.back();
      switch (row.kind) {
        case miAction:
          if (QAction* a = FActions->actionNamed(row.name)) m->addAction(a);
          break;
        case miSeparator:
          m->addSeparator();
          break;
        case miSubmenu: {
          QMenu* sub = m->addMenu(QString::fromUtf16(row.caption));
          sub->setObjectName(QLatin1String(row.name));
          open.push_back(sub);
          break;
        }
        case miEnd:
          if (open.size() > 1) open.pop_back();
          break;
        case miPlace: {
          QAction* place = m->addSeparator();
          place->setObjectName(QLatin1String(row.name));
          FMenuPlaces.emplace_back(QLatin1String(row.name), place);
          break;
        }
      }
    }
  }
  // The layer, selection and filter menus stand after the Image menu.
  if (QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("MenuView"))) {
    for (QMenu* m : buildDocumentMenus(*FActions, this))
      menuBar()->insertMenu(view->menuAction(), m);
  }
  // Every action is the form's too, so that its form key works without a menu open.
  for (QAction* a : FActions->actions()) addAction(a);
  FFileMenu = menuBar()->findChild<QMenu*>(QStringLiteral("MenuFile"));
  FWindowMenu = menuBar()->findChild<QMenu*>(QStringLiteral("MenuWindow"));
  if (QAction* place = menuPlace(QStringLiteral("fileMRU"))) FFileMRUList.setFileMenu(place);
  if (QAction* place = menuPlace(QStringLiteral("windowList"))) {
    FWindowMRUList.setFileMenu(place);
    if (QMenu* documents = menuBar()->findChild<QMenu*>(QStringLiteral("MenuDocuments")))
      connect(documents, &QMenu::aboutToShow, this, [this] { updateWindowMRU(); });
  }
  if (FWindowMenu != nullptr)
    connect(FWindowMenu, &QMenu::aboutToShow, this, [this] { updateWindowMRU(); });
  connect(menuBar(), &QMenuBar::hovered, this, [this](QAction*) { bMenuLoop = true; });
  std::vector<QMenu*> menus;
  std::function<void(QMenu*)> collect = [&](QMenu* m) {
    menus.push_back(m);
    for (QAction* a : m->actions())
      if (a->menu() != nullptr) collect(a->menu());
  };
  for (QAction* a : menuBar()->actions())
    if (a->menu() != nullptr) collect(a->menu());
  for (QMenu* m : menus) {
    FActions->watchMenu(m);
    connect(m, &QMenu::aboutToShow, this, [this] { bMenuLoop = true; });
    connect(m, &QMenu::aboutToHide, this, [this] { bMenuLoop = false; });
  }
}

namespace {

struct SToolButton {
  const char* action;  // nullptr: a separator
  const char16_t* hint;
};

// clang-format off
constexpr SToolButton kToolButtons[] = {
  {"ActFileNew", u"新規作成"}, {"ActFileOpen", u"開く"}, {"ActFileSave", u"上書き保存"},
  {"ActEventSaveAs", u"イベントを保存"}, {nullptr, nullptr},
  {"ActEditUndo", u"元に戻す"}, {"ActEditRedo", u"やり直し"}, {nullptr, nullptr},
  {"ActEditCopyLayer", u"コピー"}, {"ActEditPasteNew", u"貼り付け"}, {"ActEditCut", u"切り取り"},
  {"ActEditFill", u"塗りつぶし"}, {"ActEditDelete", u"消去"}, {"ActLyrTrans", u"自由変形"},
  {nullptr, nullptr},
  {"ActSelAll", u"すべてを選択"}, {"ActSelCancel", u"選択を解除"}, {"ActSelInvert", u"選択範囲を反転"},
  {nullptr, nullptr},
  {"ActViewZoomI", u"拡大表示"}, {"ActViewZoomO", u"縮小表示"}, {"ActViewReset", u"表示をリセット"},
  {"ActViewRotateCCW", u"反時計回りに回転"}, {"ActViewRotateCW", u"時計回りに回転"},
  {"ActViewRot0", u"表示角度をリセット"},
};
// clang-format on

}  // namespace

void TMainForm::buildToolBar() {
  // The buttons show their actions by text (the program has no images for them).
  FToolBar = addToolBar(QStringLiteral("ToolBar1"));
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bool pendingSeparator = false;
  for (const SToolButton& b : kToolButtons) {
    if (b.action == nullptr) {
      pendingSeparator = !FToolBar->actions().isEmpty();
      continue;
    }
    QAction* a = FActions->actionNamed(b.action);
    if (a == nullptr) continue;  // a command whose family is not there
    if (pendingSeparator) FToolBar->addSeparator();
    pendingSeparator = false;
    a->setIconText(QString::fromUtf16(b.hint));
    FToolBar->addAction(a);
    if (QWidget* button = FToolBar->widgetForAction(a)) {
      button->setToolTip(QString::fromUtf16(b.hint));
      button->setObjectName(QLatin1String(b.action));
    }
  }
  FToolBar->setVisible(appProfile().ToolBarView);
  connect(FToolBar, &QToolBar::topLevelChanged, this, [this](bool) { FMoveControlBand = false; });
}

QAction* TMainForm::menuPlace(const QString& name) const {
  for (const auto& [n, a] : FMenuPlaces) {
    if (n == name) return a;
  }
  return nullptr;
}

}  // namespace vg::app
