/*
 * Builds the preferences dialog from constant tables, each row tying a control's object name to a
 * page, a caption, a profile member and an initial value. The constructor creates the controls
 * first and then copies the profile into them; OK copies them back, and the initialize button
 * changes the controls alone. Controls are found again by object name, so the tables, the lookups
 * and the names in the click handlers must agree. The browse buttons are the exception to saving
 * on OK, as they write the chosen folder to the profile straight away.
 */
#include "app/preferenceDialog.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>
#include <string>

#include "dialogs/formControls.h"
#include "ui/colorValue.h"
#include "ui/fileDialogs.h"

namespace vg::app {
namespace {

using PrefProfile = CAppProfile;
using PrefMap = ePrefMap;
using PrefInit = ePrefInit;

// A row for a box backed by a bool of its own; the set pointer stays null and the bit 0, so such a
// row must never use PrefMap::Bit.
constexpr SPrefCheckRow prefCheck(const char* c, ePrefPage page, const char16_t* caption,
                                  PrefMap map, bool PrefProfile::*flag, PrefInit init) {
  return {c, page, caption, map, flag, nullptr, 0, init};
}
// A row for a box backed by one bit of a shared Cardinal; the flag pointer stays null, so only the
// Bit branches may read it.
constexpr SPrefCheckRow prefBit(const char* c, ePrefPage page, const char16_t* caption,
                                Cardinal PrefProfile::*set, Cardinal b, PrefInit init) {
  return {c, page, caption, PrefMap::Bit, nullptr, set, b, init};
}

}  // namespace

// clang-format off
const std::array<const char16_t*, kPrefPageCount> kPrefPageNames{
    u"ツール", u"パレット", u"カーソル・グリッド", u"キャンバス", u"ファイル", u"タブレット",
    u"プリセット"};

// The initial state is that of the box, not of the profile member. ChkSaveConfirm is Inverted with
// Off, so initializing clears the box and saving then sets silentFileIO to true. Rows appear on
// their page in table order, and buildPages also cuts the canvas rows into two runs by name: a
// canvas row placed between ChkWheelZoomReverse and ChkTouchGesture would fall into neither run,
// get no control, and leave LoadProfile with a null pointer.
const std::array<SPrefCheckRow, 30> kPrefChecks{{
    prefCheck("ChkRightButton", ppTool, u"右クリックで色を拾う(&U)", PrefMap::AsIs, &PrefProfile::UseRBtnPicker, PrefInit::On),
    prefCheck("ChkUseGrabCtrl", ppTool, u"手のひらコントロールを使用する(&E)", PrefMap::AsIs, &PrefProfile::UseGrabCtrl, PrefInit::On),
    prefCheck("ChkToolFindNext", ppTool, u"グループ内のツールは Shift + ショートカットで切り替える(&H)", PrefMap::Inverted, &PrefProfile::ToolFindNext, PrefInit::Off),
    prefCheck("ChkShortCut", ppTool, u"旧バージョンのショートカットキーを設定する(&S)", PrefMap::AsIs, &PrefProfile::UseOldShortCut, PrefInit::Off),
    prefCheck("ChkDrawToolAutoSave", ppTool, u"描画ツールの設定を自動的に保存する(&V)", PrefMap::AsIs, &PrefProfile::DrawToolAutoSave, PrefInit::On),
    prefCheck("ChkAutoFreeHand", ppTool, u"描画ツールを変更したとき、フリーハンドに切り替える(&C)", PrefMap::AsIs, &PrefProfile::AutoFreeHand, PrefInit::Off),
    prefCheck("ChkExColor", ppTool, u"背景色を選択したとき、前景色と背景色を切り替える(&I)", PrefMap::AsIs, &PrefProfile::CellExchange, PrefInit::Off),
    prefCheck("ChkGrabToolDblClk", ppTool, u"手のひらツールのダブルクリックで角度も変更(&G)", PrefMap::AsIs, &PrefProfile::RotGrabDblClk, PrefInit::On),
    prefCheck("ChkZoomToolDblClk", ppTool, u"ズームツールのダブルクリックで角度も変更(&A)", PrefMap::AsIs, &PrefProfile::RotZoomDblClk, PrefInit::On),
    prefCheck("ChkToolShift", ppTool, u"ツールシフトを有効にする(&O)", PrefMap::AsIs, &PrefProfile::UseToolShift, PrefInit::On),
    prefCheck("ChkVerticalPopup", ppPalette, u"ポップアップスライダを縦表示(&O)", PrefMap::AsIs, &PrefProfile::UseVertSlider, PrefInit::On),
    prefCheck("ChkUseOldOptionView", ppPalette, u"旧バージョンのオプションウィンドウを使用する(&W)", PrefMap::AsIs, &PrefProfile::UseOldOptionView, PrefInit::Off),
    prefCheck("ChkBrushGhost", ppCursor, u"ブラシサイズ(&R)", PrefMap::AsIs, &PrefProfile::BrushGhost, PrefInit::On),
    prefCheck("ChkGhostCenter", ppCursor, u"中心にカーソルを表示(&C)", PrefMap::AsIs, &PrefProfile::ShowGhostCenter, PrefInit::On),
    prefCheck("ChkDispScrollBar", ppCanvas, u"スクロールバーを表示する(&H)", PrefMap::AsIs, &PrefProfile::showScrollBar, PrefInit::On),
    prefCheck("ChkDispFullPath", ppCanvas, u"タイトルバーにフルパスを表示する(&S)", PrefMap::AsIs, &PrefProfile::titleFullpath, PrefInit::Off),
    prefCheck("ChkUseAutoScroll", ppCanvas, u"オートスクロールを有効にする(&U)", PrefMap::AsIs, &PrefProfile::useAutoScroll, PrefInit::On),
    prefCheck("ChkForceDisp", ppCanvas, u"表示の回転・拡大縮小をアジャストする(&C)", PrefMap::AsIs, &PrefProfile::ForceDispParam, PrefInit::Off),
    prefBit("ChkAutoSize", ppCanvas, u"画像サイズの変更後に表示をウィンドウに合わせる(&F)", &PrefProfile::EnbAutoSize, 1, PrefInit::Off),
    prefBit("ChkAutoSizeOnlyEvent", ppCanvas, u"イベント再生時のみ(&N)", &PrefProfile::EnbAutoSize, 2, PrefInit::Off),
    prefBit("ChkAutoSizeOnlyZoomOut", ppCanvas, u"縮小方向のみ(&O)", &PrefProfile::EnbAutoSize, 4, PrefInit::Off),
    prefCheck("ChkPlayAntiOff", ppCanvas, u"再生開始時にアンチエイリアスを切る(&D)", PrefMap::AsIs, &PrefProfile::PlayAntiOff, PrefInit::Off),
    prefCheck("ChkWheelZoomReverse", ppCanvas, u"マウスホイールの方向を逆にする(&R)", PrefMap::AsIs, &PrefProfile::WheelZoomReverse, PrefInit::Off),
    prefCheck("ChkTouchGesture", ppCanvas, u"タッチ操作を有効にする(&E)", PrefMap::AsIs, &PrefProfile::UseGesture, PrefInit::Keep),
    prefCheck("ChkSaveConfirm", ppFile, u"ファイル保存時に確認ダイアログを表示する(&W)", PrefMap::Inverted, &PrefProfile::silentFileIO, PrefInit::Off),
    prefBit("ChkPriorityFilePath", ppFile, u"「名前を付けて保存」ではファイルのパスを優先する(&E)", &PrefProfile::FileIODir, 1, PrefInit::On),
    prefBit("ChkImageIOOtherPath", ppFile, u"「開く」「名前を付けて保存」で別々のパスを使用する(&I)", &PrefProfile::FileIODir, 2, PrefInit::Off),
    prefCheck("ChkUseDateFilename", ppFile, u"新規作成時に年月日をファイル名にする(&A)", PrefMap::AsIs, &PrefProfile::UseDateFileName, PrefInit::Off),
    prefCheck("ChkTabletTypeAuto", ppTablet, u"自動切り替え(&A)", PrefMap::AsIs, &PrefProfile::tabletTypeAuto, PrefInit::Keep),
    prefCheck("ChkUseLastFile", ppPreset, u"終了時に使用しているファイルを起動ファイルにする(&F)", PrefMap::AsIs, &PrefProfile::UseLastFile, PrefInit::On),
}};

// The row index is also the index into FNumbers, and buildPages places rows 0 to 3 by number, so a
// new row needs its own makeNumber call and reordering moves controls to other pages. Getter and
// setter functions are used because some values are nested members or have another type than
// Integer, which one member pointer could not cover.
const std::array<SPrefNumberRow, 4> kPrefNumbers{{
    {"NumUndo", ppTool, u"アンドゥ回数(&N)", u"回", 1, 200, 100, true,
     [](const PrefProfile& p) { return p.undoMax; }, [](PrefProfile& p, Integer v) { p.undoMax = v; }},
    {"NumToolShiftStartTime", ppTool, u"ツールシフトを有効にするキー押下時間（&P）", u"ミリ秒", 0, 10000, 250, false,
     [](const PrefProfile& p) { return Integer(p.ToolShiftStartTime); },
     [](PrefProfile& p, Integer v) { p.ToolShiftStartTime = Cardinal(v); }},
    {"NumGridX", ppCursor, u"幅(&W)", u"px", 2, 500, 32, true,
     [](const PrefProfile& p) { return p.gridSize.x; }, [](PrefProfile& p, Integer v) { p.gridSize.x = v; }},
    {"NumGridY", ppCursor, u"高さ(&H)", u"px", 2, 500, 32, true,
     [](const PrefProfile& p) { return p.gridSize.y; }, [](PrefProfile& p, Integer v) { p.gridSize.y = v; }},
}};

// Row 0 is the cursor file: it has no group caption and no folder member, and BtnPathClick uses
// tmpPath for it. Rows from 1 on go to the preset page, each in a group box of its own, and are
// the ones ChkUseLastFile switches off.
const std::array<SPrefPathRow, 6> kPrefPaths{{
    {"EdtCursorPath", "BtnCursorPath", nullptr, u"参照(&B)...", &PrefProfile::CursorFile, nullptr, ofCursorR},
    {"EdtPMT", "BtnPMT", u"ブラシ設定(&B)", u"参照(&R)...", &PrefProfile::brushFile, &PrefProfile::penPath, ofPenMethodsR},
    {"EdtPSH", "BtnPSH", u"ペン先設定(&P)", u"参照(&O)...", &PrefProfile::nibFile, &PrefProfile::penPath, ofPenShapesR},
    {"EdtZPL", "BtnZPL", u"色見本(&A)", u"参照(&W)...", &PrefProfile::palFile, &PrefProfile::palPath, ofColorPalettesR},
    {"EdtZGS", "BtnZGS", u"グラデーション(&G)", u"参照(&S)...", &PrefProfile::gradFile, &PrefProfile::gradPath, ofGradientsR},
    {"EdtZTS", "BtnZTS", u"トーン(&T)", u"参照(&E)...", &PrefProfile::toneFile, &PrefProfile::tonePath, ofScreenTonesR},
}};

// The member holds 1 for the second button and 0 for the first. The last value of a row picks the
// button for initializing: the second for the drawing cursor, the first for the other cursors.
const std::array<SPrefRadioRow, 2> kPrefRadios{{
    {"RadDrawCursorS", "RadDrawCursorP", ppCursor, u"描画カーソル", u"標準(&S)", u"精細(&P)",
     &PrefProfile::DrawToolCursor, PrefInit::On, true},
    {"RadOtherCursorT", "RadOtherCursorE", ppCursor, u"その他のカーソル", u"標準(&T)", u"精細(&E)",
     &PrefProfile::OtherToolCursor, PrefInit::On, false},
}};

// The item's position is the stored value, so inserting or reordering items would change what
// existing profiles mean. The last number is the position chosen by initializing, such as 1 in the
// second row.
const std::array<SPrefComboRow, 2> kPrefCombos{{
    {"CmbMButtonProc", ppTool, u"中ボタンの機能(&M)",
     {u"表示移動", u"表示回転", u"ペンのサイズ変更", u"レイヤ移動", u"グラデーション",
      u"矩形塗りつぶし", u"自由塗りつぶし", u"塗りつぶし", u"矩形選択", u"自由選択", u"自動選択"},
     &PrefProfile::mouseMBtnFunc, 0},
    {"CmbSaveAsQuit", ppPreset, u"終了時ファイルに変更があった場合(&I)",
     {u"確認を表示", u"上書き保存する", u"何もしない"}, &PrefProfile::PresetSaveAsQuit, 1},
}};
// clang-format on

namespace {

// The lower limit of 1 keeps a saved alpha above 0, the value LoadProfile shows as 50 %: 1 % is
// saved as alpha 3.
constexpr Integer kPrefGridOpaqueMin = 1, kPrefGridOpaqueMax = 100;
constexpr Cardinal kPrefInitialGridColor = 0x80000000u;

QString prefText(const char16_t* s) { return QString::fromUtf16(s); }

// The search goes down through the whole form, so controls on pages that are not showing are found
// too. A name that no control of type T carries gives null, which the callers here dereference
// without a test.
template <class T>
T* prefChild(const QWidget* form, const char* name) {
  return form->findChild<T*>(QString::fromLatin1(name));
}

// A label and the widgets after it on one line.
QHBoxLayout* prefLine(QVBoxLayout* page, const char16_t* caption, QWidget* buddy) {
  // The line has no parent until addLayout hands it to the page; the widgets on it then become
  // children of the page's widget. Callers append to the returned line.
  auto* line = new QHBoxLayout;
  if (caption != nullptr) {
    auto* label = new QLabel(prefText(caption));
    label->setMinimumWidth(56);
    label->setBuddy(buddy);
    line->addWidget(label);
  }
  line->addWidget(buddy);
  page->addLayout(line);
  return line;
}

QString prefReplaceExtension(const QString& path, const std::string& ext) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // A dot counts only after the last slash. In "/a.b/brush" the dot belongs to the folder, so the
  // extension is appended; "/a/brush.old" loses ".old" first.
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString stem = dot > slash ? path.left(dot) : path;
  return stem + u'.' + QString::fromStdString(ext);
}

}  // namespace

