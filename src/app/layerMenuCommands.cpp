// The Layer menu's commands (besides the layer-mask ones of the selection family): layers and
// sets made, copied, split, clipped, merged, turned, shown, trimmed, locked. Each execute takes
// the active window, waits for the stroke, calls the window's command and refreshes the panes
// it names; each update decides Enabled (and Checked or the caption) from the gate snapshot
// and the document.
#include <QAction>

#include "app/documentMenus.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/transformTool.h"
#include "drawwindow/windowUndo.h"
#include "layers/layerData.h"

namespace vg::app {
namespace {

// The layer-bind version the merges pass: the current generation.
constexpr Integer kMergeVersion = 0xC0000;

// clang-format off
constexpr const char16_t* kStrClip            = u"下のレイヤーでクリッピング(&C)";  // 64900
constexpr const char16_t* kStrReleaseClip     = u"クリッピング解除(&R)";            // 64901
constexpr const char16_t* kStrDupLayer        = u"レイヤーを複製(&D)";              // 64902
constexpr const char16_t* kStrDupLayerset     = u"レイヤーセットを複製(&D)";        // 64903
constexpr const char16_t* kStrDelLayer        = u"レイヤーを削除(&E)";              // 64904
constexpr const char16_t* kStrDelLayerset     = u"レイヤーセットを削除(&E)";        // 64905
constexpr const char16_t* kStrMergeDown       = u"下のレイヤーと結合(&M)";          // 64906
constexpr const char16_t* kStrMergeLayerset   = u"レイヤーセットを結合(&M)";        // 64907
// clang-format on

// The active window once the stroke ended; nil without one.
TDrawWindow* waited(TMainForm& f) {
  TDrawWindow* w = f.AC();
  if (w != nullptr) f.WaitStrokeEnd();
  return w;
}

// Most rows below pass this mask: the layer pane and the navigator are refreshed together, because
// these commands can change both the layer list and the composed picture.
constexpr unsigned kLayerNav = prLayer | prNavigator;

// Chooses between the layer and the layer-set captions in updDup and updDel. The null test has to
// come first, as the window is read right after it. When oneLayer fails, the answer is false even
// if the active layer is a set, so a wider selection shows the plain layer caption.
bool singleSetActive(const TMainForm& f, const SWindowGateState& s) {
  return f.AC() != nullptr && f.AC()->ActiveLayerIsLayerset() && oneLayer(s);
}

// A missing active layer counts as not visible. The window must have a paper, which is read here
// without a test; updOnlyActive calls this only after gateE has passed.
bool activeLayerVisible(const TDrawWindow& w) {
  const CLayerData* l = w.Paper()->getActiveLayerData();
  return l != nullptr && l->Visible();
}

// ---- Executes ----
// The window's command; the panes refreshed when it reports success (with Always, whatever it
// answered).
template <bool (TDrawWindow::*Command)(), unsigned Panes, bool Always = false>
void execWindow(TMainForm& f, QAction&) {
  // The order of the operands matters. The null test guards the call, and the command stands
  // before Always: a command answering false with Always true gives false || true, so the panes
  // are refreshed. With Always in front, the || would stop there and the command would never run.
  if (TDrawWindow* w = waited(f); w != nullptr && ((w->*Command)() || Always))
    refreshPanes(f, *w, Panes);
}
// ... with one argument.
template <class Arg, bool (TDrawWindow::*Command)(Arg), Arg Value, unsigned Panes,
          bool Always = false>
void execWindowWith(TMainForm& f, QAction&) {
  // Value is a template argument, so each row gets its own function with the plain signature a row
  // stores. That lets one window command serve two items: doLayerSplit runs with true for
  // ActLyrSelDup and with false for ActLyrSelNew, and fillLayerAlphaChannel with 0 or 255.
  if (TDrawWindow* w = waited(f); w != nullptr && ((w->*Command)(Value) || Always))
    refreshPanes(f, *w, Panes);
}
// Refreshes no pane itself, unlike the template handlers above.
void execNew(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waited(f)) w->createLayerDlg();
}
// The document is marked modified only when the toggle took; the pane shows the state either
// way.
void execProtectA(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waited(f)) {
    if (doSelectedLayersProtectMask(*w)) w->setModified(true);
    // Only the pane is refreshed here. The action's own check mark follows afterwards, when
    // TActionTable::execute runs updProtectA a second time because the action is checkable.
    refreshPanes(f, *w, prLayer);
  }
}
// A single active set merges into one layer, a layer into the one below.
void execMergeDown(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waited(f)) {
    // The branch looks only at the active layer. It agrees with the caption the user saw because
    // execute runs updMergeDown first, and that enables the action only when oneLayer holds, the
    // same condition under which the set caption is chosen.
    const bool ok = w->ActiveLayerIsLayerset() ? w->mergeLayerset(kMergeVersion)
                                               : w->bindLayerLower(kMergeVersion);
    if (ok) refreshPanes(f, *w, kLayerNav);
  }
}
// Visible layers merged (1), or merged with the background (0).
template <Integer Type>
void execMergeVisible(TMainForm& f, QAction&) {
  // Type reaches doBindAll as a template argument, so the two merge rows share this body. A merge
  // that answers false leaves the panes as they were.
  if (TDrawWindow* w = waited(f); w != nullptr && w->doBindAll(Type, kMergeVersion))
    refreshPanes(f, *w, kLayerNav);
}
// The flips and quarter turns open the transform and leave it open.
template <bool (*Turn)(TDrawInput&)>
void execTurn(TMainForm& f, QAction&) {
  // Five rows share this body, each with its own Turn function working on the window's input
  // rather than on the window. A turn that answers false refreshes nothing. The option pane is in
  // the list because the transform is still open when the handler ends.
  if (TDrawWindow* w = waited(f); w != nullptr && Turn(w->input()))
    refreshPanes(f, *w, prOption | prLayer | prNavigator);
}
template <eTransformMode Mode>
void execTransform(TMainForm& f, QAction&) {
  // Unlike execTurn, this refreshes without asking how transformLayer ended. The pane set is also
  // wider, covering tools, mask, brushes, nibs and ruler, and it leaves out the navigator.
  if (TDrawWindow* w = waited(f)) {
    transformLayer(w->input(), Mode);
    refreshPanes(f, *w, prTool | prOption | prLayer | prMask | prBrushes | prNibs | prRuler);
  }
}
void execLock(TMainForm& f, QAction&) {
  // One new state is worked out for the whole selection and passed on, instead of a flip for each
  // layer: if SelectedLayersIsLocked answers true the call gets false, otherwise true.
  if (TDrawWindow* w = waited(f)) w->doSelectedLayersLock(!w->SelectedLayersIsLocked());
}

