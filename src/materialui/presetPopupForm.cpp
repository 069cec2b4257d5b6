/*
 * Builds and runs the drop-down panel around a preset list, with one table row per list kind
 * supplying its words, default layout, extra height and optional attribute strip. A creator calls
 * makePopup, which sizes the form, builds the strip, adopts the list and applies its layout. The
 * creator then attaches the set, records the old index and, for gradients and tones, reads the
 * current item into the strip. Strip edits travel back through toneAttrChanged and
 * gradAttrChanged, and FReading keeps a read from being taken for an edit. Menu texts, marks and
 * enabling are recomputed from the list at each opening. DestroyPresetPopup hides the form and
 * defers its deletion.
 */
#include "materialui/presetPopupForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "platform/warning.h"
#include "ui/appearanceManager.h"
#include "ui/glyphLabel.h"
#include "ui/imageButtons.h"
#include "ui/numEdit.h"
#include "ui/presetPreview.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// What differs between the kinds, one row each.
struct PopupKindRow {
  // kindRow picks a row by position and does not look at this field, so the rows must stay in enum
  // order. The assertion below the table checks the number of rows, not their order.
  TPresetListKind kind;
  const char* itemWord;
  const char* setWord;
  // Also gates LoadSettings, SaveSettings and the layout stored by DestroyPresetPopup.
  bool stored;             // the profile keeps its layout and size
  TListViewType listType;  // the layout when the profile has none
  bool strip;              // the preview strip under the list
  // For the strip kinds 120 equals the strip with a 96-pixel preview (96 + 24), so the list keeps
  // the full base height. The brush row's 96 goes to the list itself.
  Integer heightChange;    // added to the form's height by the creator
};

// clang-format off
constexpr PopupKindRow kPopupKinds[] = {
    {plkBrush,    "ブラシ",         "ブラシ集",         true,  lvListS, false, 96},
    {plkNib,      "ペン先",         "ペン先集",         true,  lvIconM, false, 0},
    {plkSwatch,   "色",             "色見本",           false, lvIconS, false, 0},
    {plkGradient, "グラデーション", "グラデーション集", true,  lvIconM, true,  120},
    {plkTone,     "トーン",         "トーン集",         true,  lvIconM, true,  120},
    {plkOther,    "アイテム",       "セット",           false, lvIconM, false, 0},
};
// clang-format on
static_assert(std::size(kPopupKinds) == plkOther + 1);

// A kind beyond the table falls back to the last row instead of reading past the end.
const PopupKindRow& kindRow(TPresetListKind kind) {
  return kPopupKinds[std::min<std::size_t>(kind, plkOther)];
}

// The menu's entries: caption as stored; the item and set captions are formatted at each
// opening from the pattern with the kind's word and the trailing dots.
struct MenuCaptionRow {
  const char* caption;
  // Holds two placeholders, the word first and the dots second, because formatWord fills them in
  // that order.
  const char* pattern;
  // Empty for a command that acts without asking anything further. It still has to be a string,
  // since formatWord converts it.
  const char* dots;
};
// clang-format off
constexpr MenuCaptionRow kItemAppendRow    = {"新規アイテム(&N)...",    "新規%s(&N)%s",     "..."};
constexpr MenuCaptionRow kItemDuplicateRow = {"アイテムを複製(&D)",     "%sを複製(&D)%s",   ""};
constexpr MenuCaptionRow kItemDeleteRow    = {"アイテムを削除(&R)...",  "%sを削除(&R)%s",   "..."};
constexpr MenuCaptionRow kItemEditRow      = {"アイテムを編集(&E)...",  "%sを編集(&E)%s",   "..."};
constexpr MenuCaptionRow kSetRevertRow     = {"セットを復帰(&V)...",    "%sを復帰(&V)%s",   "..."};
constexpr MenuCaptionRow kSetAppendRow     = {"セットを追加(&A)...",    "%sを追加(&A)%s",   "..."};
constexpr MenuCaptionRow kSetSaveRow       = {"セットを保存(&S)...",    "%sを保存(&S)%s",   "..."};
constexpr MenuCaptionRow kSetOpenRow       = {"セットの置き換え(&O)...", "%sを置き換え(&O)%s", "..."};
// The layout entries in menu order with the layout each stands for.
struct DispRow { const char* caption; TListViewType type; };
// Shares its index with MenuDisp, and buildMenu walks MenuDisp's seven slots, so the table needs a
// row for each.
constexpr DispRow kDispRows[] = {
    {"テキストを表示(&1)", lvText},     {"アイコン(小)を表示(&2)", lvIconS},
    {"アイコンを表示(&3)", lvIconM},    {"アイコン(大)を表示(&4)", lvIconL},
    {"リスト(小)を表示(&5)", lvListS},  {"リストを表示(&6)", lvListM},
    {"リスト(大)を表示(&7)", lvListL},
};
// The index is cast straight to TPopupPreviewHeight and compared with it, so the order here must
// match that enum's values from 0 to 3.
constexpr const char* kPreviewCaptions[] = {
    "プレビューを隠す(&H)", "プレビュー(小)を表示(&P)", "プレビューを表示(&I)",
    "プレビュー(大)を表示(&W)"};
// clang-format on
const char* const kDispAllCaption = "全てのアイテムを表示(&L)";
const char* const kDeleteQuestion = "選択された%sを削除してよろしいですか？";