// Gives the path to store for an edited text. A missing or unaccepted extension is replaced by the
// filter's default one, and the result is kept only when it names an existing file; otherwise the
// answer is empty, and SaveProfile stores that.
QString checkedPresetPath(const QString& path, TOpenFilterType filter) {
  QString p = path;
  const qsizetype slash = p.lastIndexOf(u'/');
  const qsizetype dot = p.lastIndexOf(u'.');
  // The extension is tested with its dot, while prefReplaceExtension adds the dot itself.
  const std::string ext = dot > slash ? p.mid(dot).toStdString() : std::string();
  if (ext.empty() || !checkFileExt(ext, filter))
    p = prefReplaceExtension(p, getFilterDefaultExt(filter));
  return QFileInfo(p).isFile() ? p : QString();
}

// The profile is held by reference, so it must outlive the form.
TFormPreference::TFormPreference(CAppProfile& profile, QWidget* parent)
    : ui::TDialogBaseForm(parent), FProfile(profile) {
  setWindowTitle(QString::fromUtf16(u"環境設定"));
  LstPage = new QListWidget(this);
  LstPage->setObjectName(QStringLiteral("LstPage"));
  for (const char16_t* name : kPrefPageNames) {
    auto* item = new QListWidgetItem(prefText(name), LstPage);
    item->setSizeHint(QSize(0, 18));
  }
  LstPage->setGeometry(8, 8, 120, 350);
  PrefPageControl = new QStackedWidget(this);
  PrefPageControl->setObjectName(QStringLiteral("PrefPageControl"));
  PrefPageControl->setGeometry(136, 0, 440, 350);
  // The pages must exist before anything below looks up a control by name.
  buildPages();

  BtnInitialize = new QPushButton(QString::fromUtf16(u"初期化(&I)"), this);
  BtnInitialize->setObjectName(QStringLiteral("BtnInitialize"));
  connect(BtnInitialize, &QPushButton::clicked, this, [this] { BtnInitializeClick(); });

  placeButtons();
  // QRect's right and bottom are the last pixels inside, hence the + 1. With the page control at
  // 136, 0 and 440 by 350, Cancel ends at 575 and 378, and the form becomes 592 by 387.
  setFixedSize(ButtonCancel->geometry().right() + 1 + 16,
               ButtonCancel->geometry().bottom() + 1 + 8);

  LstPage->setCurrentRow(0);
  for (const SPrefComboRow& row : kPrefCombos) combo(row.control)->setCurrentIndex(0);
  LoadProfile();
  // Called by hand because the row was selected before the signal is connected.
  LstPageClick();
  connect(LstPage, &QListWidget::currentRowChanged, this, [this] { LstPageClick(); });
  // The box is hidden but still exists, so loading and saving carry its profile value through
  // unchanged.
  check("ChkUseOldOptionView")->setVisible(false);
  // Drops every slot on the button's clicked signal, so that a click runs ButtonOKClickSave alone
  // and the accepting step is not done twice.
  disconnect(ButtonOK, &QPushButton::clicked, nullptr, nullptr);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClickSave(); });
}