// ---- Updates ----
bool updNew(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The window is tested first because every later term but the gate calls reads through it. New
  // layers are off while m_eventPlaying is set, on PM_NETWORK paper, and when the paper takes no
  // further layer.
  const TDrawWindow* w = f.AC();
  return w != nullptr && !w->m_eventPlaying && gateE(s, false, false, false, true) &&
         w->Paper()->PaperMode() != PM_NETWORK && w->Paper()->CanLayerAdd(-1) && modalOk(s, a);
}
bool updSetNew(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The tests of updNew without the one for PM_NETWORK, so on such paper the set item can be
  // enabled while the layer item is not.
  const TDrawWindow* w = f.AC();
  return w != nullptr && !w->m_eventPlaying && gateE(s, false, false, false, true) &&
         w->Paper()->CanLayerAdd(-1) && modalOk(s, a);
}
bool updDup(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The caption is written before the gates are tested, so it also fits the active layer while the
  // action is disabled. Without a window singleSetActive is false and the layer caption is used.
  setCaptionKeepingKey(a, singleSetActive(f, s) ? kStrDupLayerset : kStrDupLayer);
  return gateE(s, true, false, true, true) && modalOk(s, a);
}
bool updDel(TMainForm& f, const SWindowGateState& s, QAction& a) {
  setCaptionKeepingKey(a, singleSetActive(f, s) ? kStrDelLayerset : kStrDelLayer);
  const TDrawWindow* w = f.AC();
  // This handler does not test w itself, so gateE must stay in front of the first use of w. A
  // locked layer in the selection disables deletion even when all other tests pass.
  return gateE(s, false, false, true, true) && w->Paper()->CanLayerDelete() && modalOk(s, a) &&
         !s.selectedLocked;
}
bool canSplit(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The tests shared by updSelDup and updSelNew. They end in the same window command,
  // doLayerSplit, and each adds one condition of its own. A true result also tells the caller that
  // there is an active window.
  return f.AC() != nullptr && gateE(s, false, false, true, true) &&
         f.AC()->Paper()->canSplitLayerWithMask() && modalOk(s, a) && oneLayer(s);
}
bool updSelDup(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Copying the selected part additionally needs alphaEditable; updSelNew asks about the layer's
  // type instead.
  return canSplit(f, s, a) && s.alphaEditable;
}
bool updSelNew(TMainForm& f, const SWindowGateState& s, QAction& a) {
  if (!canSplit(f, s, a)) return false;
  // f.AC() can be used without a test here because canSplit has already returned true. Text layers
  // are refused, and so is a paper without an active layer.
  const CLayerData* l = f.AC()->Paper()->getActiveLayerData();
  return l != nullptr && !l->isTextLayer();
}
// Enabled by C once the window takes the edit; the caption says whether the selected layers
// are clipped (the form's own caption is replaced at the first update).
bool updClip(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Returning here leaves the caption untouched, so a disabled item keeps the one it last had. The
  // action is not checkable, so execute does not run this again after the command; the caption
  // turns from clip to release at the next update, for instance when a watched menu opens.
  if (f.AC() == nullptr || !gateE(s, false, false, true, true)) return false;
  const bool enabled = modalOk(s, a);
  if (enabled)
    setCaptionKeepingKey(a, f.AC()->SelectedLayersIsClipped() ? kStrReleaseClip : kStrClip);
  return enabled;
}
bool updClipGroup(TMainForm& f, const SWindowGateState& s, QAction&) {
  // Serves both releasing and merging a clipping group. The active layer's index is looked up in
  // the paper, so the window test must come first.
  const TDrawWindow* w = f.AC();
  return w != nullptr && gateE(s, false, false, true, true) &&
         w->Paper()->isClippingGroup(w->Paper()->ActiveLayer()) && oneLayer(s);
}
bool updAlpha(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Shared by the items that clear, fill and invert the alpha of one layer. All three need
  // alphaEditable.
  return gateE(s, true, false, true, true) && s.alphaEditable && modalOk(s, a) && oneLayer(s);
}
bool updSel2A(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Differs from updAlpha only in the first flag given to gateE.
  return gateE(s, false, false, true, true) && s.alphaEditable && modalOk(s, a) && oneLayer(s);
}
bool updProtectA(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // canMaskProtect takes the window by reference, so it stands last, behind the gates.
  const bool enabled =
      gateE(s, true, false, true, true) && modalOk(s, a) && canMaskProtect(*f.AC());
  // The row has no checked handler, so the mark is managed here. Being checkable also makes
  // execute run this update again after the command, which is how the mark shows the new state.
  a.setCheckable(true);
  // A disabled action is shown unchecked. Testing enabled first also keeps f.AC() from being
  // dereferenced when the gates have failed.
  a.setChecked(enabled && SelectedLayersIsProtectedMask(*f.AC()));
  return enabled;
}
bool updMergeDown(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = f.AC();
  // lower collects the conditions common to both merges; each branch below then sets its caption,
  // and the first adds one more condition.
  bool lower = w != nullptr && gateE(s, false, false, true, true) && oneLayer(s);
  // This branch also takes the cases of no window and of a set that is active within a wider
  // selection. In both, lower is already false, so the plain caption appears on a disabled action.
  if (w == nullptr || !w->ActiveLayerIsLayerset() || !oneLayer(s)) {
    setCaptionKeepingKey(a, kStrMergeDown);
    // The && with lower protects w, which may be null here: lower is true only when w was found. A
    // layer additionally needs one beneath it that it can be combined with.
    lower = lower && w->Paper()->CanLayerCombLower(w->Paper()->ActiveLayer());
  } else {
    // A set merges its own contents, so CanLayerCombLower is not asked.
    setCaptionKeepingKey(a, kStrMergeLayerset);
  }
  return lower && modalOk(s, a);
}
bool updMergeVisible(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Serves both visible-layer merges; they differ only in the Type their execute passes to
  // doBindAll.
  return f.AC() != nullptr && gateE(s, false, false, true, true) && modalOk(s, a);
}
// The transform submenu: no stroke test and no modal test, but nothing while text is edited.
bool updTransform(TMainForm& f, const SWindowGateState& s, QAction&) {
  // Shared by the flips, the turns and the four transform modes, so a locked layer in the
  // selection disables the whole submenu.
  return f.AC() != nullptr && gateE(s, true, false, true, false) && !s.editingText &&
         !s.selectedLocked;
}
bool updOnlyActive(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // With one visible layer that is the active one, both halves are false and the action is off,
  // since nothing is left to hide. If the only visible layer is another one, the second half is
  // true and the action stays available. gateE has to precede the use of f.AC().
  return gateE(s, false, false, true, true) &&
         (s.visibleLayers > 1 || !activeLayerVisible(*f.AC())) && modalOk(s, a);
}
bool updShowAll(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // A failed gate becomes a null paper, so the single test below covers both. MaxLayerIndex is an
  // index, hence the plus 1: with a highest index of 4 there are 5 layers, so 4 visible ones
  // enable the action and 5 disable it.
  const TPaper* p = gateE(s, false, false, true, true) ? f.AC()->Paper() : nullptr;
  return p != nullptr && s.visibleLayers < p->MaxLayerIndex() + 1 && modalOk(s, a);
}
bool updHideAll(TMainForm&, const SWindowGateState& s, QAction& a) {
  // With no visible layer there is nothing to hide, so at least one is required.
  return gateE(s, false, false, true, true) && s.visibleLayers >= 1 && modalOk(s, a);
}
bool updLyrE0011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Used by ActViewFlipLyr. No count of visible layers is tested, because inverting changes
  // something whether all, some or none are shown.
  return gateE(s, false, false, true, true) && modalOk(s, a);
}
bool updTrimOut(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Enabled only when the active layer reports ActiveLayerHasExtendSize. oneLayer is required, so
  // the lock of the active layer is the one tested, not that of the selection.
  return gateE(s, true, false, true, true) && oneLayer(s) && !s.activeLocked &&
         f.AC()->Paper()->ActiveLayerHasExtendSize() && modalOk(s, a);
}
bool updOptions(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The row's execute passes Always, so the layer pane is refreshed whatever doLayerInfoWin
  // answers.
  return f.AC() != nullptr && gateE(s, false, false, true, true) && modalOk(s, a);
}
bool updRasterize(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  // Only an active text layer can be rasterized, and only while it is unlocked.
  return w != nullptr && w->ActiveLayerIsTextLayer() && modalOk(s, a) &&
         gateE(s, true, false, true, true) && !s.activeLocked;
}
bool updLock(TMainForm&, const SWindowGateState& s, QAction& a) {
  // The lock state is deliberately no condition for being enabled: if selectedLocked disabled the
  // action, a locked layer could not be unlocked through it. The state only sets the mark.
  const bool enabled = gateE(s, true, false, true, true) && modalOk(s, a);
  a.setCheckable(true);
  a.setChecked(enabled && s.selectedLocked);
  return enabled;
}

