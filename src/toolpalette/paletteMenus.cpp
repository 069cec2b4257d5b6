// The palette's popup menus as rows: the tool button menus and the pane menus, each item with
// its name and caption ("-" a separator, a caption ending in ">" opens a submenu that the
// following rows fill up to the row "<").
#include <QAction>
#include <QMenu>

#include "toolpalette/toolForm.h"

namespace vg {
namespace {

// Turns a static table of popup menus into QMenu objects and later joins some of their items to
// the main window's actions. buildMenus walks the table row by row, nests submenus with a stack,
// files menus in FMenus and items in FMenuItems under their names, and last hides the items listed
// in kHiddenMenuItems. AttachMenuAction finds layer and mask items again by name and lets a click
// trigger the host's action, so buildMenus has to come first. The names link the tables, both
// methods and the pane builders, so a renamed row must be changed wherever its name is used.
struct SMenuRow {
  // Becomes the action's object name and its key in FMenuItems; it is read as Latin-1, so keep it
  // to ASCII. Separators have names too, which lets kHiddenMenuItems refer to N1. A name need not
  // be unique: N40 stands in both PopLayer and PopEvent. In a "<" row it is left empty and not
  // used.
  const char* name;
  // UTF-16 text that also decides the kind of row. "<" and "-" are markers when they are the full
  // caption, so "鉛筆 - 4互換" is a plain item; ">" is a marker as the last character, so "表示(&V)>"
  // opens a submenu while "回転(&R)..." does not. "&" marks the mnemonic, as usual in Qt.
  const char16_t* caption;
};

// One popup menu as a flat list, in the order shown on screen. Nesting comes from the marker rows
// alone, so moving a row past a ">" or "<" row changes the menu it lands in.
struct SMenuTable {
  // The key in FMenus, by which the pane builders ask for a menu; CreateNavigatorView, for
  // example, names "PopNavigator".
  const char* menu;
  // An initializer_list does not own its elements. Here the backing arrays live as long as the
  // static table, because the braces initialise the member directly; a list assigned later from a
  // temporary would be left pointing at dead rows.
  std::initializer_list<SMenuRow> rows;
};

// clang-format off
const SMenuTable kPaletteMenus[] = {
    {"PopPencil", {{"MenuPencil5", u"鉛筆"}, {"N24", u"-"}, {"MenuPencil4", u"鉛筆 - 4互換"},
                   {"N0", u"-"}, {"MenuPencil1", u"鉛筆 - 3互換"}}},
    {"PopEraser", {{"MenuEraser5", u"消しゴム"}, {"MenuSeedEraser", u"マジック消しゴム"}, {"N1", u"-"},
                   {"MenuEraser4", u"消しゴム - 4互換"}, {"N26", u"-"}, {"MenuEraser1", u"消しゴム - 3互換"}}},
    {"PopWaterColor", {{"MenuWaterColor5", u"透明水彩"}, {"N25", u"-"}, {"MenuWaterColor4", u"透明水彩 - 4互換"},
                       {"N2", u"-"}, {"MenuWaterColor1", u"透明水彩 - 3互換"}}},
    {"PopAirBrush", {{"MenuAirBrush5", u"エアーブラシ"}, {"N3", u"-"}, {"MenuAirBrush4", u"エアーブラシ - 4互換"},
                     {"N27", u"-"}, {"MenuAirBrush1", u"エアーブラシ - 3互換"}}},
    {"PopBlurFinger", {{"MenuBlur4", u"ぼかし"}, {"MenuFingerTip4", u"指先"}, {"MenuSpread4", u"のばし"},
                       {"N4", u"-"}, {"MenuBlur1", u"ぼかし - 3互換"}, {"MenuFingerTip1", u"指先 - 3互換"}}},
    {"PopBurnDodge", {{"MenuBurn4", u"焼き込み"}, {"MenuDodge4", u"覆い焼き"}, {"N5", u"-"},
                      {"MenuBurn1", u"焼き込み - 3互換"}, {"MenuDodge1", u"覆い焼き - 3互換"}}},
    {"PopFillFigure", {{"MenuFillRectangle", u"矩形塗りつぶし"}, {"MenuFillEllipse", u"楕円塗りつぶし"},
                       {"MenuFillPolygon", u"多角形塗りつぶし"}, {"MenuFillLasso", u"自由塗りつぶし"}}},
    {"PopFillGradient", {{"MenuSeedFill", u"塗りつぶし"}, {"MenuGradient", u"グラデーション"}}},
    {"PopSelect", {{"MenuSelectRectangle", u"矩形選択"}, {"MenuSelectEllipse", u"楕円選択"},
                   {"MenuSelectPolygon", u"多角形選択"}, {"MenuSelectLasso", u"自由選択"}}},
    {"PopLayerMove", {{"MenuLayerMove", u"レイヤ移動"}, {"MenuLayerMoveWithSelection", u"レイヤ移動(選択範囲追随)"}}},
    {"PopText", {{"MenuFillText", u"文字描画"}, {"MenuSelectText", u"文字選択"}}},
    {"PopGrabber", {{"MenuGrabberPosition", u"手のひら"}, {"MenuGrabberRotation", u"表示回転"}}},
    {"PopColSamp", {{"MenuColSpaceHSV", u"H/SV"}, {"MenuColSpaceSHV", u"S/HV"}, {"MenuColSpaceVHS", u"V/HS"},
                    {"N6", u"-"}, {"MenuColSpaceHSL", u"H/SL"}, {"MenuColSpaceSHL", u"S/HL"},
                    {"MenuColSpaceLHS", u"L/HS"}, {"N7", u"-"}, {"MenuColSpaceRGB", u"R/GB"},
                    {"MenuColSpaceGRB", u"G/RB"}, {"MenuColSpaceBRG", u"B/RG"}}},
    {"PopColor", {{"MenuColorAreaS", u"エリアとスライダ(&A)"}, {"MenuColorCircleA", u"色相環とエリア(&H)"},
                  {"MenuColorCircleS", u"色相環とスライダ(&C)"}, {"MenuColorSlider", u"スライダ(&S)"},
                  {"N10", u"-"}, {"MenuColorHSV", u"H/SV(&U)"}, {"MenuColorSHV", u"S/HV(&S)"},
                  {"MenuColorVHS", u"V/HS(&V)"}, {"N16", u"-"}, {"MenuColorHSL", u"H/SL(&E)"},
                  {"MenuColorSHL", u"S/HL(&T)"}, {"MenuColorLHS", u"L/HS(&L)"}, {"N17", u"-"},
                  {"MenuColorRGB", u"R/GB(&R)"}, {"MenuColorGRB", u"G/RB(&G)"}, {"MenuColorBRG", u"B/RG(&B)"},
                  {"N18", u"-"}, {"MenuColorChgS", u"スライダの色を変更する(&D)"},
                  {"MenuColorAlwaysRgbPal", u"RGB表示(&I)"}}},
    {"PopSwatch", {{"MenuSwatchAppend", u"新規カラー(&N)..."}, {"N11", u"-"},
                   {"MenuSwatchDispText", u"テキストを表示(&1)"}, {"MenuSwatchDispIconS", u"アイコン(小)を表示(&2)"},
                   {"MenuSwatchDispIconM", u"アイコンを表示(&3)"}, {"MenuSwatchDispIconL", u"アイコン(大)を表示(&4)"},
                   {"MenuSwatchDispListS", u"リストを表示(&5)"}, {"N13", u"-"},
                   {"MenuZPLRevert", u"色見本を復帰(&R)..."}, {"MenuZPLAppend", u"色見本を追加(&A)..."},
                   {"MenuZPLSaveAs", u"色見本を保存(&S)..."}, {"MenuZPLOpen", u"色見本の置き換え(&O)..."}}},
    {"PopBrush", {{"MenuBrushNew", u"新規ブラシ(&N)..."}, {"MenuBrushDuplicate", u"ブラシを複製(&D)"},
                  {"MenuBrushDelete", u"ブラシを削除(&R)..."}, {"N19", u"-"}, {"MenuBrushEdit", u"ブラシを編集(&E)..."},
                  {"N22", u"-"}, {"MenuBrushDispText", u"テキストを表示(&1)"},
                  {"MenuBrushDispIconS", u"アイコン(小)を表示(&2)"}, {"MenuBrushDispIconM", u"アイコンを表示(&3)"},
                  {"MenuBrushDispIconL", u"アイコン(大)を表示(&4)"}, {"MenuBrushDispListS", u"リスト(小)を表示(&5)"},
                  {"MenuBrushDispListM", u"リストを表示(&6)"}, {"MenuBrushDispListL", u"リスト(大)を表示(&7)"},
                  {"MenuBrushShowAll", u"すべてのブラシを表示(&L)"}, {"N21", u"-"},
                  {"MenuPMTRevert", u"ブラシ集を復帰(&V)..."}, {"MenuPMTAppend", u"ブラシ集を追加(&A)..."},
                  {"MenuPMTSaveAs", u"ブラシ集を保存(&S)..."}, {"MenuPMTOpen", u"ブラシ集の置き換え(&O)..."}}},
    {"PopPenNib", {{"MenuPenNibNew", u"新規ペン先(&N)..."}, {"MenuPenNibDuplicate", u"ペン先を複製(&D)..."},
                   {"MenuPenNibDelete", u"ペン先を削除(&R)..."}, {"N29", u"-"}, {"MenuPenNibEdit", u"ペン先を編集(&E)..."},
                   {"N30", u"-"}, {"MenuPenNibDispIconM", u"アイコンを表示(&1)..."},
                   {"MenuPenNibDispIconL", u"アイコン(大)を表示(&2)..."}, {"MenuPenNibDispListM", u"リストを表示(&3)..."},
                   {"MenuPenNibDispListL", u"リスト(大)を表示(&4)..."}, {"N32", u"-"},
                   {"MenuPSHRevert", u"ペン先集を復帰(&V)..."}, {"MenuPSHAppend", u"ペン先集を追加(&A)..."},
                   {"MenuPSHSaveAs", u"ペン先集を保存(&S)..."}, {"MenuPSHOpen", u"ペン先集の置き換え(&O)..."}}},
    {"PopOption", {{"MenuOptItemNew", u"新規アイテム(&N)..."}, {"MenuOptItemDuplicate", u"アイテムを複製(&D)"},
                   {"MenuOptItemDelete", u"アイテムを削除(&R)..."}, {"MenuItem4", u"-"},
                   {"MenuOptItemEdit", u"アイテムを編集(&E)..."}, {"MenuItem14", u"-"},
                   {"MenuOptSetRevert", u"セットを復帰(&V)..."}, {"MenuOptSetAppend", u"セットを追加(&A)..."},
                   {"MenuOptSetSaveAs", u"セットを保存(&S)..."}, {"MenuOptSetOpen", u"セットの置き換え(&O)..."},
                   {"N15", u"-"}, {"MenuOptDblClick", u"リストのダブルクリックでエディタを起動(&L)"}}},
    {"PopLayer", {{"MenuLayerNew", u"新規レイヤ(&N)..."}, {"MenuLayerDuplicate", u"レイヤを複製(&D)"},
                  {"MenuLayerDelete", u"レイヤを削除(E)"}, {"N9", u"-"},
                  {"MenuLayerDuplicatePart", u"選択部分を分離(&C)"}, {"MenuLayerSeparate", u"選択部分を複製(&W)"},
                  {"N20", u"-"}, {"MenuLayerClipping", u"下のレイヤーでクリッピング"},
                  {"MenuLayerReleaseClippingGroup", u"クリッピンググループの解除"},
                  {"MenuLayerBindClippingGroup", u"クリッピンググループの結合"}, {"N37", u"-"},
                  {"MenuLayerMaskCreate", u"レイヤーマスクを作成>"},
                  {"MenuLayerMaskCreateRevealAll", u"すべて表示"}, {"MenuLayerMaskCreateHideAll", u"すべて隠す"},
                  {"MenuLayerMaskCreateRevealSelection", u"選択範囲を表示"},
                  {"MenuLayerMaskCreateHideSelection", u"選択範囲を隠す"}, {"", u"<"},
                  {"MenuLayerMaskEnable", u"レイヤーマスクを有効"}, {"MenuLayerMaskDelete", u"レイヤーマスクを削除"},
                  {"MenuLayerMaskApply", u"レイヤーマスクを適用"}, {"N31", u"-"},
                  {"MenuLayerAlpha", u"透明部分(&A)>"},
                  {"MenuLayerAlphaClear", u"すべて透明化(&H)"}, {"MenuLayerAlphaFill", u"すべて不透明化(&R)"},
                  {"MenuLayerAlphaInvert", u"透明部分を反転(&I)"}, {"MenuLayerAlphaExchange", u"選択範囲で置き換え(&S)"},
                  {"N34", u"-"}, {"MenuLayerAlphaProtect", u"透明部分を保護(&L)"}, {"", u"<"},
                  {"N28", u"-"}, {"MenuLayerMergeDown", u"下のレイヤと結合(&M)"},
                  {"MenuLayerMergeVisible", u"表示レイヤと背景を統合(&F)"}, {"MenuLayerIntegrate", u"表示レイヤの結合(&S)"},
                  {"N8", u"-"}, {"MenuLayerArrange", u"変形(&T)>"},
                  {"MenuLayerFilpHorizontal", u"左右反転(&H)"}, {"MenuLayerFlipVertical", u"上下反転(&V)"},
                  {"N40", u"-"}, {"MenuLayerRot90", u"90度回転(時計回り)(&9)"},
                  {"MenuLayerRot270", u"90度回転(反時計回り)(&0)"}, {"MenuLayerRot180", u"180度回転(&1)"},
                  {"MenuLayerRot", u"回転(&R)..."}, {"N41", u"-"}, {"MenuLayerScale", u"拡大縮小(&S)..."},
                  {"N33", u"-"}, {"MenuLayerTransform", u"自由変形(&T)..."}, {"", u"<"},
                  {"MenuLayerVisible", u"表示(&V)>"},
                  {"MenuLayerHide", u"選択レイヤ以外隠す(&A)"}, {"MenuLayerShowAll", u"すべて表示(&S)"},
                  {"MenuLayerHideAll", u"すべて隠す(&H)"}, {"MenuLayerReverse", u"表示状態を反転(&R)"}, {"", u"<"},
                  {"MenuLayerRasterize", u"レイヤーのラスタライズ(&I)"}, {"MenuLayerCrop", u"表示範囲外を削除(&R)"},
                  {"MenuLayerOption", u"レイヤのプロパティ(&P)..."}, {"MenuItem53", u"-"},
                  {"MenuLayerDispText", u"テキストを表示(&1)"}, {"MenuLayerDispListS", u"リスト(小)を表示(&2)"},
                  {"MenuLayerDispListM", u"リストを表示(&3)"}, {"MenuLayerDispListL", u"リスト(大)を表示(&4)"}}},
    {"PopMask", {{"MenuMaskNew", u"新規マスク"}, {"MenuMaskNewFromDensity", u"レイヤの濃度から新規作成"},
                 {"MenuMaskNewFromAlpha", u"レイヤの透明部分から新規作成"}, {"MenuMaskDuplicate", u"マスクを複製"},
                 {"MenuMaskDelete", u"マスクを削除..."}, {"N14", u"-"}, {"MenuMaskCrop", u"表示範囲外を削除"},
                 {"MenuMaskOption", u"マスクのプロパティ..."}, {"N12", u"-"},
                 {"MenuMaskDispText", u"テキストを表示(&1)"}, {"MenuMaskDispIconS", u"アイコン(小)を表示(&2)"},
                 {"MenuMaskDispIconM", u"アイコンを表示(&3)"}, {"MenuMaskDispIconL", u"アイコン(大)を表示(&4)"},
                 {"MenuMaskDispListS", u"リスト(小)を表示(&5)"}, {"MenuMaskDispListM", u"リストを表示(&6)"},
                 {"MenuMaskDispListL", u"リスト(大)を表示(&7)"}}},
    {"PopRuler", {{"MenuRulerNew", u"新規定規(&R)>"}, {"MenuRulerParallel", u"平行線(&R)"},
                  {"MenuRulerRadiant", u"放射線(&A)"}, {"MenuRulerCircle", u"同心円(&C)"}, {"", u"<"},
                  {"MenuRulerPers", u"新規パース(&P)>"}, {"MenuRulerPersOne", u"1点透視(&O)"},
                  {"MenuRulerPersTwo", u"2点透視(&T)"}, {"MenuRulerPersThree", u"3点透視(&H)"}, {"", u"<"},
                  {"N35", u"-"}, {"MenuRulerDuplicate", u"複製(&D)"}, {"MenuRulerDelete", u"削除(&E)"},
                  {"MenuRulerProperty", u"プロパティ(&O)..."}, {"N36", u"-"},
                  {"MenuRulerIconM", u"アイコンを表示(&1)"}, {"MenuRulerListM", u"リストを表示(&2)"}}},
    {"PopNavigator", {{"MenuNavigatorConterRot", u"プレビューでの回転を反転する(&R)"}, {"MenuNavigatorSep1", u"-"},
                      {"MenuNavigatorFree", u"最大サイズを指定しない(&0)"}, {"MenuNavigator32", u"最大サイズ 32 × 32(&1)"},
                      {"MenuNavigator64", u"最大サイズ 64 × 64(&2)"}, {"MenuNavigator96", u"最大サイズ 96 × 96(&3)"},
                      {"MenuNavigator128", u"最大サイズ 128 × 128(&4)"}, {"MenuNavigatorCustom", u"最大サイズの指定...(&C)"}}},
    {"PopLog", {{"MenuClearLog", u"ログを消去(&D)"}, {"MenuLogCapacity", u"ログの表示数(&C)..."}}},
    {"PopEvent", {{"MenuPause", u"一時停止(&P)"}, {"MenuStep", u"ステップ実行(&S)"},
                  {"MenuSpeed", u"再生速度(&E)>"}, {"MenuWait0", u"ウェイトなし(&N)"}, {"MenuWait1", u"&1"},
                  {"MenuWait2", u"&2"}, {"MenuWait3", u"&3"}, {"MenuWait4", u"&4"}, {"MenuWait5", u"&5"},
                  {"", u"<"}, {"N40", u"-"}, {"MenuStop", u"再生中止(&D)"}}},
    {"PopLoupe", {{"MenuLoupe1", u"&100%"}, {"MenuLoupe2", u"&200%"}, {"MenuLoupe4", u"&400%"},
                  {"MenuLoupe8", u"&800%"}, {"N23", u"-"}, {"MenuLoupeC", u"中心線を表示(&C)"},
                  {"MenuLoupeF", u"描画中は位置を固定(&F)"}}},
    {"PopupMaterialMenu", {{"MenuMaterialZoomIn", u"拡大表示(&Z)"}, {"MenuMaterialZoomOut", u"縮小表示(&M)"},
                           {"MenuMaterialZoom100", u"等倍表示(&A)"}, {"MenuMaterialFit", u"ウィンドウサイズに合わせる(&F)"},
                           {"N38", u"-"}, {"MenuMaterialRotate0", u"表示角度をリセット(&E)"}, {"N39", u"-"},
                           {"MenuMaterialFlipHorizontal", u"左右反転(&F)"}, {"N44", u"-"},
                           {"MenuMaterialOpen", u"開く(&O)..."}, {"MenuMaterialDelete", u"閉じる(&C)"}}},
};
// clang-format on

// The compatible variants that no longer appear.
constexpr const char* kHiddenMenuItems[] = {
    "N1",        "MenuEraser4",    "N26", "MenuEraser1", "N4",
    "MenuBlur1", "MenuFingerTip1", "N5",  "MenuBurn1",   "MenuDodge1"};

}  // namespace

// Makes one pass over the table and then one over the hidden names. A second call would add a
// second set of menus and entries under the same names, since nothing is cleared first.
void TToolForm::buildMenus() {
  for (const SMenuTable& t : kPaletteMenus) {
    // The form is the parent and deletes the menu; FMenus and FMenuItems hold plain pointers.
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(t.menu));
    FMenus.emplace_back(QString::fromLatin1(t.menu), menu);
    // The open menus from the popup down to the innermost submenu; new rows go to the back. For
    // PopRuler it grows to two at "新規定規(&R)>", takes the three ruler kinds there, and is back to
    // one after "<".
    std::vector<QMenu*> stack{menu};
    for (const SMenuRow& row : t.rows) {
      const QString caption = QString::fromUtf16(row.caption);
      const QString name = QString::fromLatin1(row.name);
      QAction* a = nullptr;
      // The closing row makes no action, so it has to leave the loop body before the naming code
      // below, which needs one.
      if (caption == QStringLiteral("<")) {
        // The popup itself stays on the stack even if a "<" has no matching ">", because
        // stack.back() must be valid for the next row.
        if (stack.size() > 1) stack.pop_back();
        continue;
      }
      // Tested as a full match; a search for "-" inside the caption would turn the items with " -
      // 3互換" into separators.
      if (caption == QStringLiteral("-")) {
        // A separator is a QAction as well, so it gets a name and can be hidden together with the
        // items it sets apart.
        a = stack.back()->addSeparator();
      } else if (caption.endsWith(u'>')) {
        // chopped(1) takes off the marker: "透明部分(&A)>" gives the title "透明部分(&A)". The submenu
        // belongs to the menu it is added to.
        QMenu* sub = stack.back()->addMenu(caption.chopped(1));
        // A submenu is filed as the action that opens it, so the name MenuLayerAlpha reaches the
        // entry in the parent menu; hiding or disabling that action affects the way into the whole
        // submenu.
        a = sub->menuAction();
        // Pushed only after it was added to its parent, so that the rows up to "<" go into it.
        stack.push_back(sub);
      } else {
        a = stack.back()->addAction(caption);
      }
      a->setObjectName(name);
      // Rows of submenus go into the same flat list as those of the popup, so a lookup by name
      // needs no path through the menus.
      FMenuItems.emplace_back(name, a);
    }
  }
  // Hidden items keep their place and their name and can still be found. PopEraser has six rows;
  // N1, MenuEraser4, N26 and MenuEraser1 go, which leaves MenuEraser5 and MenuSeedEraser with no
  // stray separator below them. The 3互換 and 4互換 rows of PopPencil, PopWaterColor and PopAirBrush
  // are not listed and stay visible.
  for (const char* n : kHiddenMenuItems) {
    // A name without an item is skipped, so a row can leave the table before its name leaves this
    // list.
    if (QAction* a = MenuItem(QString::fromLatin1(n))) a->setVisible(false);
  }
}