// The buttons under the page control, Cancel right-aligned with it and OK 4 pixels left.
void TFormPreference::placeButtons() {
  // Resize events lead here as well, so nothing is placed until both widgets exist.
  if (PrefPageControl == nullptr || BtnInitialize == nullptr) return;
  const QRect pages = PrefPageControl->geometry();
  // With pages ending at 575 and 349, Cancel starts at 488, 357 and its 88 pixels end at 575
  // again; OK starts at 396.
  ButtonCancel->setGeometry(pages.right() - 87, pages.bottom() + 8, 88, 22);
  ButtonOK->setGeometry(ButtonCancel->x() - 4 - 88, ButtonCancel->y(), 88, 22);
  BtnInitialize->setGeometry(8, ButtonCancel->y(), 100, 22);
}

void TFormPreference::resizeEvent(QResizeEvent* event) {
  ui::TDialogBaseForm::resizeEvent(event);
  placeButtons();
}

// Creates every control and places it on its page, without reading the profile. The local helpers
// each build one kind of table row; the calls after them fix the order on the page. The signals
// are connected last, when all the controls they refer to exist.
void TFormPreference::buildPages() {
  std::array<QVBoxLayout*, kPrefPageCount> layouts{};
  // The stack index, the list row and the ePrefPage value are the same number, so the pages are
  // added in the order of kPrefPageNames.
  for (int i = 0; i < kPrefPageCount; ++i) {
    FPages[i] = new QWidget;
    layouts[i] = new QVBoxLayout(FPages[i]);
    layouts[i]->setContentsMargins(8, 8, 8, 8);
    PrefPageControl->addWidget(FPages[i]);
  }
  const auto makeCombo = [&](const SPrefComboRow& row) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(row.control));
    // A row with fewer items than the array holds leaves null entries at the end.
    for (const char16_t* item : row.items)
      if (item != nullptr) c->addItem(prefText(item));
    prefLine(layouts[row.page], row.caption, c)->addStretch();
  };
  const auto makeNumber = [&](size_t i, QVBoxLayout* into) {
    const SPrefNumberRow& row = kPrefNumbers[i];
    SNumberControls& n = FNumbers[i];
    // The range and first value come from the table; the profile's value replaces the latter in
    // LoadProfile.
    n.model.SetValues(nullptr, Single(row.initial), Single(row.min), Single(row.max));
    n.edit = new ui::TNumEdit;
    n.edit->setObjectName(QString::fromLatin1(row.control));
    n.edit->SetFormatString(QStringLiteral("%1.0f"));
    n.edit->SetAssociate(&n.model);
    n.edit->setFixedWidth(64);
    QHBoxLayout* line = prefLine(into, row.caption, n.edit);
    line->addWidget(new QLabel(prefText(row.unit)));
    if (row.tracked) {
      n.track = new ui::TGraphicTrackbar;
      n.track->setFixedSize(160, 22);
      // Position 1 lies between the caption and the edit. This counts on the row having a caption,
      // since prefLine adds no label for null.
      line->insertWidget(1, n.track);
      dialogs::keepTrackInStep(n.model, *n.track, FUpdateValue);
    }
    line->addStretch();
  };
  const auto makeCheck = [&](const SPrefCheckRow& row, QVBoxLayout* into) {
    auto* c = new QCheckBox(prefText(row.caption));
    c->setObjectName(QString::fromLatin1(row.control));
    into->addWidget(c);
  };
  // Adds a page's boxes from one name to another, both included, in table order. A null start
  // means from the first row, a null end up to the last.
  const auto checksOf = [&](ePrefPage page, QVBoxLayout* into, const char* from, const char* to) {
    bool in = from == nullptr;
    for (const SPrefCheckRow& row : kPrefChecks) {
      if (row.page != page) continue;
      if (from != nullptr && std::strcmp(row.control, from) == 0) in = true;
      if (in) makeCheck(row, into);
      if (to != nullptr && std::strcmp(row.control, to) == 0) break;
    }
  };
  // Qt makes radio buttons exclusive among the children of one parent. Each pair therefore needs
  // its own group box; two pairs side by side on a page would clear each other.
  const auto group = [](QVBoxLayout* page, const char16_t* caption) {
    auto* g = new QGroupBox(prefText(caption));
    auto* l = new QVBoxLayout(g);
    page->addWidget(g);
    return l;
  };
  const auto radios = [&](const SPrefRadioRow& row, QVBoxLayout* into) {
    auto* line = new QHBoxLayout;
    auto* a = new QRadioButton(prefText(row.firstCaption));
    a->setObjectName(QString::fromLatin1(row.first));
    auto* b = new QRadioButton(prefText(row.secondCaption));
    b->setObjectName(QString::fromLatin1(row.second));
    line->addWidget(a);
    line->addWidget(b);
    line->addStretch();
    into->addLayout(line);
  };
  const auto pathLine = [&](const SPrefPathRow& row, QVBoxLayout* into) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(row.control));
    auto* b = new QPushButton(prefText(row.browseCaption));
    b->setObjectName(QString::fromLatin1(row.button));
    // The row is captured by reference, which holds because the rows live in a constant table for
    // the whole run. A local copy would be gone by the time of the click.
    connect(b, &QPushButton::clicked, this, [this, &row] { BtnPathClick(row); });
    QHBoxLayout* line = prefLine(into, nullptr, e);
    line->addWidget(b);
  };

  // ツール
  makeCombo(kPrefCombos[0]);
  makeNumber(0, layouts[ppTool]);
  checksOf(ppTool, layouts[ppTool], nullptr, nullptr);
  makeNumber(1, layouts[ppTool]);
  // パレット
  checksOf(ppPalette, layouts[ppPalette], nullptr, nullptr);
  // カーソル・グリッド
  QVBoxLayout* draw = group(layouts[ppCursor], kPrefRadios[0].group);
  radios(kPrefRadios[0], draw);
  pathLine(kPrefPaths[0], draw);
  checksOf(ppCursor, draw, nullptr, nullptr);
  radios(kPrefRadios[1], group(layouts[ppCursor], kPrefRadios[1].group));
  QVBoxLayout* grid = group(layouts[ppCursor], u"グリッド");
  makeNumber(2, grid);
  makeNumber(3, grid);
  CelGrid = new ui::TPickerColorCell;
  CelGrid->setObjectName(QStringLiteral("CelGrid"));
  CelGrid->setFixedSize(40, 22);
  // The grid's opacity has no row in kPrefNumbers because it is part of GridColor; its controls
  // are built, loaded and saved by hand.
  NumGridOpaque.SetValues(nullptr, 100, kPrefGridOpaqueMin, kPrefGridOpaqueMax);
  EdtGridOpaque = new ui::TNumEdit;
  EdtGridOpaque->setObjectName(QStringLiteral("NumGridOpaque"));
  EdtGridOpaque->SetFormatString(QStringLiteral("%1.0f"));
  EdtGridOpaque->SetAssociate(&NumGridOpaque);
  EdtGridOpaque->setFixedWidth(64);
  TrkGridOpaque = new ui::TGraphicTrackbar;
  TrkGridOpaque->setFixedSize(160, 22);
  {
    QHBoxLayout* line = prefLine(grid, u"色", CelGrid);
    line->addSpacing(12);
    auto* label = new QLabel(prefText(u"不透明度(&O)"));
    label->setBuddy(EdtGridOpaque);
    line->addWidget(label);
    line->addWidget(TrkGridOpaque);
    line->addWidget(EdtGridOpaque);
    line->addWidget(new QLabel(QStringLiteral("%")));
    line->addStretch();
  }
  dialogs::keepTrackInStep(NumGridOpaque, *TrkGridOpaque, FUpdateValue);
  // キャンバス
  checksOf(ppCanvas, layouts[ppCanvas], nullptr, "ChkWheelZoomReverse");
  // Continues where the run above stopped, so canvas rows added to the end of the table land in
  // this group.
  checksOf(ppCanvas, group(layouts[ppCanvas], u"タッチ操作"), "ChkTouchGesture", nullptr);
  // ファイル
  checksOf(ppFile, layouts[ppFile], nullptr, nullptr);
  // タブレット
  QVBoxLayout* kind = group(layouts[ppTablet], u"種類");
  RadTabletTypeWacom = new QRadioButton(QStringLiteral("Wintab(&W)"));
  RadTabletTypeWacom->setObjectName(QStringLiteral("RadTabletTypeWacom"));
  RadTabletTypeOther = new QRadioButton(QString::fromUtf16(u"タブレットPC(&T)"));
  RadTabletTypeOther->setObjectName(QStringLiteral("RadTabletTypeOther"));
  kind->addWidget(RadTabletTypeWacom);
  kind->addWidget(RadTabletTypeOther);
  checksOf(ppTablet, kind, nullptr, nullptr);
  QVBoxLayout* coordinates = group(layouts[ppTablet], u"座標モード");
  RadTabletCoordinateOS = new QRadioButton(QString::fromUtf16(u"OS座標(&O)"));
  RadTabletCoordinateOS->setObjectName(QStringLiteral("RadTabletCoordinateOS"));
  RadTabletCoordinateTablet = new QRadioButton(QString::fromUtf16(u"タブレット座標 (精細)(&D)"));
  RadTabletCoordinateTablet->setObjectName(QStringLiteral("RadTabletCoordinateTablet"));
  coordinates->addWidget(RadTabletCoordinateOS);
  coordinates->addWidget(RadTabletCoordinateTablet);
  // プリセット
  for (size_t i = 1; i < kPrefPaths.size(); ++i) {
    auto* g = new QGroupBox(prefText(kPrefPaths[i].group));
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(6, 2, 6, 2);
    layouts[ppPreset]->addWidget(g);
    pathLine(kPrefPaths[i], l);
    // Remembered so that ChkUseLastFileClick can switch the whole group.
    FPresetGroups.push_back(g);
  }
  checksOf(ppPreset, layouts[ppPreset], nullptr, nullptr);
  makeCombo(kPrefCombos[1]);
  // The stretch takes up the spare height, which keeps the controls at the top of each page.
  for (QVBoxLayout* l : layouts) l->addStretch();

  // One button of the pair is enough: whichever is chosen, the first one changes its state and
  // sends toggled.
  connect(radio("RadDrawCursorS"), &QRadioButton::toggled, this, [this] { RadDrawCursorClick(); });
  connect(check("ChkBrushGhost"), &QCheckBox::toggled, this, [this] { RadDrawCursorClick(); });
  connect(check("ChkAutoSize"), &QCheckBox::toggled, this, [this] { ChkAutoSizeClick(); });
  connect(check("ChkUseLastFile"), &QCheckBox::toggled, this, [this] { ChkUseLastFileClick(); });
}