// clang-format off
constexpr SActionRow kLayerRows[] = {
  {80,  "ActLyrNew",              u"新規レイヤー(&N)...",                "layer", "Ctrl+Shift+N", execNew,         updNew},
  {110, "ActLyrsetNew",           u"新規レイヤーセット(&L)",             "layer", nullptr,        (execWindowWith<bool, &TDrawWindow::doLayersetCreate, false, prLayer, true>), updSetNew},
  {81,  "ActLyrDup",              u"レイヤーを複製(&D)",                 "layer", nullptr,        (execWindow<&TDrawWindow::duplicateSelectedLayer, kLayerNav>), updDup},
  {82,  "ActLyrDel",              u"レイヤーを削除(&E)",                 "layer", nullptr,        (execWindow<&TDrawWindow::deleteSelectedLayer, prPreviewImage | prLayer>), updDel},
  {83,  "ActLyrSelDup",           u"選択部分を複製(&C)",                 "layer", "Ctrl+J",       (execWindowWith<bool, &TDrawWindow::doLayerSplit, true, kLayerNav>), updSelDup},
  {84,  "ActLyrSelNew",           u"選択部分を分離(&W)",                 "layer", "Ctrl+Shift+J", (execWindowWith<bool, &TDrawWindow::doLayerSplit, false, kLayerNav>), updSelNew},
  {85,  "ActLyrClipUnder",        u"下のレイヤーでクリッピング(&G)",     "layer", "Ctrl+Shift+G", (execWindow<&TDrawWindow::doLayerClipping, kLayerNav, true>), updClip},
  {86,  "ActLyrReleaseClipGroup", u"クリッピンググループの解除(&O)",     "layer", nullptr,        (execWindow<&TDrawWindow::doReleaseClippingGroup, kLayerNav>), updClipGroup},
  {87,  "ActLyrMergeClipGroup",   u"クリッピンググループの結合(&U)",     "layer", nullptr,        (execWindow<&TDrawWindow::doBindClippingGroup, kLayerNav>), updClipGroup},
  {88,  "ActLyrClearA",           u"すべて透明化(&H)",                   "layer", nullptr,        (execWindowWith<Cardinal, &TDrawWindow::fillLayerAlphaChannel, 0, kLayerNav>), updAlpha},
  {89,  "ActLyrFillA",            u"すべて不透明化(&R)",                 "layer", nullptr,        (execWindowWith<Cardinal, &TDrawWindow::fillLayerAlphaChannel, 255, kLayerNav>), updAlpha},
  {90,  "ActLyrInvertA",          u"透明部分を反転(&I)",                 "layer", nullptr,        (execWindow<&TDrawWindow::notLayerMask, kLayerNav>), updAlpha},
  {91,  "ActLyrSel2A",            u"選択範囲で置き換え(&S)",             "layer", nullptr,        (execWindow<&TDrawWindow::doLayerMask, kLayerNav>), updSel2A},
  {92,  "ActLyrProtectA",         u"透明部分を保護(&L)",                 "layer", nullptr,        execProtectA,    updProtectA},
  {93,  "ActLyrMergeD",           u"下のレイヤーと結合(&M)",             "layer", "Ctrl+E",       execMergeDown,   updMergeDown},
  {94,  "ActLyrMergeV2",          u"表示レイヤーの結合(&S)",             "layer", "Ctrl+Shift+E", execMergeVisible<1>, updMergeVisible},
  {95,  "ActLyrMergeV",           u"表示レイヤーと背景を統合(&F)",       "layer", nullptr,        execMergeVisible<0>, updMergeVisible},
  {96,  "actLyrFlipLR",           u"左右反転(&H)",                       "layer", nullptr,        execTurn<FlipLayersHorizontally>, updTransform},
  {97,  "actLyrFlipTB",           u"上下反転(&V)",                       "layer", nullptr,        execTurn<FlipLayersVertically>,   updTransform},
  {98,  "ActLyrRot90",            u"90度回転(時計回り)(&9)",             "layer", nullptr,        execTurn<RotateLayers90>,         updTransform},
  {99,  "ActLyrRot270",           u"90度回転(反時計回り)(&0)",           "layer", nullptr,        execTurn<RotateLayers270>,        updTransform},
  {100, "actLyrRot180",           u"180度回転(&1)",                      "layer", nullptr,        execTurn<RotateLayers180>,        updTransform},
  {101, "ActLyrRot",              u"回転(&R)",                           "layer", nullptr,        execTransform<tmRotate>,          updTransform},
  {102, "ActLyrScale",            u"拡大縮小(&S)",                       "layer", nullptr,        execTransform<tmScale>,           updTransform},
  {103, "ActLyrTrans",            u"自由変形(&T)",                       "layer", "Ctrl+T",       execTransform<tmFreeTransform>,   updTransform},
  {111, "ActLyrDistort",          u"自由な形(&F)",                       "layer", nullptr,        execTransform<tmDistort>,         updTransform},
  {104, "ActViewCurLyr",          u"選択レイヤ以外隠す(&A)",             "layer", nullptr,        (execWindow<&TDrawWindow::doVisibleOnlyActiveLayer, kLayerNav>), updOnlyActive},
  {105, "ActViewAllLyr",          u"すべて表示(&S)",                     "layer", nullptr,        (execWindowWith<bool, &TDrawWindow::doLayerVisAll, true, kLayerNav>), updShowAll},
  {106, "ActViewNoLyr",           u"すべて隠す(&H)",                     "layer", nullptr,        (execWindowWith<bool, &TDrawWindow::doLayerVisAll, false, kLayerNav>), updHideAll},
  {107, "ActViewFlipLyr",         u"表示状態を反転(&R)",                 "layer", nullptr,        (execWindow<&TDrawWindow::doFlipVisibleAllLayer, kLayerNav, true>), updLyrE0011C},
  {108, "ActLyrTrimOut",          u"表示範囲外を削除(&R)",               "layer", nullptr,        (execWindow<&TDrawWindow::doLayerTrimPaperSize, prLayer>), updTrimOut},
  {109, "ActLyrOpt",              u"プロパティ(&P)...",                  "layer", nullptr,        (execWindow<&TDrawWindow::doLayerInfoWin, prLayer, true>), updOptions},
  {119, "ActLyrRasterize",        u"レイヤーのラスタライズ(&I)",         "layer", nullptr,        (execWindow<&TDrawWindow::doLayerRasterize, prLayer, true>), updRasterize},
  {0,   "ActLyrLock",             u"レイヤーをロック",                   "layer", nullptr,        execLock,        updLock},
};