// Each item gets the main window's action (its text stays, it shows no key); an item whose
// action the main window does not have yet stays disabled.
void TToolForm::AttachMenuAction() {
  // clang-format off
  static constexpr const char* kBindings[][2] = {
      {"MenuLayerNew", "ActLyrNew"}, {"MenuLayerDuplicate", "ActLyrDup"}, {"MenuLayerDelete", "ActLyrDel"},
      {"MenuLayerMergeDown", "ActLyrMergeD"}, {"MenuLayerMergeVisible", "ActLyrMergeV"},
      {"MenuLayerIntegrate", "ActLyrMergeV2"}, {"MenuLayerDuplicatePart", "ActLyrSelDup"},
      {"MenuLayerSeparate", "ActLyrSelNew"}, {"MenuLayerClipping", "ActLyrClipUnder"},
      {"MenuLayerReleaseClippingGroup", "ActLyrReleaseClipGroup"},
      {"MenuLayerBindClippingGroup", "ActLyrMergeClipGroup"}, {"MenuLayerAlphaClear", "ActLyrClearA"},
      {"MenuLayerAlphaFill", "ActLyrFillA"}, {"MenuLayerAlphaInvert", "ActLyrInvertA"},
      {"MenuLayerAlphaExchange", "ActLyrSel2A"}, {"MenuLayerAlphaProtect", "ActLyrProtectA"},
      {"MenuLayerFilpHorizontal", "actLyrFlipLR"}, {"MenuLayerFlipVertical", "actLyrFlipTB"},
      {"MenuLayerRot90", "ActLyrRot90"}, {"MenuLayerRot270", "ActLyrRot270"},
      {"MenuLayerRot180", "actLyrRot180"}, {"MenuLayerRot", "ActLyrRot"}, {"MenuLayerScale", "ActLyrScale"},
      {"MenuLayerTransform", "ActLyrTrans"}, {"MenuLayerHide", "ActViewCurLyr"},
      {"MenuLayerShowAll", "ActViewAllLyr"}, {"MenuLayerHideAll", "ActViewNoLyr"},
      {"MenuLayerReverse", "ActViewFlipLyr"}, {"MenuLayerRasterize", "ActLyrRasterize"},
      {"MenuLayerMaskCreateRevealAll", "ActionVisibleMaskCreate"},
      {"MenuLayerMaskCreateHideAll", "ActionInvisibleMaskCreate"},
      {"MenuLayerMaskCreateRevealSelection", "ActionMaskCreateRevealSelection"},
      {"MenuLayerMaskCreateHideSelection", "ActionMaskCreateHideSelection"},
      {"MenuLayerMaskEnable", "ActionMaskEnable"}, {"MenuLayerMaskDelete", "ActionMaskDelete"},
      {"MenuLayerMaskApply", "ActionMaskApply"}, {"MenuLayerCrop", "ActLyrTrimOut"},
      {"MenuLayerOption", "ActLyrOpt"}, {"MenuMaskNew", "ActMaskNew"},
      {"MenuMaskNewFromDensity", "ActMaskNewFromLyrD"}, {"MenuMaskNewFromAlpha", "ActMaskNewFromLyrA"},
      {"MenuMaskDuplicate", "ActMaskDup"}, {"MenuMaskDelete", "ActMaskDel"},
      {"MenuMaskCrop", "ActMaskTrimOut"}, {"MenuMaskOption", "ActMaskOption"}};
  // clang-format on
  for (const auto& b : kBindings) {
    // The first name is the item's, the second the host action's. Both are plain strings that the
    // compiler cannot check: "MenuLayerFilpHorizontal" is spelled this way in the menu table too,
    // and the two have to change together.
    QAction* item = MenuItem(QString::fromLatin1(b[0]));
    if (item == nullptr) continue;
    QAction* action = FHost->action(QString::fromLatin1(b[1]));
    // Drops all receivers of the item's triggered signal, so that calling this method again leaves
    // one trigger per click instead of two. Handlers that were connected to these items earlier
    // are lost as well; connect extra ones after this call.
    QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
    // The old connection is already gone here, so an item without an action is both grey and
    // without effect. A later call that finds the action takes the path below and sets the state
    // from it.
    if (action == nullptr) {
      item->setEnabled(false);
      continue;
    }
    // In Qt a key held by two active actions is ambiguous and triggers neither, so the key stays
    // with the main window's action.
    item->setShortcut(QKeySequence());
    // Sets the state at once; the changed signal below reports later changes but not the present
    // state.
    item->setEnabled(action->isEnabled());
    // The action is the context object, so Qt drops the connection when the action is destroyed
    // and the captured pointer is not used after that.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    // Here the item is the context and the action the sender, so the connection ends with
    // whichever goes first. Just the enabled state is passed on; text and check mark are not
    // copied. Setting it changes the item and not the action, so the handler does not call itself.
    QObject::connect(action, &QAction::changed, item,
                     [item, action] { item->setEnabled(action->isEnabled()); });
  }
}

}  // namespace vg