QCheckBox* TFormPreference::check(const char* name) const {
  return prefChild<QCheckBox>(this, name);
}
QRadioButton* TFormPreference::radio(const char* name) const {
  return prefChild<QRadioButton>(this, name);
}
QLineEdit* TFormPreference::pathEdit(const char* name) const {
  return prefChild<QLineEdit>(this, name);
}
QPushButton* TFormPreference::browseButton(const char* name) const {
  return prefChild<QPushButton>(this, name);
}
QComboBox* TFormPreference::combo(const char* name) const {
  return prefChild<QComboBox>(this, name);
}

// A name that is not in the table gives the grid's opacity, so a misspelt name changes that value
// and raises no error.
ui::TNumMngr& TFormPreference::number(const char* name) {
  for (size_t i = 0; i < kPrefNumbers.size(); ++i)
    if (std::strcmp(kPrefNumbers[i].control, name) == 0) return FNumbers[i].model;
  return NumGridOpaque;
}

ui::TNumEdit* TFormPreference::numberEdit(const char* name) const {
  return prefChild<ui::TNumEdit>(this, name);
}

// Copies the profile into the controls; the answer is always true.
bool TFormPreference::LoadProfile() {
  for (const SPrefComboRow& row : kPrefCombos)
    combo(row.control)->setCurrentIndex(FProfile.*row.field);
  for (size_t i = 0; i < kPrefNumbers.size(); ++i) {
    FNumbers[i].model.SetValue(Single(kPrefNumbers[i].get(FProfile)));
    // Rows without a trackbar, such as the tool shift time, keep a null track.
    if (FNumbers[i].track != nullptr) FNumbers[i].track->SetPosition(FNumbers[i].model.Position());
  }
  for (const SPrefCheckRow& row : kPrefChecks) {
    bool on = false;
    switch (row.map) {
      case PrefMap::AsIs:
        on = FProfile.*row.flag;
        break;
      case PrefMap::Inverted:
        on = !(FProfile.*row.flag);
        break;
      case PrefMap::Bit:
        // With EnbAutoSize at 5, the boxes for bits 1 and 4 are checked and the one for 2 is not.
        on = ((FProfile.*row.set) & row.bit) != 0;
        break;
      case PrefMap::OneOrZero:
        break;
    }
    check(row.control)->setChecked(on);
  }
  for (const SPrefRadioRow& row : kPrefRadios) {
    // Any value other than 1 shows the first button, and saving then stores 0.
    const bool fine = FProfile.*row.field == 1;
    radio(row.first)->setChecked(!fine);
    // Checking one button of the pair clears the other, so the pair is right even where Qt ignores
    // unchecking the only checked button.
    radio(row.second)->setChecked(fine);
  }
  RadTabletTypeWacom->setChecked(FProfile.tabletType == 0);
  RadTabletTypeOther->setChecked(FProfile.tabletType == 1);
  RadTabletCoordinateTablet->setChecked(FProfile.DrawToolMode);
  RadTabletCoordinateOS->setChecked(!FProfile.DrawToolMode);
  // The grid colour's red, green and blue in the cell, its alpha as the opacity (50 % for 0).
  CelGrid->SetSelectColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(FProfile.GridColor)));
  // Alpha 128 shows as about 50.2 % and 255 as 100 %.
  const Cardinal alpha = FProfile.GridColor >> 24;
  NumGridOpaque.SetValue(alpha == 0 ? 50.0f : Single(alpha) * 100.0f / 255.0f);
  TrkGridOpaque->SetPosition(NumGridOpaque.Position());
  for (const SPrefPathRow& row : kPrefPaths) pathEdit(row.control)->setText(FProfile.*row.path);
  // The toggled signals come only when a state changes, so a box that already had the loaded state
  // would leave its dependent controls as they were. The three handlers are therefore run once by
  // hand.
  RadDrawCursorClick();
  ChkAutoSizeClick();
  ChkUseLastFileClick();
  return true;
}

