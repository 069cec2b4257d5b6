/*
 * Runs a two-pane window for editing preset sets of five kinds, one kind at a time, with a left
 * and a right set of each. Picking a page sets FType, and FType then decides which lists and
 * previews are built and which pair of sets ForPaneSet reaches. Lists work directly on the form's
 * own sets, and their change callback leads to ListChange, which redraws previews and path labels.
 * Both menu buttons share one popup: FLastMenu is fixed as it opens and tells the later click
 * which pane to act on. Lists must be detached and deleted before the sets go away.
 */
#include "app/presetFileDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QResizeEvent>
#include <QWheelEvent>

#include <iterator>
#include <type_traits>

#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/presetMenuRows.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "ui/brushStrokePreview.h"
#include "ui/dropDownMenu.h"
#include "ui/pathLabel.h"
#include "ui/presetPreview.h"

namespace vg::app {

using ui::TkXListView;

namespace {

// clang-format off
constexpr const char16_t* kPresetPages[] = {
    u"ブラシ", u"ペン先", u"色見本", u"グラデーション", u"トーン",
};
// clang-format on

QAction* presetFileItem(QMenu* menu, const char* name, const char16_t* caption) {
  QAction* a = menu->addAction(QString::fromUtf16(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// The set operations of the menu, one spelling for every kind of set.
template <class Set>
bool loadSetFile(Set& set, const std::string& path, bool append) {
  return set.load(path, append);
}
template <class Set>
bool loadAskedSet(Set& set, bool append) {
  return set.load(append);
}
template <class Set>
bool saveAskedSet(Set& set) {
  return set.save();
}
// These plain overloads win over the templates above for TSwatchMngr, whose methods are spelled
// Load and Save with capitals. ExecuteMenuCommand can therefore use one generic lambda for all
// five kinds of set.
bool loadSetFile(TSwatchMngr& set, const std::string& path, bool append) {
  return set.Load(path, append);
}
bool loadAskedSet(TSwatchMngr& set, bool append) { return set.Load(append); }
bool saveAskedSet(TSwatchMngr& set) { return set.Save(); }

// A pane's list of the kind on its set, with the kind's own settings.
template <class List, class Set>
List* makeList(QWidget* parent, Set* set) {
  auto* list = new List(parent);
  // The choice has to be made at compile time: the pen method list takes a second argument in
  // Attach, so a plain if would not compile for the other list classes.
  if constexpr (std::is_same_v<List, ui::TPenMethodListView>) {
    list->SetShowAll(true);
    list->Attach(set, nullptr);
  } else if constexpr (std::is_same_v<List, ui::TPenNibListView>) {
    list->SetUseAlias(false);
    list->Attach(set);
  } else {
    list->Attach(set);
  }
  return list;
}

// Detaches the list from its set by its class.
void detachList(TkXListView* list) {
  if (auto* l = dynamic_cast<ui::TPenMethodListView*>(list)) {
    l->Detach();
  } else if (auto* n = dynamic_cast<ui::TPenNibListView*>(list)) {
    n->Detach();
  } else if (auto* s = dynamic_cast<ui::TSwatchListView*>(list)) {
    s->Detach();
  } else if (auto* g = dynamic_cast<ui::TGradientListView*>(list)) {
    g->Detach();
  } else if (auto* t = dynamic_cast<ui::TToneListView*>(list)) {
    t->Detach();
  }
}

}  // namespace

TFormPresetFile::TFormPresetFile(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf16(u"プリセットファイルの編集"));
  SetDialogMode(ui::dmOK);
  ButtonOK->setText(QString::fromUtf16(u"閉じる"));
  LstPage = new QListWidget(this);
  LstPage->setObjectName(QStringLiteral("LstPage"));
  for (const char16_t* page : kPresetPages) LstPage->addItem(QString::fromUtf16(page));
  const auto box = [this](const char* name) {
    auto* w = new QWidget(this);
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  BoxListViewL = box("BoxListViewL");
  BoxPreviewL = box("BoxPreviewL");
  BoxListViewR = box("BoxListViewR");
  BoxPreviewR = box("BoxPreviewR");
  LblPathL = new ui::TPathLabel(this);
  LblPathL->setObjectName(QStringLiteral("LblPathL"));
  LblPathR = new ui::TPathLabel(this);
  LblPathR->setObjectName(QStringLiteral("LblPathR"));
  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("Popup"));
  MenuItemDuplicate = presetFileItem(Popup, "MenuItemDuplicate", u"アイテムを複製(&D)");
  MenuItemDelete = presetFileItem(Popup, "MenuItemDelete", u"アイテムを削除(&R)");
  Popup->addSeparator();
  for (std::size_t i = 0; i < ui::kPresetDispRows.size(); ++i) {
    MenuDisp[i] = Popup->addAction(QString::fromUtf8(ui::kPresetDispRows[i].caption));
    MenuDisp[i]->setObjectName(QString::fromLatin1(ui::kPresetDispRows[i].name));
    MenuDisp[i]->setCheckable(true);
  }
  Popup->addSeparator();
  MenuSetRevert = presetFileItem(Popup, "MenuSetRevert", u"セットを復帰(&V)...");
  MenuSetAppend = presetFileItem(Popup, "MenuSetAppend", u"セットを追加(&A)...");
  MenuSetSave = presetFileItem(Popup, "MenuSetSave", u"セットを保存(S)...");
  MenuSetOpen = presetFileItem(Popup, "MenuSetOpen", u"セットの置き換え(&O)...");
  MenuL = new ui::TDropDownMenu(this);
  MenuL->setObjectName(QStringLiteral("MenuL"));
  // Both buttons open the same QMenu, so an action cannot tell by itself which pane it belongs to;
  // PopupPopup works that out from the button that is down.
  MenuL->SetPopupMenu(Popup);
  MenuR = new ui::TDropDownMenu(this);
  MenuR->setObjectName(QStringLiteral("MenuR"));
  MenuR->SetPopupMenu(Popup);
  connect(Popup, &QMenu::aboutToShow, this, [this] { PopupPopup(); });
  // Every entry except the separators goes to the one handler, which recognises the entry by
  // comparing its pointer with the stored actions.
  for (QAction* a : Popup->actions()) {
    if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
  }
  resize(720, 460);
  // Called directly because Qt holds back the resize event of a hidden widget until it is shown,
  // while SelectPresetType below already copies the geometry of the boxes to the first lists and
  // previews.
  layoutPanes();

  // Only the left sets are loaded with defaults here; nothing is loaded into the right ones until
  // the user appends or opens a set there. This comes before SelectPresetType, so the first list
  // attaches to a set that has been loaded.
  PenMtdMngrL.loadDefault(true);
  PenNibMngrL.loadDefault(true);
  SwatchMngrL.LoadDefault(true);
  GradMngrL.loadDefault(true);
  ToneMngrL.loadDefault(true);

  LstPage->setCurrentRow(0);
  // SelectPresetType returns at once when the kind is unchanged, so FType has to start at ptNone
  // for the first call to build anything. The row signal is connected only afterwards, which keeps
  // setCurrentRow(0) from triggering a switch of its own.
  FType = ptNone;
  SelectPresetType(ptPenMtd);
  connect(LstPage, &QListWidget::currentRowChanged, this, [this](int row) { LstPageClick(row); });
  qApp->installEventFilter(this);
}

TFormPresetFile::~TFormPresetFile() {
  // The lists are deleted here by hand because they are attached to sets that are members of this
  // form. Left to Qt's parent-child cleanup, they would be deleted in the base destructor, after
  // those sets were already destroyed.
  qApp->removeEventFilter(this);
  DestroyListViews();
  DestroyPreviews();
}

void TFormPresetFile::LstPageClick(int index) {
  // The row number is cast straight to TPresetType, so the captions in kPresetPages must keep the
  // order of that enumeration. Qt reports row -1 when no row is current, and the range check drops
  // it.
  if (index >= 0 && index < int(std::size(kPresetPages))) SelectPresetType(TPresetType(index));
}

void TFormPresetFile::SelectPresetType(TPresetType t) {
  if (t == FType) return;
  // Set before anything is created, since newListView, newPreview and ForPaneSet all switch on
  // FType.
  FType = t;
  if (!CreateListViews() || !CreatePreviews()) return;
  for (TkXListView* list : {ListViewL, ListViewR}) {
    // The view type is remembered per pane, not per kind. The two substitutions below change only
    // the local copy: with lvIconS remembered, the swatch page shows lvListL, and going on to the
    // gradient page brings lvIconS back.
    ui::TListViewType type = FLastListTypes[PaneOf(list)];
    if (t == ptPenNib && type == ui::lvIconS) type = ui::lvListM;
    if (t == ptSwatch && (type == ui::lvIconS || type == ui::lvIconM)) type = ui::lvListL;
    list->SetListType(type);
    list->RefreshItems(this);
  }
  if (LstPage->currentRow() != int(t)) {
    // Keeps the row change from coming back through LstPageClick when the kind was selected from
    // code and the page list merely has to follow.
    const QSignalBlocker quiet(LstPage);
    LstPage->setCurrentRow(int(t));
  }
  ListChange();
}

// --- the panes

template <class Self, class F>
void TFormPresetFile::ForPaneSet(Self& self, Integer pane, F&& f) {
  const bool left = pane == 0;
  switch (self.FType) {
    case ptPenMtd:
      f(left ? self.PenMtdMngrL : self.PenMtdMngrR);
      break;
    case ptPenNib:
      f(left ? self.PenNibMngrL : self.PenNibMngrR);
      break;
    case ptSwatch:
      f(left ? self.SwatchMngrL : self.SwatchMngrR);
      break;
    case ptGrad:
      f(left ? self.GradMngrL : self.GradMngrR);
      break;
    case ptTone:
      f(left ? self.ToneMngrL : self.ToneMngrR);
      break;
    case ptNone:
      break;
  }
}

ui::TkXListView* TFormPresetFile::newListView(Integer pane) {
  const bool left = pane == 0;
  switch (FType) {
    case ptPenMtd:
      return makeList<ui::TPenMethodListView>(this, left ? &PenMtdMngrL : &PenMtdMngrR);
    case ptPenNib:
      return makeList<ui::TPenNibListView>(this, left ? &PenNibMngrL : &PenNibMngrR);
    case ptSwatch:
      return makeList<ui::TSwatchListView>(this, left ? &SwatchMngrL : &SwatchMngrR);
    case ptGrad:
      return makeList<ui::TGradientListView>(this, left ? &GradMngrL : &GradMngrR);
    case ptTone:
      return makeList<ui::TToneListView>(this, left ? &ToneMngrL : &ToneMngrR);
    case ptNone:
      break;
  }
  return nullptr;
}

void TFormPresetFile::PlaceListView(TkXListView* list, QWidget* box) {
  // The lvListM set below is only a starting value; SelectPresetType replaces it with the type
  // remembered for the pane.
  list->SetSupportCommand({ui::lvcSelect, ui::lvcDrag, ui::lvcDrop});
  list->SetListType(ui::lvListM);
  const QRect r = box->geometry();
  list->SetBounds(r.x(), r.y(), r.width(), r.height());
  list->show();
}

bool TFormPresetFile::CreateListViews() {
  TkXListView* left = newListView(0);
  TkXListView* right = newListView(1);
  if (left != nullptr) PlaceListView(left, BoxListViewL);
  if (right != nullptr) PlaceListView(right, BoxListViewR);
  // The new pair is complete before the old one is touched: the short-circuit reaches
  // DestroyListViews only when both lists exist. If one is missing, the other is detached and
  // deleted, and the old lists stay in place.
  if (left == nullptr || right == nullptr || !DestroyListViews()) {
    for (TkXListView* list : {left, right}) {
      if (list == nullptr) continue;
      detachList(list);
      delete list;
    }
    return false;
  }
  left->setObjectName(QStringLiteral("ListViewL"));
  right->setObjectName(QStringLiteral("ListViewR"));
  for (TkXListView* list : {left, right}) list->SetOnChange([this](QObject*) { ListChange(); });
  ListViewL = left;
  ListViewR = right;
  return true;
}

bool TFormPresetFile::DestroyListViews() {
  // FLastMenu may point at a list about to be deleted, and a later MenuClick would use it, so it
  // is cleared first.
  if (FLastMenu == ListViewL || FLastMenu == ListViewR) FLastMenu = nullptr;
  // The loop runs over the addresses of the members so that each one can be reset to null. The
  // change callback is removed before detaching, so nothing done during Detach can call ListChange
  // while the panes are half torn down.
  for (TkXListView** list : {&ListViewL, &ListViewR}) {
    if (*list == nullptr) continue;
    (*list)->SetOnChange(nullptr);
    detachList(*list);
    delete *list;
    *list = nullptr;
  }
  return true;
}

ui::TPresetPreview* TFormPresetFile::newPreview() {
  switch (FType) {
    case ptPenMtd:
      return new ui::TBrushStrokePreview(this);
    case ptPenNib:
      return new ui::TPenNibPreview(this);
    case ptSwatch:
      return new ui::TSwatchPreview(this);
    case ptGrad:
      return new ui::TGradientPreview(this);
    case ptTone:
      return new ui::TTonePreview(this);
    case ptNone:
      break;
  }
  return nullptr;
}

void TFormPresetFile::PlacePreview(ui::TPresetPreview* preview, QWidget* box) {
  preview->setGeometry(box->geometry());
  preview->show();
}

bool TFormPresetFile::CreatePreviews() {
  ui::TPresetPreview* left = newPreview();
  ui::TPresetPreview* right = newPreview();
  // Follows the same order as CreateListViews: the old previews go only once both new ones exist.
  // Deleting a null pointer does nothing, so a half-made pair needs no separate check.
  if (left == nullptr || right == nullptr || !DestroyPreviews()) {
    delete left;
    delete right;
    return false;
  }
  PlacePreview(left, BoxPreviewL);
  PlacePreview(right, BoxPreviewR);
  left->setObjectName(QStringLiteral("PreviewL"));
  right->setObjectName(QStringLiteral("PreviewR"));
  PreviewL = left;
  PreviewR = right;
  return true;
}

bool TFormPresetFile::DestroyPreviews() {
  delete PreviewL;
  delete PreviewR;
  PreviewL = PreviewR = nullptr;
  return true;
}

Integer TFormPresetFile::PaneOf(const TkXListView* list) const {
  // Without this test a null list would compare equal to a ListViewL that is still null and be
  // reported as pane 0. The result -1 means the list belongs to neither pane.
  if (list == nullptr) return -1;
  if (list == ListViewL) return 0;
  return list == ListViewR ? 1 : -1;
}

std::string TFormPresetFile::GetListFilePath(Integer pane) const {
  std::string path;
  // With ptNone the lambda is not called and the path stays empty, which UpdatePopupItems takes as
  // nothing to revert to.
  ForPaneSet(*this, pane, [&](const auto& set) { path = set.LastPath(); });
  return path;
}

void TFormPresetFile::ListChange() {
  // Both panes are refreshed whichever list reported the change, as the callback does not pass on
  // its sender.
  UpdatePanePreview(0);
  UpdatePanePreview(1);
  UpdatePathLabels();
}

void TFormPresetFile::UpdatePathLabels() {
  for (Integer pane : {0, 1}) {
    ui::TPathLabel* label = pane == 0 ? LblPathL : LblPathR;
    ForPaneSet(*this, pane, [&](const auto& set) {
      label->SetPath(QString::fromStdString(set.LastPath()));
      label->SetModified(set.Modified());
    });
  }
}

void TFormPresetFile::UpdatePanePreview(Integer pane) {
  TkXListView* list = pane == 0 ? ListViewL : ListViewR;
  ui::TPresetPreview* preview = pane == 0 ? PreviewL : PreviewR;
  if (list == nullptr || preview == nullptr) return;
  const Integer sel = list->GetSelectIndex();
  // The static casts below rely on the lists and previews having been built for the current FType.
  // Code that changes FType without rebuilding both pairs would make them invalid.
  switch (FType) {
    case ptPenMtd: {
      auto* l = static_cast<ui::TPenMethodListView*>(list);
      CPenMethodObj* preset = l->GetPenMtdObjRef(sel);
      if (preset == nullptr) break;  // an empty list leaves the preview as it is
      TPaintParam& param = pane == 0 ? FBrushParamL : FBrushParamR;
      if (param.Read(preset, false)) {
        static_cast<ui::TBrushStrokePreview*>(preview)->SetPaintParam(param, true, true);
      }
      break;
    }
    case ptPenNib: {
      CPenShapeObj* nib = static_cast<ui::TPenNibListView*>(list)->GetSelectItemRef();
      TPaintParam& param = pane == 0 ? FNibParamL : FNibParamR;
      // Unlike the brush case, a missing nib or a failed Read still updates the preview, with a
      // value-initialised shape, so the previous nib does not remain on show.
      TShapeImageParam shape{};
      if (nib != nullptr && param.Read(nib, false)) shape = param.GetShapeImageParam();
      static_cast<ui::TPenNibPreview*>(preview)->SetShapeImageParam(shape);
      break;
    }
    case ptSwatch: {
      auto* l = static_cast<ui::TSwatchListView*>(list);
      // An invalid index, such as that of an empty list, shows opaque white: all four bytes of the
      // value are 255.
      const ui::TColor32 color =
          l->IsValidIndex(sel) ? l->GetItem(sel) : ui::TColor32::fromBgra(0xFFFFFFFFu);
      static_cast<ui::TSwatchPreview*>(preview)->SetColor(color);
      break;
    }
    case ptGrad: {
      const CGradObj* grad = static_cast<ui::TGradientListView*>(list)->GetSelectItemRef();
      static_cast<ui::TGradientPreview*>(preview)->SetGradient(
          grad, grad != nullptr ? grad->attr() : initGradAttr());
      break;
    }
    case ptTone:
      static_cast<ui::TTonePreview*>(preview)->SetTone(
          static_cast<ui::TToneListView*>(list)->GetSelectItemRef());
      break;
    case ptNone:
      break;
  }
}

// --- the menu

void TFormPresetFile::PopupPopup() {
  if (MenuL->Down()) {
    FLastMenu = ListViewL;
  } else if (MenuR->Down()) {
    FLastMenu = ListViewR;
  } else {
    FLastMenu = nullptr;
  }
  // Runs on aboutToShow, so the states are worked out afresh for the chosen pane each time the
  // menu opens. If neither button is down the list is null and every command is disabled.
  UpdatePopupItems(FLastMenu);
}

void TFormPresetFile::UpdatePopupItems(TkXListView* list) {
  const Integer sel = list != nullptr ? list->GetSelectIndex() : -1;
  MenuItemDuplicate->setEnabled(list != nullptr &&
                                list->CanDuplicateItem(list->GetItemCount(), list, sel));
  MenuItemDelete->setEnabled(list != nullptr && list->CanDeleteItem(sel));
  for (std::size_t i = 0; i < ui::kPresetDispRows.size(); ++i) {
    const ui::TListViewType type = ui::kPresetDispRows[i].type;
    bool shown = list != nullptr && list->SupportType().Contains(type);
    // Hides the two icon types that SelectPresetType also replaces on the swatch page; the two
    // places have to agree, or the menu would offer a type that is swapped out on the next visit.
    if (FType == ptSwatch && (type == ui::lvIconS || type == ui::lvIconM)) shown = false;
    MenuDisp[i]->setEnabled(shown);
    MenuDisp[i]->setVisible(shown);
    MenuDisp[i]->setChecked(list != nullptr && list->ListType() == type);
  }
  const std::string path = list != nullptr ? GetListFilePath(PaneOf(list)) : std::string();
  // Reverting rereads the file at the set's last path, so it needs unsaved changes, a path, and a
  // file that still exists there.
  MenuSetRevert->setEnabled(list != nullptr && list->GetModified() && !path.empty() &&
                            QFileInfo::exists(QString::fromStdString(path)));
  MenuSetAppend->setEnabled(list != nullptr);
  MenuSetOpen->setEnabled(list != nullptr);
  MenuSetSave->setEnabled(list != nullptr && list->GetItemCount() > 0);
}

void TFormPresetFile::MenuClick(QAction* item) {
  if (FLastMenu != nullptr) ExecuteMenuCommand(FLastMenu, item);
}

void TFormPresetFile::ExecuteMenuCommand(TkXListView* list, QAction* item) {
  const Integer pane = PaneOf(list);
  if (pane < 0) return;
  if (item == MenuItemDuplicate) {
    list->DuplicateItem(list->GetItemCount(), true);
  } else if (item == MenuItemDelete && list->CanDeleteItem(list->GetSelectIndex())) {
    list->DeleteItem(list->GetSelectIndex(), true);
  }
  // At most one row matches the action. Its type is also stored for the pane, so the lists built
  // for the next kind open in the same view.
  for (std::size_t i = 0; i < ui::kPresetDispRows.size(); ++i) {
    if (item != MenuDisp[i]) continue;
    list->SetListType(ui::kPresetDispRows[i].type);
    FLastListTypes[pane] = ui::kPresetDispRows[i].type;
  }
  if (item == MenuSetRevert || item == MenuSetAppend || item == MenuSetOpen ||
      item == MenuSetSave) {
    const auto run = [&](auto& set) {
      if (item == MenuSetSave) {
        saveAskedSet(set);
        return;
      }
      if (item == MenuSetRevert) {
        // The path is copied into a string of its own, so the argument does not depend on the
        // set's stored path while load is replacing the contents.
        loadSetFile(set, std::string(set.LastPath()), false);
      } else {
        loadAskedSet(set, item == MenuSetAppend);
      }
      // The load result is not consulted: the list is refreshed and its first item selected even
      // when the load returned false.
      list->RefreshItems(this);
      list->SelectItem(0, true);
      if (item != MenuSetRevert) list->UpdateDisplayPosition(true);
    };
    ForPaneSet(*this, pane, run);
    // For a save the lambda returns right after writing, without refreshing or moving the
    // selection, so this update is done here instead.
    if (item == MenuSetSave) list->UpdateDisplayPosition(true);
  }
  ListChange();
}

bool TFormPresetFile::FormMouseWheel(Qt::KeyboardModifiers shift, Integer delta, TPoint screenPos) {
  QWidget* w = QApplication::widgetAt(screenPos.x, screenPos.y);
  // The widget under the pointer may be a child inside a list, so the walk climbs through the
  // parents until it meets one of the two lists. Reaching the form itself or running out of
  // parents gives false, and the event goes on as usual.
  for (; w != nullptr && w != this; w = w->parentWidget()) {
    if (w == ListViewL || w == ListViewR) {
      return static_cast<TkXListView*>(w)->Scroll(shift, delta, screenPos);
    }
  }
  return false;
}

bool TFormPresetFile::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and sees the events of every object, so it first narrows
  // them to wheel events for widgets of this window. isWidgetType has to come before the cast. The
  // event is swallowed only if the list's Scroll returns true.
  if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    auto* we = static_cast<QWheelEvent*>(event);
    const QPoint g = we->globalPosition().toPoint();
    if (FormMouseWheel(we->modifiers(), we->angleDelta().y(), TPoint{g.x(), g.y()})) return true;
  }
  return ui::TDialogBaseForm::eventFilter(watched, event);
}

// --- placement

void TFormPresetFile::layoutPanes() {
  const int w = width(), h = height();
  const int pageW = 104, right = w - 112, gap = 8;
  // At the initial 720 by 460, right is 608 and paneW is (608 - 120 - 8) / 2 = 240. The left pane
  // then spans 120 to 360 and the right one 368 to 608, leaving 112 pixels free at the right edge.
  const int paneW = (right - (8 + pageW + gap) - gap) / 2;
  const int previewH = 96;
  LstPage->setGeometry(8, 8, pageW, h - 16);
  const auto pane = [&](int x, ui::TPathLabel* label, ui::TDropDownMenu* menu, QWidget* list,
                        QWidget* preview) {
    label->setGeometry(x, 8, paneW - 24, 20);
    menu->setGeometry(x + paneW - 20, 8, 20, 20);
    // With a height of 460 the list gets 460 - 32 - 96 - 16 = 316 pixels and ends at 348; the
    // preview starts at 356, which leaves a gap of 8 between them.
    list->setGeometry(x, 32, paneW, h - 32 - previewH - 16);
    preview->setGeometry(x, h - 8 - previewH, paneW, previewH);
    // The boxes only hold the geometry. The real lists and previews are siblings lying over them,
    // so the boxes are kept at the bottom of the stacking order.
    list->lower();
    preview->lower();
  };
  const int xl = 8 + pageW + gap;
  pane(xl, LblPathL, MenuL, BoxListViewL, BoxPreviewL);
  pane(xl + paneW + gap, LblPathR, MenuR, BoxListViewR, BoxPreviewR);
  const auto follow = [](TkXListView* list, QWidget* box) {
    // The first layout runs in the constructor before any list or preview has been created.
    if (list == nullptr) return;
    const QRect r = box->geometry();
    list->SetBounds(r.x(), r.y(), r.width(), r.height());
  };
  follow(ListViewL, BoxListViewL);
  follow(ListViewR, BoxListViewR);
  if (PreviewL != nullptr) PreviewL->setGeometry(BoxPreviewL->geometry());
  if (PreviewR != nullptr) PreviewR->setGeometry(BoxPreviewR->geometry());
}

void TFormPresetFile::resizeEvent(QResizeEvent* event) {
  ui::TDialogBaseForm::resizeEvent(event);
  layoutPanes();
}

bool ShowPresetFileDialog() {
  TFormPresetFile form;
  form.exec();
  // The result is true however the dialog was closed, so it tells the caller nothing about what
  // was changed.
  return true;
}

}  // namespace vg::app