// The tone strip's hints.
const char* const kToneScaleHint = "スケール";
const char* const kToneShiftXHint = "右にずらす";
const char* const kToneShiftYHint = "下にずらす";
const char* const kToneInvertHint = "色調反転";

// The form's client size before the kind's additions.
constexpr Integer kBaseClientW = 223, kBaseClientH = 97;

// Each replacement searches from the start, so a word that itself contained %s would catch the
// dots. For example "%sを削除(&R)%s" with "色" and "..." becomes "色を削除(&R)...".
QString formatWord(const char* pattern, const char* word, const char* dots) {
  QString s = QString::fromUtf8(pattern);
  s.replace(s.indexOf(QStringLiteral("%s")), 2, QString::fromUtf8(word));
  s.replace(s.indexOf(QStringLiteral("%s")), 2, QString::fromUtf8(dots));
  return s;
}

// Creates the shared manager on first need, because the geometry methods measure its images and
// may run before anything else has asked for it.
TAppearanceManager& popupAppearance() {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  return *AppearanceManager;
}

// On false, out is left as it was, so makePopup can put the kind's default there first and ignore
// the answer.
bool storedListType(TPresetListKind kind, const TkXListView& list, TListViewType& out) {
  Integer v = 0;
  IPresetPopupProfile* profile = presetPopupProfile();
  if (profile == nullptr || !kindRow(kind).stored || !profile->ListType(kind, v)) return false;
  // The number is range-checked before the cast, since the profile may hold anything. A valid
  // layout is still refused when this list does not support it.
  if (v < 0 || v > 15 || v >= kListViewTypeCount || !list.SupportType().Contains(TListViewType(v)))
    return false;
  out = TListViewType(v);
  return true;
}