// Copies the controls into the profile, the reverse of LoadProfile; the answer is always true.
bool TFormPreference::SaveProfile() {
  for (const SPrefComboRow& row : kPrefCombos)
    FProfile.*row.field = combo(row.control)->currentIndex();
  for (size_t i = 0; i < kPrefNumbers.size(); ++i)
    kPrefNumbers[i].set(FProfile, Integer(FNumbers[i].model.Value()));
  // The sets keep only the bits of their boxes.
  for (const SPrefCheckRow& row : kPrefChecks)
    if (row.map == PrefMap::Bit) FProfile.*row.set = 0;
  // Runs after all sets have been cleared. Several rows share one set, so clearing inside this
  // loop would wipe the bits of earlier rows.
  for (const SPrefCheckRow& row : kPrefChecks) {
    // A disabled box still counts by its check mark: with ChkAutoSize off and
    // ChkAutoSizeOnlyZoomOut on, EnbAutoSize becomes 4.
    const bool on = check(row.control)->isChecked();
    switch (row.map) {
      case PrefMap::AsIs:
        FProfile.*row.flag = on;
        break;
      case PrefMap::Inverted:
        FProfile.*row.flag = !on;
        break;
      case PrefMap::Bit:
        if (on) FProfile.*row.set |= row.bit;
        break;
      case PrefMap::OneOrZero:
        break;
    }
  }
  for (const SPrefRadioRow& row : kPrefRadios)
    FProfile.*row.field = radio(row.second)->isChecked() ? 1 : 0;
  // A profile with a type other than 0 or 1 checks neither button, and unless the user picks one,
  // that value is kept.
  if (RadTabletTypeWacom->isChecked()) {
    FProfile.tabletType = 0;
  } else if (RadTabletTypeOther->isChecked()) {
    FProfile.tabletType = 1;
  }
  FProfile.DrawToolMode = RadTabletCoordinateTablet->isChecked();
  // The half makes the cast to Integer round to the nearest: 50 % gives 127.5 + 0.5 = 128, and 100
  // % gives 255.5, cut to 255, which still fits the byte.
  const Single alpha = NumGridOpaque.Value() * 255.0f / 100.0f + 0.5f;
  // The cell supplies the lower 24 bits and the opacity the top 8; the 0xFF passed to the
  // conversion is masked away.
  FProfile.GridColor =
      (ui::PickerValueToColor32(CelGrid->SelectColor(), 0xFF).bgra() & 0x00FFFFFFu) |
      (Cardinal(Byte(Integer(alpha))) << 24);
  for (const SPrefPathRow& row : kPrefPaths)
    FProfile.*row.path = checkedPresetPath(pathEdit(row.control)->text(), row.filter);
  return true;
}