// Action names in menu order. A "-" separates groups, ">" with a caption opens a submenu and "<"
// closes it, so the two must stay paired. Names must match the rows' spelling exactly, including
// the small first letter of actLyrFlipLR. The mask entries have no row in kLayerRows, and
// ActLyrLock has a row but no entry here.
constexpr const char* kLayerMenu[] = {
  "ActLyrNew", "ActLyrsetNew", "ActLyrDup", "ActLyrDel", "-",
  "ActLyrSelDup", "ActLyrSelNew", "-",
  "ActLyrClipUnder", "ActLyrReleaseClipGroup", "ActLyrMergeClipGroup", "-",
  ">レイヤーマスクを作成(&K)",
    "ActionVisibleMaskCreate", "ActionInvisibleMaskCreate", "ActionMaskCreateRevealSelection", "ActionMaskCreateHideSelection",
  "<",
  "ActionMaskEnable", "ActionMaskDelete", "ActionMaskApply", "-",
  ">透明部分(&A)",
    "ActLyrClearA", "ActLyrFillA", "ActLyrInvertA", "ActLyrSel2A", "-", "ActLyrProtectA",
  "<", "-",
  "ActLyrMergeD", "ActLyrMergeV2", "ActLyrMergeV", "-",
  ">変形(&T)",
    "actLyrFlipLR", "actLyrFlipTB", "-", "ActLyrRot90", "ActLyrRot270", "actLyrRot180", "ActLyrRot", "-",
    "ActLyrScale", "ActLyrDistort", "-", "ActLyrTrans",
  "<",
  ">表示(&V)",
    "ActViewCurLyr", "ActViewAllLyr", "ActViewNoLyr", "ActViewFlipLyr",
  "<",
  "ActLyrRasterize", "ActLyrTrimOut", "ActLyrOpt",
};
// clang-format on

}  // namespace

void addLayerActions(TActionTable& table) {
  // r must be a reference: addFamilyAction keeps the row's address, and a copy made by the loop
  // would be gone after each pass. kLayerRows is static, so the addresses stay valid.
  for (const SActionRow& r : kLayerRows) table.addFamilyAction(r);
}

// The span points into a static array, so callers may keep it.
std::span<const char* const> layerMenuItems() { return kLayerMenu; }

}  // namespace vg::app