// Takes edges, not a size: 22 and 42 give a width of 20. A null widget is skipped, which lets
// LayoutChildren name the controls of both strips although at most one is built.
void placeIn(QWidget* w, Integer x0, Integer x1, Integer y0, Integer y1) {
  if (w != nullptr) w->setGeometry(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

Integer PopupPreviewPixels(TPopupPreviewHeight h) {
  switch (h) {
    case pphNone:
      // Negative so that stripHeight comes out at 20: the control row with 2 pixels above and
      // below it, without the 4-pixel gap that otherwise separates it from the preview.
      return -4;
    case pphSmall:
      return 48;
    case pphLarge:
      return 192;
    default:
      return 96;
  }
}

// --- construction

TPresetPopupForm::TPresetPopupForm(QWidget* owner, TPresetListKind kind)
    : TPopupBaseForm(owner), FKind(kind) {
  const Integer fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const QSize size(kBaseClientW + 2 * fw, kBaseClientH + 2 * fw);
  resize(size);
  // The starting size is also the smallest one. makePopup raises the minimum height for kinds with
  // a strip, and SetPreviewHeight moves it later.
  setMinimumSize(size);
  // Qt then skips erasing the background, which obliges paintEvent to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Without tracking, moves arrive only while a button is held and the two boxes would not light
  // up on hover.
  setMouseTracking(true);
  FSizeGrip = new QSizeGrip(this);
  FSizeGrip->resize(FSizeGrip->sizeHint());
  buildMenu();
}

TPresetPopupForm::~TPresetPopupForm() {
  // The strip's handlers must not run while the children go; the edits go before the values
  // they show.
  FReading = true;
  // Left to the base class, these children would be deleted after this class's TNumMngr members,
  // to which the edits hold pointers. The list comes last, after the previews that were handed its
  // items. Controls of a strip that was not built are null, and deleting null does nothing.
  const std::initializer_list<QWidget*> strip = {
      FGradPreview, FLblGradRep, FEdtGradRep,    FBtnGradLine, FBtnGradRad,    FBtnGradCir,
      FBtnGradRet,  FBtnGradInf, FBtnGradRemind, FTonePreview, FLblToneScl,    FEdtToneScl,
      FLblToneX,    FEdtToneX,   FLblToneY,      FEdtToneY,    FBtnToneInvert, FListView};
  for (QWidget* w : strip) delete w;
}

void TPresetPopupForm::buildMenu() {
  PresetPopupMenu = new QMenu(this);
  // Each handler receives the action that fired, so one method serves a whole group by comparing
  // pointers. The menu owns the actions and the form owns the menu.
  const auto add = [this](const char* caption, void (TPresetPopupForm::*handler)(QAction*)) {
    QAction* a = PresetPopupMenu->addAction(QString::fromUtf8(caption));
    QObject::connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
    return a;
  };
  MenuItemAppend = add(kItemAppendRow.caption, &TPresetPopupForm::MenuItemChange);
  MenuItemDuplicate = add(kItemDuplicateRow.caption, &TPresetPopupForm::MenuItemChange);
  MenuItemDelete = add(kItemDeleteRow.caption, &TPresetPopupForm::MenuItemChange);
  // Disabled until PresetPopupMenuPopup has asked the list what it allows.
  for (QAction* a : {MenuItemAppend, MenuItemDuplicate, MenuItemDelete}) a->setEnabled(false);
  PresetPopupMenu->addSeparator();
  MenuItemEdit = add(kItemEditRow.caption, &TPresetPopupForm::MenuItemChange);
  MenuItemEdit->setEnabled(false);
  PresetPopupMenu->addSeparator();
  MenuDispAll = PresetPopupMenu->addAction(QString::fromUtf8(kDispAllCaption));
  MenuDispAll->setCheckable(true);
  MenuDispAll->setChecked(true);
  // Uses triggered rather than toggled, so the setChecked calls here and at each opening do not
  // run the handler.
  QObject::connect(MenuDispAll, &QAction::triggered, this, [this] { MenuDispAllClick(); });
  PresetPopupMenu->addSeparator();
  for (std::size_t i = 0; i < MenuDisp.size(); ++i) {
    MenuDisp[i] = add(kDispRows[i].caption, &TPresetPopupForm::MenuDispChange);
    MenuDisp[i]->setCheckable(true);
  }
  PresetPopupMenu->addSeparator();
  for (std::size_t i = 0; i < MenuPreview.size(); ++i) {
    MenuPreview[i] = add(kPreviewCaptions[i], &TPresetPopupForm::MenuPreviewChange);
    MenuPreview[i]->setCheckable(true);
  }
  PresetPopupMenu->addSeparator();
  MenuSetRevert = add(kSetRevertRow.caption, &TPresetPopupForm::MenuSetChange);
  MenuSetAppend = add(kSetAppendRow.caption, &TPresetPopupForm::MenuSetChange);
  MenuSetSave = add(kSetSaveRow.caption, &TPresetPopupForm::MenuSetChange);
  MenuSetOpen = add(kSetOpenRow.caption, &TPresetPopupForm::MenuSetChange);
  QObject::connect(PresetPopupMenu, &QMenu::aboutToShow, this, [this] { PresetPopupMenuPopup(); });
}

// The list is laid out before it is shown, and show comes last because setParent hides a widget
// whose parent changes.
void TPresetPopupForm::AdoptList(TkXListView* list) {
  FListView = list;
  list->setParent(this);
  list->SetSupportCommand({lvcSelect, lvcEditDialog});
  LayoutChildren();
  list->show();
}

// Records the two flags without touching the list. The caller passes the list's actual state so
// that the menu mark agrees with it.
void TPresetPopupForm::SetUseDispAll(bool use, bool on) {
  FUseDispAll = use;
  FDispAll = on;
}

// --- geometry

TRect TPresetPopupForm::GetListRect() const {
  // The 4 pixels are 2 on each side of the arrow. With a form 225 wide and a 12-pixel arrow, the
  // list ends at 209 and the arrow spans 211 to 223. The height is the whole form's;
  // LayoutChildren takes the strip off.
  const Integer arrow = popupAppearance().GetArrowImage(apDown, gsNone).Width();
  return {0, 0, width() - arrow - 4, height()};
}

TRect TPresetPopupForm::CloseRect() const {
  // Measured on the gsNone image whatever the current state, so the area that reacts to the mouse
  // does not move when the box lights up.
  const TMemoryGraphic& img = popupAppearance().GetArrowImage(apClose, gsNone);
  const Integer x = width() - img.Width() - 2;
  return {x, 2, x + img.Width(), 2 + img.Height()};
}

TRect TPresetPopupForm::ArrowRect() const {
  const TMemoryGraphic& img = popupAppearance().GetArrowImage(apDown, gsNone);
  const Integer x = width() - img.Width() - 2;
  return {x, 20, x + img.Width(), 20 + img.Height()};
}

Integer TPresetPopupForm::stripHeight() const {
  // The 24 pixels are 2 above the controls, 16 for them, 4 before the preview and 2 below it. The
  // strip is therefore 20, 72, 120 or 216 high for the four preview heights.
  return FSupportPreview ? PopupPreviewPixels(FPreviewHeight) + 24 : 0;
}

// Safe to call at any stage of construction: a missing list, grip or control is skipped. With a
// form 217 high and a 96-pixel preview the strip starts at 97, its controls span 99 to 115 and the
// preview 119 to 215.
void TPresetPopupForm::LayoutChildren() {
  const TRect list = GetListRect();
  const Integer strip = stripHeight();
  if (FListView != nullptr) {
    // A form shorter than its strip would give the list a height of zero or less, so at least one
    // pixel is kept.
    FListView->SetBounds(list.x0, list.y0, list.x1 - list.x0, std::max(height() - strip, 1));
  }
  if (FSizeGrip != nullptr) {
    FSizeGrip->move(width() - FSizeGrip->width(), height() - FSizeGrip->height());
    // Children created after the grip would otherwise lie above it and could cover the corner.
    FSizeGrip->raise();
  }
  if (!FSupportPreview) return;
  // The row of small controls at the strip's top, the preview under it.
  const Integer top = height() - strip, y0 = top + 2, y1 = top + 18;
  // The gradient and tone controls use the same row from the left edge, which works because a form
  // gets only one of the two strips.
  placeIn(FBtnGradLine, 2, 22, y0, y1);
  placeIn(FBtnGradRad, 22, 42, y0, y1);
  placeIn(FBtnGradCir, 42, 62, y0, y1);
  placeIn(FBtnGradRet, 66, 86, y0, y1);
  placeIn(FLblGradRep, 90, 106, y0, y1);
  placeIn(FEdtGradRep, 108, 145, y0, y1);
  placeIn(FBtnGradInf, 147, 167, y0, y1);
  placeIn(FBtnGradRemind, 171, 191, y0, y1);
  placeIn(FLblToneScl, 2, 18, y0, y1);
  placeIn(FEdtToneScl, 20, 57, y0, y1);
  placeIn(FLblToneX, 61, 77, y0, y1);
  placeIn(FEdtToneX, 79, 116, y0, y1);
  placeIn(FLblToneY, 120, 136, y0, y1);
  placeIn(FEdtToneY, 138, 175, y0, y1);
  placeIn(FBtnToneInvert, 179, 197, y0, y1);
  const Integer e = PopupPreviewPixels(FPreviewHeight);
  for (QWidget* preview :
       {static_cast<QWidget*>(FGradPreview), static_cast<QWidget*>(FTonePreview)}) {
    if (preview == nullptr) continue;
    preview->setVisible(FPreviewHeight != pphNone);
    // Placed from the bottom edge upwards. With pphNone the widget is hidden and its old geometry
    // left alone, as the height would be -4.
    if (FPreviewHeight != pphNone) placeIn(preview, 2, list.x1 - 2, height() - e - 2, height() - 2);
  }
}

void TPresetPopupForm::resizeEvent(QResizeEvent* event) {
  TPopupBaseForm::resizeEvent(event);
  LayoutChildren();
  update();
}

void TPresetPopupForm::SetPreviewHeight(TPopupPreviewHeight h) {
  if (h == FPreviewHeight) return;
  // Going from the 96-pixel preview to none makes the difference 96 - (-4) = 100, so the form
  // loses 100 pixels. Going to 192 makes it grow by 96.
  const Integer b = PopupPreviewPixels(FPreviewHeight), e = PopupPreviewPixels(h);
  FPreviewHeight = h;
  if (b != e) {
    // The form changes its height by the difference; the list keeps its size.
    const Integer d = b - e, h = height() - d;
    // Lowered before the resize, or Qt would hold a shrinking form at its old minimum. Raising it
    // can enlarge the form at once, which is why h was worked out beforehand.
    setMinimumHeight(std::max(minimumHeight() - d, 1));
    resize(width(), h);
    // Needed besides resizeEvent, because Qt delays that event while the form is hidden, as it is
    // when settings are loaded before showing.
    LayoutChildren();
  }
  if (FListView != nullptr) FListView->UpdateDisplayPosition(true);
}

// --- painting and the mouse

void TPresetPopupForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), SystemColorOf(palette(), COLOR_BTNFACE));
  const TRect c = CloseRect(), a = ArrowRect();
  popupAppearance()
      .GetArrowImage(apClose, FCloseState)
      .Draw(p, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, 0, 0);
  const TGlyphState arrow = PresetPopupMenu != nullptr ? FArrowState : gsDisabled;
  popupAppearance()
      .GetArrowImage(apDown, arrow)
      .Draw(p, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, 0, 0);
}

void TPresetPopupForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  const TGlyphState close = contains(CloseRect(), pt.x(), pt.y()) ? gsActive : gsNone;
  const TGlyphState arrow = contains(ArrowRect(), pt.x(), pt.y()) ? gsActive : gsNone;
  // Repaints only when a state changes, not on every move.
  if (close != FCloseState || arrow != FArrowState) {
    FCloseState = close;
    FArrowState = arrow;
    update();
  }
  TPopupBaseForm::mouseMoveEvent(event);
}

void TPresetPopupForm::mousePressEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  // The press merely arms the close box. The release handler closes the form if the button also
  // comes up inside, so dragging away cancels.
  FCloseDown = contains(CloseRect(), pt.x(), pt.y());
  if (event->button() == Qt::LeftButton && contains(ArrowRect(), pt.x(), pt.y())) {
    OpenMenu();
    // OpenMenu returns at once and the menu then takes the mouse, so no later move over the form
    // would clear the highlight.
    FArrowState = gsNone;
    update();
  }
  event->accept();
}

void TPresetPopupForm::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (event->button() == Qt::LeftButton && FCloseDown && contains(CloseRect(), pt.x(), pt.y())) {
    FCloseDown = false;
    // The result is set before ClosePopUp, and nothing of the form is used after it, since closing
    // may lead into DestroyPresetPopup.
    SetPopupResult(1);
    ClosePopUp();
    return;
  }
  FCloseDown = false;
  event->accept();
}