// Sets the controls to their initial values and leaves the profile alone until OK. Rows marked
// Keep stay as the user has them, and changed boxes update their dependent controls through
// toggled.
void TFormPreference::BtnInitializeClick() {
  for (const SPrefCheckRow& row : kPrefChecks)
    if (row.init != PrefInit::Keep) check(row.control)->setChecked(row.init == PrefInit::On);
  for (const SPrefComboRow& row : kPrefCombos) combo(row.control)->setCurrentIndex(row.initial);
  for (size_t i = 0; i < kPrefNumbers.size(); ++i)
    FNumbers[i].model.SetValue(Single(kPrefNumbers[i].initial));
  for (const SPrefRadioRow& row : kPrefRadios) {
    if (row.init == PrefInit::Keep) continue;
    // Only the wanted button is checked; its partner is cleared by the group.
    radio(row.initSecond ? row.second : row.first)->setChecked(true);
  }
  CelGrid->SetSelectColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(kPrefInitialGridColor)));
  for (const SPrefPathRow& row : kPrefPaths) pathEdit(row.control)->clear();
}

void TFormPreference::LstPageClick() {
  const int row = LstPage->currentRow();
  // The list reports -1 when no row is current; the visible page then stays.
  if (row >= 0 && row < kPrefPageCount) PrefPageControl->setCurrentIndex(row);
}

// Keeps the cursor page consistent: a cursor file can be chosen only with the standard drawing
// cursor, and the centre mark only while the brush size is shown. Disabling leaves text and check
// marks as they are.
void TFormPreference::RadDrawCursorClick() {
  const bool standard = radio("RadDrawCursorS")->isChecked();
  pathEdit("EdtCursorPath")->setEnabled(standard);
  browseButton("BtnCursorPath")->setEnabled(standard);
  check("ChkGhostCenter")->setEnabled(check("ChkBrushGhost")->isChecked());
}

// The two limiting boxes can be changed only while fitting is on; their check marks survive
// switching it off.
void TFormPreference::ChkAutoSizeClick() {
  const bool on = check("ChkAutoSize")->isChecked();
  check("ChkAutoSizeOnlyEvent")->setEnabled(on);
  check("ChkAutoSizeOnlyZoomOut")->setEnabled(on);
}

void TFormPreference::ChkUseLastFileClick() {
  // The groups carry their edits and buttons with them.
  const bool on = !check("ChkUseLastFile")->isChecked();
  // Disabling a group box disables its children, so edits and browse buttons need no calls of
  // their own.
  for (QWidget* g : FPresetGroups) g->setEnabled(on);
}

// Asks for a file and puts its path in the row's edit; the profile's path itself changes only with
// OK. Both the proposed name and the start folder depend on whether the row has a folder member.
void TFormPreference::BtnPathClick(const SPrefPathRow& row) {
  QLineEdit* edit = pathEdit(row.control);
  std::string proposed;
  std::string folder;
  if (row.folder == nullptr) {
    // The cursor: the folder of the edited path, the name only when that file is there.
    const QFileInfo info(edit->text());
    FProfile.tmpPath = info.path() + u'/';
    if (info.isFile()) proposed = info.fileName().toStdString();
    folder = FProfile.tmpPath.toStdString();
  } else {
    // The proposal comes from the profile, not from the edit, so text typed or chosen since the
    // dialog opened is not proposed.
    proposed = (FProfile.*row.path).toStdString();
    folder = (FProfile.*row.folder).toStdString();
  }
  std::string chosen;
  // The folder is handed over by address: it goes in as the start folder and is read back below.
  // On cancel the edit and the row's folder member stay unchanged.
  if (!execFileDialog(chosen, row.filter, proposed, &folder)) return;
  // The folder is the profile's at once, even when the preferences are then cancelled.
  if (row.folder == nullptr) {
    FProfile.tmpPath = QString::fromStdString(folder);
  } else {
    FProfile.*row.folder = QString::fromStdString(folder);
  }
  edit->setText(QString::fromStdString(chosen));
}

// Both steps run inside the click, so the profile is already written when exec returns to
// ShowPreferenceDialog.
void TFormPreference::ButtonOKClickSave() {
  ButtonOKClick();
  SaveProfile();
}

// Runs the dialog modally on the caller's profile; true means it was accepted. Even after false,
// the folders picked with the browse buttons may have changed in the profile.
bool ShowPreferenceDialog(CAppProfile& profile) {
  TFormPreference form(profile);
  return form.exec() == QDialog::Accepted;
}

}  // namespace vg::app