void TPresetPopupForm::wheelEvent(QWheelEvent* event) {
  const QPoint g = event->globalPosition().toPoint();
  if (FListView != nullptr &&
      FListView->Scroll(event->modifiers(), event->angleDelta().y(), {g.x(), g.y()})) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TPresetPopupForm::hideEvent(QHideEvent* event) {
  TPopupBaseForm::hideEvent(event);
  // A spontaneous hide comes from the window system, for instance on minimizing, and stores
  // nothing. The hide call in DestroyPresetPopup does pass here, which is how the size and the
  // preview height get saved.
  if (!event->spontaneous()) SaveSettings();
}

void TPresetPopupForm::OpenMenu() {
  const TRect a = ArrowRect();
  PresetPopupMenu->popup(mapToGlobal(QPoint(a.x0, a.y1)));
}

bool TPresetPopupForm::ownWindowUp() const {
  return (PresetPopupMenu != nullptr && PresetPopupMenu->isVisible()) || isAnyFormModal();
}

void TPresetPopupForm::AppMessage(const platform::qt::AppMessage& msg, bool& handled) {
  // A press in the menu or in a dialog this popup opened does not close it.
  if (ownWindowUp()) return;
  TPopupBaseForm::AppMessage(msg, handled);
}

void TPresetPopupForm::AppDeactivate(QObject* sender) {
  // Opening the menu or a dialog can itself take the activation away, and passing that on would
  // close the popup beneath it.
  if (ownWindowUp()) return;
  TPopupBaseForm::AppDeactivate(sender);
}

// --- the menu

void TPresetPopupForm::PresetPopupMenuPopup() {
  if (FListView == nullptr) return;
  const PopupKindRow& row = kindRow(FKind);
  TkXListView& list = *FListView;
  // n is one past the last item, the place where a new item or a copy goes.
  const Integer s = list.GetSelectIndex(), n = list.GetItemCount();
  const auto caption = [&](QAction* a, const MenuCaptionRow& r, const char* word) {
    a->setText(formatWord(r.pattern, word, r.dots));
  };
  MenuItemAppend->setEnabled(list.CanPutItem(n));
  caption(MenuItemAppend, kItemAppendRow, row.itemWord);
  MenuItemDuplicate->setEnabled(list.CanDuplicateItem(n, &list, s));
  caption(MenuItemDuplicate, kItemDuplicateRow, row.itemWord);
  MenuItemDelete->setEnabled(list.CanDeleteItem(s));
  caption(MenuItemDelete, kItemDeleteRow, row.itemWord);
  MenuItemEdit->setEnabled(list.CanEditItem(s));
  caption(MenuItemEdit, kItemEditRow, row.itemWord);
  MenuDispAll->setVisible(FUseDispAll);
  MenuDispAll->setChecked(FDispAll);
  for (std::size_t i = 0; i < MenuDisp.size(); ++i) {
    // Layouts the list does not support disappear from the menu instead of being greyed.
    MenuDisp[i]->setVisible(list.SupportType().Contains(kDispRows[i].type));
    // Clicking a checkable action flips its own mark and leaves the others alone, so the marks are
    // set afresh from the list here.
    MenuDisp[i]->setChecked(list.ListType() == kDispRows[i].type);
  }
  for (std::size_t i = 0; i < MenuPreview.size(); ++i) {
    MenuPreview[i]->setVisible(FSupportPreview);
    MenuPreview[i]->setChecked(Integer(FPreviewHeight) == Integer(i));
  }
  IPresetSetCommands* commands = presetSetCommands();
  const std::string path = commands != nullptr ? commands->GetSetPath(FKind) : std::string();
  // Reverting needs a known path, a file still present there and changes to discard. The path is
  // tested first so that an empty one is not looked up.
  MenuSetRevert->setEnabled(!path.empty() && QFileInfo::exists(QString::fromStdString(path)) &&
                            list.GetModified());
  caption(MenuSetRevert, kSetRevertRow, row.setWord);
  MenuSetAppend->setEnabled(list.CanAppendItem(&list, s));
  caption(MenuSetAppend, kSetAppendRow, row.setWord);
  MenuSetSave->setEnabled(true);
  caption(MenuSetSave, kSetSaveRow, row.setWord);
  MenuSetOpen->setEnabled(true);
  caption(MenuSetOpen, kSetOpenRow, row.setWord);
}

void TPresetPopupForm::MenuItemChange(QAction* sender) {
  if (FListView == nullptr) return;
  TkXListView& list = *FListView;
  // Both are read before any command runs, because the commands can change the selection and the
  // count.
  const Integer s = list.GetSelectIndex(), n = list.GetItemCount();
  if (sender == MenuItemAppend) {
    list.CreateItem(true);
  } else if (sender == MenuItemEdit) {
    list.EditItemValue(s);
  } else if (sender == MenuItemDelete) {
    const QString question = formatWord(kDeleteQuestion, kindRow(FKind).itemWord, "");
    // The deletion goes ahead only on a yes. For the brush kind the question reads
    // "選択されたブラシを削除してよろしいですか？".
    if (askYesNo(question.toStdU16String())) list.DeleteItem(s, true);
  } else if (sender == MenuItemDuplicate) {
    list.DuplicateItem(n, s, true);
  }
}

void TPresetPopupForm::MenuDispChange(QAction* sender) {
  if (FListView == nullptr) return;
  for (std::size_t i = 0; i < MenuDisp.size(); ++i) {
    if (sender == MenuDisp[i]) FListView->SetListType(kDispRows[i].type);
  }
}

void TPresetPopupForm::MenuDispAllClick() {
  // The entry's check state has just flipped: the list follows it.
  FDispAll = MenuDispAll->isChecked();
  // Only a brush list is told. For another kind the cast gives null and the flag alone changes.
  if (auto* brushes = dynamic_cast<TPenMethodListView*>(FListView)) brushes->SetShowAll(FDispAll);
}

void TPresetPopupForm::MenuPreviewChange(QAction* sender) {
  if (!FSupportPreview) return;
  for (std::size_t i = 0; i < MenuPreview.size(); ++i) {
    if (sender == MenuPreview[i]) SetPreviewHeight(TPopupPreviewHeight(i));
  }
}

void TPresetPopupForm::MenuSetChange(QAction* sender) {
  IPresetSetCommands* commands = presetSetCommands();
  if (commands == nullptr || FKind == plkOther || FListView == nullptr) return;
  bool reselect = true;
  if (sender == MenuSetRevert) {
    // The flag is false here and for replacing, and true for appending.
    commands->LoadSet(FKind, commands->GetSetPath(FKind), false);
  } else if (sender == MenuSetAppend) {
    commands->LoadSetDialog(FKind, true);
  } else if (sender == MenuSetOpen) {
    commands->LoadSetDialog(FKind, false);
  } else if (sender == MenuSetSave) {
    commands->SaveSetDialog(FKind);
    // Saving leaves the items as they are, so the selection needs no renewal.
    reselect = false;
  } else {
    return;
  }
  // The set's current item and the owner list follow the popup's selection.
  if (reselect) FListView->SelectItem(FListView->GetSelectIndex(), true);
}

// --- the strips

TToneListView* TPresetPopupForm::toneList() const {
  // Null for another kind and also before a list is adopted, so callers must test the result.
  return dynamic_cast<TToneListView*>(FListView);
}

TGradientListView* TPresetPopupForm::gradList() const {
  return dynamic_cast<TGradientListView*>(FListView);
}

void TPresetPopupForm::BuildToneStrip() {
  // Set before the closing LayoutChildren call, which places strip controls only when this flag is
  // up.
  FSupportPreview = true;
  const auto setup = [this](TNumMngr& m, Single min, Single max, Single def) {
    m.SetValueMin(min);
    m.SetValueMax(max);
    m.SetValueDefault(def);
    m.SetValue(def);
    m.SetAmount(1);
    m.SetWrapAround(false);
    // Installed last, so the starting values above do not count as user edits.
    m.SetOnChange([this](TNumMngr*) { toneAttrChanged(); });
  };
  // The offset limits hold only until ReadToneAttr replaces them with those of the selected
  // pattern.
  setup(FNumToneX, 0, 99, 0);
  setup(FNumToneY, 0, 99, 0);
  setup(FNumToneScl, 1, 200, 100);
  FNumToneScl.SetUseCenter(true);
  FNumToneScl.SetValueCenter(100);
  const auto label = [this](TkXGlyphType glyph, const char* hint) {
    auto* l = new TkXGlyphLabel(this);
    l->SetGlyphType(glyph);
    l->setToolTip(QString::fromUtf8(hint));
    return l;
  };
  const auto edit = [this](TNumMngr& m, const char* hint) {
    auto* e = new TNumEdit(this);
    e->SetFormatString(QStringLiteral("%1.0f"));
    // The edit keeps the address of a form member, hence the explicit deletion order in the
    // destructor.
    e->SetAssociate(&m);
    e->setToolTip(QString::fromUtf8(hint));
    return e;
  };
  FLblToneScl = label(zgZoom, kToneScaleHint);
  FEdtToneScl = edit(FNumToneScl, kToneScaleHint);
  FLblToneX = label(zgOffsetX, kToneShiftXHint);
  FEdtToneX = edit(FNumToneX, kToneShiftXHint);
  FLblToneY = label(zgOffsetY, kToneShiftYHint);
  FEdtToneY = edit(FNumToneY, kToneShiftYHint);
  FBtnToneInvert = new TkXGlyphButton(this);
  FBtnToneInvert->SetGlyphType(zgInvert);
  // With a group to itself and all-up allowed, the button acts as an independent on/off switch.
  FBtnToneInvert->SetAllowAllUp(true);
  FBtnToneInvert->SetGroupIndex(330);
  FBtnToneInvert->setToolTip(QString::fromUtf8(kToneInvertHint));
  FBtnToneInvert->SetOnClick([this](QObject*) { toneAttrChanged(); });
  FTonePreview = new TTonePreview(this);
  LayoutChildren();
}

void TPresetPopupForm::BuildGradientStrip() {
  FSupportPreview = true;
  FNumGradRep.SetValueMin(1);
  FNumGradRep.SetValueMax(500);
  FNumGradRep.SetValueDefault(1);
  FNumGradRep.SetValue(1);
  FNumGradRep.SetUseCenter(true);
  FNumGradRep.SetValueCenter(50);
  FNumGradRep.SetAmount(1);
  FNumGradRep.SetOnChange([this](TNumMngr*) { gradAttrChanged(); });
  const auto button = [this](TkXGlyphType glyph, Integer group, bool allUp) {
    auto* b = new TkXGlyphButton(this);
    b->SetGlyphType(glyph);
    b->SetAllowAllUp(allUp);
    b->SetGroupIndex(group);
    b->SetOnClick([this](QObject*) { gradAttrChanged(); });
    return b;
  };
  // The three types share group 320 without all-up, so they exclude one another. The later buttons
  // each have their own group and switch independently.
  FBtnGradLine = button(zgGradLinear, 320, false);
  FBtnGradRad = button(zgGradRadial, 320, false);
  FBtnGradCir = button(zgGradCircular, 320, false);
  // Holds gradAttrChanged at its guard should SetDown report a click, as several of the buttons it
  // reads do not exist yet.
  FReading = true;
  FBtnGradLine->SetDown(true);
  FReading = false;
  FBtnGradRet = button(zgGradReturn, 321, true);
  FLblGradRep = new TkXGlyphLabel(this);
  FLblGradRep->SetGlyphType(zgGradRepeat);
  FEdtGradRep = new TNumEdit(this);
  FEdtGradRep->SetFormatString(QStringLiteral("%1.0f"));
  FEdtGradRep->SetAssociate(&FNumGradRep);
  FBtnGradInf = button(zgGradInfinity, 322, true);
  FBtnGradRemind = button(zgGradRemind, 323, true);
  FGradPreview = new TGradientPreview(this);
  LayoutChildren();
}

void TPresetPopupForm::toneAttrChanged() {
  TToneListView* list = toneList();
  if (FReading || list == nullptr) return;
  // Raised while the list takes the values, so controls updated in response cannot send them
  // again.
  FReading = true;
  // Fractions are cut off, not rounded: 12.9 is passed as 12.
  list->SetAliasAttr(
      {Integer(std::trunc(FNumToneX.Value())), Integer(std::trunc(FNumToneY.Value()))},
      Integer(std::trunc(FNumToneScl.Value())), FBtnToneInvert->Down());
  FReading = false;
}

void TPresetPopupForm::ReadToneAttr() {
  TToneListView* list = toneList();
  CPat8* pattern = list != nullptr ? list->GetSelectItemRef() : nullptr;
  // Without a selected pattern the controls keep what they last showed.
  if (pattern == nullptr) return;
  // The old state is put back at the end instead of false, so a read made while the guard is
  // already up does not drop it.
  const bool was = FReading;
  FReading = true;
  sSize ofs{};
  pattern->getOfsSize(&ofs);
  sRange zoom{};
  pattern->getZoomRange(&zoom);
  FNumToneX.SetValues(nullptr, Single(pattern->ofs.x), 0, Single(ofs.x));
  FNumToneY.SetValues(nullptr, Single(pattern->ofs.y), 0, Single(ofs.y));
  // The limits are widened or trimmed so that 100 always lies inside and 200 is the ceiling. A
  // pattern range of 150 to 400 becomes 100 to 200, and 25 to 80 becomes 25 to 100.
  FNumToneScl.SetValues(nullptr, Single(pattern->zoom), Single(std::min(zoom.min, 100)),
                        Single(std::clamp(zoom.max, 100, 200)));
  FBtnToneInvert->SetDown(pattern->Fnega);
  if (FTonePreview != nullptr) FTonePreview->SetTone(pattern);
  FReading = was;
}

void TPresetPopupForm::gradAttrChanged() {
  TGradientListView* list = gradList();
  if (FReading || list == nullptr) return;
  // Starting from the initial attributes gives defined values to fields that have no control in
  // the strip.
  SGradAttr a = initGradAttr();
  a.enbAttr = FBtnGradRemind->Down();
  if (FBtnGradLine->Down()) {
    a.gradType = gtLinear;
  } else if (FBtnGradRad->Down()) {
    a.gradType = gtRot;
  } else if (FBtnGradCir->Down()) {
    a.gradType = gtGrade;
  } else {
    a.gradType = gtMaxNum;
  }
  a.gradMap = FBtnGradRet->Down() ? gmReturn : gmNormal;
  a.gradRep = FBtnGradInf->Down() ? grEndless : grTimes;
  // Passed even when endless is chosen, so the number is not lost when that button is released.
  a.gradRepCnt = Integer(std::trunc(FNumGradRep.Value()));
  list->SetAliasAttr(a);
}

void TPresetPopupForm::ReadGradAttr() {
  TGradientListView* list = gradList();
  if (list == nullptr) return;
  const bool was = FReading;
  FReading = true;
  const SGradAttr a = list->AliasAttr();
  FNumGradRep.SetValue(Single(a.gradRepCnt));
  FBtnGradInf->SetDown(a.gradRep == grEndless);
  FBtnGradLine->SetDown(a.gradType == gtLinear);
  FBtnGradRad->SetDown(a.gradType == gtRot);
  FBtnGradCir->SetDown(a.gradType == gtGrade);
  FBtnGradRet->SetDown(a.gradMap == gmReturn);
  const bool special = list->Manager() != nullptr && list->Manager()->isUsingSpecialGrad();
  FBtnGradRemind->setEnabled(!special);
  // While a special gradient is in use the button is disabled and shown up, even if the stored
  // attribute is on.
  FBtnGradRemind->SetDown(!special && a.enbAttr);
  if (FGradPreview != nullptr) FGradPreview->SetGradient(list->AliasRef(), a);
  FReading = was;
}

// --- the profile

void TPresetPopupForm::LoadSettings() {
  IPresetPopupProfile* profile = presetPopupProfile();
  if (profile == nullptr || !kindRow(FKind).stored || FListView == nullptr) return;
  TListViewType type;
  // When nothing usable is stored, the layout set by the creator stays.
  if (storedListType(FKind, *FListView, type)) FListView->SetListType(type);
  Integer preview = 0;
  // Done before the size is applied, because SetPreviewHeight changes both the height and the
  // minimum used in the clamp below. In the other order the stored height would be shifted by the
  // difference.
  if (FSupportPreview && profile->PreviewType(FKind, preview) && preview >= 0 && preview <= 3) {
    SetPreviewHeight(TPopupPreviewHeight(preview));
  }
  sSize size{};
  if (profile->ListSize(FKind, size)) {
    // Held between the form's minimum and the screen it can use.
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    // The upper bound is raised to the minimum because std::clamp requires its bounds in order.
    // With a minimum of 225, a stored 5000 on a screen 1920 wide gives 1920, and a screen only 200
    // wide gives 225.
    const Integer w = std::clamp(size.x, minimumWidth(), std::max(avail.width(), minimumWidth()));
    const Integer h =
        std::clamp(size.y, minimumHeight(), std::max(avail.height(), minimumHeight()));
    resize(w, h);
  }
}

void TPresetPopupForm::SaveSettings() {
  IPresetPopupProfile* profile = presetPopupProfile();
  if (profile == nullptr || !kindRow(FKind).stored || FListView == nullptr) return;
  profile->SetListType(FKind, Integer(FListView->ListType()));
  if (FSupportPreview) profile->SetPreviewType(FKind, Integer(FPreviewHeight));
  // This is the whole form with its strip, so it fits only together with the preview height stored
  // above.
  profile->SetListSize(FKind, {width(), height()});
}

// --- creators and the destroyer

namespace {

// The form of a kind with the creator's height change, the list adopted with the kind's layout
// (the stored one when the profile has a supported one).
template <class List>
TPresetPopupForm* makePopup(QWidget* owner, TPresetListKind kind, List*& list) {
  // The list pointer comes back through the reference parameter, so the creator can attach its set
  // after the form, strip and layout are ready.
  auto* form = new TPresetPopupForm(owner, kind);
  const PopupKindRow& row = kindRow(kind);
  if (row.heightChange != 0) {
    form->resize(form->width(), form->height() + row.heightChange);
    // Keeps the strip from eating into the list's base height. Leaving frames aside, a tone form
    // starts at 217 and cannot go lower, while a brush form starts at 193 and can shrink to 97.
    if (row.strip) form->setMinimumHeight(form->height());
  }
  list = new List(form);
  if (row.strip) {
    if (kind == plkGradient) {
      form->BuildGradientStrip();
    } else {
      form->BuildToneStrip();
    }
  }
  form->AdoptList(list);
  TListViewType type = row.listType;
  storedListType(kind, *list, type);
  list->SetListType(type);
  return form;
}

}  // namespace

TPresetPopupForm* CreatePenMethodPopup(TPenMethodListView* owner, CPenMethodMngr* set) {
  // Callers must expect nullptr here for a missing or empty set. The other creators build a form
  // without this test.
  if (set == nullptr || set->count() == 0) return nullptr;
  TPenMethodListView* list = nullptr;
  TPresetPopupForm* form = makePopup(owner, plkBrush, list);
  list->Attach(set, owner != nullptr ? owner->Stroke() : nullptr);
  list->SetShowAll(true);
  TPaintMode mode;
  // The mode is defined only when the call answers true, so it is not used otherwise.
  if (getPenMethodPaintMode(mode, set->getCurObj())) list->SetPaintMode(mode);
  form->SetUseDispAll(true, list->ShowAll());
  // Taken after the set is attached, since the index refers to the filled list.
  form->SetOldIndex(list->GetSelectIndex());
  return form;
}

TPresetPopupForm* CreatePenNibPopup(TPenNibListView* owner, CPenShapeMngr* set,
                                    const CPenShapeObj* item, Integer index) {
  TPenNibListView* list = nullptr;
  TPresetPopupForm* form = makePopup(owner, plkNib, list);
  // The alias choice is made before attaching, then the alias is filled and the item selected. The
  // old index is read back from the list rather than copied from the argument, so it is what the
  // list really selected.
  list->SetUseAlias(owner != nullptr && owner->UseAlias());
  list->Attach(set);
  if (item != nullptr) list->SetAlias(*item, false);
  list->SelectItem(index, false);
  form->SetOldIndex(list->GetSelectIndex());
  return form;
}

TPresetPopupForm* CreateSwatchPopup(TSwatchListView* owner, TSwatchMngr* set) {
  TSwatchListView* list = nullptr;
  TPresetPopupForm* form = makePopup(owner, plkSwatch, list);
  list->Attach(set);
  form->SetOldIndex(list->GetSelectIndex());
  return form;
}

TPresetPopupForm* CreateGradientPopup(TGradientListView* owner, CGradMngr* set) {
  TGradientListView* list = nullptr;
  TPresetPopupForm* form = makePopup(owner, plkGradient, list);
  list->Attach(set);
  form->SetOldIndex(list->GetSelectIndex());
  // Must follow Attach, because the attributes and the special-gradient test come from the
  // attached set.
  form->ReadGradAttr();
  return form;
}

TPresetPopupForm* CreateTonePopup(TToneListView* owner, CToneMngr* set) {
  TToneListView* list = nullptr;
  TPresetPopupForm* form = makePopup(owner, plkTone, list);
  list->Attach(set);
  form->SetOldIndex(list->GetSelectIndex());
  // If the set has no selected tone this changes nothing and the strip keeps the defaults from
  // BuildToneStrip.
  form->ReadToneAttr();
  return form;
}

bool DestroyPresetPopup(QPointer<TPopupBaseForm>& form) {
  // An empty reference or a form of another class only has the reference cleared; that other form
  // is not deleted here.
  auto* popup = dynamic_cast<TPresetPopupForm*>(form.data());
  if (popup == nullptr) {
    form = nullptr;
    return false;
  }
  IPresetPopupProfile* profile = presetPopupProfile();
  if (profile != nullptr && kindRow(popup->Kind()).stored && popup->ListView() != nullptr) {
    // Stored here as well as in SaveSettings, because a form that is already hidden gets no
    // further hide event.
    profile->SetListType(popup->Kind(), Integer(popup->ListView()->ListType()));
  }
  // The popup may be in the middle of its own handler (the close box): it goes once that ends.
  popup->hide();
  if (TkXListView* list = popup->ListView()) {
    // The form and its list live on until the deferred deletion, so the callbacks are cut now to
    // keep late changes from reaching the owner.
    list->SetOnChange({});
    list->SetOnModified({});
  }
  popup->deleteLater();
  // Cleared at once, without waiting for the deletion, so the caller can open a new popup straight
  // away.
  form = nullptr;
  return true;
}

}  // namespace vg::ui
