/*
 * Runs the modal editor for brush and nib presets around one private settings object, FPaintParam.
 * Choosing a preset loads it into FPaintParam and from there into the frames and preview; a change
 * in a frame travels back through FrameChange, and ApplyClick writes the result to the selected
 * preset. FValueUpdate is set while code fills controls, so their change notices do not loop back.
 * SetEditorType must follow construction, since it creates the tabs and the list for the chosen
 * kind; the entry functions at the end see to this and show the form.
 */
#include "materialui/brushEditorForm.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materialui/editorTexts.h"
#include "materialui/penMethodListView.h"
#include "materialui/penMtdEditorFrame.h"
#include "materialui/penNibEditorFrame.h"
#include "materialui/strokeOptFrame.h"
#include "materialui/penNibListView.h"
#include "materialui/presetEditorHost.h"
#include "profile/appProfile.h"
#include "ui/brushStrokePreview.h"
#include "ui/graphicTabControl.h"
#include "ui/pathLabel.h"
#include "ui/presetPreview.h"

namespace vg::ui {
namespace {

constexpr int kTabHeight = 24;

}  // namespace

TFormBrushEditor::TFormBrushEditor(QWidget* parent, CPenMethodMngr* brushes, CPenShapeMngr* nibs,
                                   const TPaintParam& working)
    : TFormPresetEditor(parent),
      FPenMtdMngr(brushes),
      FPenNibMngr(nibs),
      FPaintParam(std::make_unique<TPaintParam>()) {
  setWindowTitle(QString::fromUtf16(kStrBrushEditor));
  FPaintParam->Read(&working);
  BoxTab = new QWidget(EditArea);
  BoxTab->setObjectName(QStringLiteral("BoxTab"));
  GrpPenMtd = new TFramePenMtdEditor(EditArea);
  GrpPenNib = new TFramePenNibEditor(EditArea);
  GrpStrokeOpt = new TFrameStrokeOpt(EditArea);
  FPenNibPreview = new TPenNibPreview(this);
  FPenNibPreview->setObjectName(QStringLiteral("NibPreview"));
  FStrokePreview = new TBrushStrokePreview(this);
  FStrokePreview->setObjectName(QStringLiteral("StrokePreview"));
  PlaceOnPreviewBox(FPenNibPreview);
  PlaceOnPreviewBox(FStrokePreview);
  for (QWidget* f : {static_cast<QWidget*>(GrpPenMtd), static_cast<QWidget*>(GrpPenNib),
                     static_cast<QWidget*>(GrpStrokeOpt)}) {
    f->hide();
  }
  const auto change = [this](QObject*) { FrameChange(); };
  GrpPenMtd->SetOnChange(change);
  GrpPenNib->SetOnChange(change);
  GrpStrokeOpt->SetOnChange(change);
  stackFrames();
}

// The frames outlive this destructor's body as children of the edit area, and their handlers
// capture this form, so they are cleared first. The lists are deleted here, while the form's
// members still exist.
TFormBrushEditor::~TFormBrushEditor() {
  GrpPenMtd->SetOnChange(nullptr);
  GrpPenNib->SetOnChange(nullptr);
  GrpStrokeOpt->SetOnChange(nullptr);
  dropLists();
}

// Lays out the edit area for the current kind, so FEditorType has to be set before the call. With
// a 24-pixel tab row and a gap of 4, an area 400 pixels high puts the frames below the tabs at y =
// 28 with a height of 372.
void TFormBrushEditor::stackFrames() {
  const QRect area(0, 0, EditArea->width(), EditArea->height());
  BoxTab->setGeometry(0, 0, area.width(), kTabHeight);
  if (FTab != nullptr) FTab->setGeometry(BoxTab->geometry());
  const QRect below = area.adjusted(0, kTabHeight + 4, 0, 0);
  GrpPenMtd->setGeometry(below);
  GrpStrokeOpt->setGeometry(below);
  // Without a tab row the nib frame starts at the top of the tab box.
  GrpPenNib->setGeometry(IsNibKind() ? area : below);
}

// Each list loses its handler before Detach, so that detaching cannot call back into the form. The
// pointers go back to null because CurrentListView and the change handlers rely on that.
void TFormBrushEditor::dropLists() {
  // The sets stay with the palette.
  if (FPenMtdList != nullptr) {
    FPenMtdList->SetOnChange(nullptr);
    FPenMtdList->Detach();
    delete FPenMtdList;
    FPenMtdList = nullptr;
  }
  if (FPenNibList != nullptr) {
    FPenNibList->SetOnChange(nullptr);
    FPenNibList->Detach();
    delete FPenNibList;
    FPenNibList = nullptr;
  }
  delete FTab;
  FTab = nullptr;
}

// Rebuilds the form for another kind; asking for the current one does nothing. FEditorType changes
// right after the old lists are gone, since IsNibKind steers the rest, including stackFrames.
void TFormBrushEditor::SetEditorType(TBrushEditorType value) {
  if (value == FEditorType) return;
  dropLists();
  FEditorType = value;
  const auto change = [this](QObject*) { FrameChange(); };
  if (IsNibKind()) {
    setWindowTitle(QString::fromUtf16(kStrNibEditor));
    GrpPenMtd->hide();
    GrpStrokeOpt->hide();
    GrpPenNib->show();
    GrpPenMtd->SetOnChange(nullptr);
    GrpPenNib->SetOnChange(change);
    GrpStrokeOpt->SetOnChange(nullptr);
    FPenNibPreview->show();
    FStrokePreview->hide();
  } else {
    setWindowTitle(QString::fromUtf16(kStrBrushEditor));
    FTab = new TGraphicTabControl(EditArea);
    FTab->setObjectName(QStringLiteral("Tab"));
    FTab->AddTab(QString::fromUtf16(kStrTabBrush));
    FTab->AddTab(QString::fromUtf16(kStrTabNib));
    FTab->AddTab(QString::fromUtf16(kStrTabStroke));
    FTab->show();
    FTab->SetOnChange([this](TGraphicTabControl*) { TabChange(); });
    GrpPenMtd->show();
    GrpPenNib->hide();
    GrpStrokeOpt->hide();
    GrpPenMtd->SetOnChange(change);
    GrpPenNib->SetOnChange(change);
    GrpStrokeOpt->SetOnChange(change);
    FStrokePreview->show();
    FPenNibPreview->hide();
  }
  stackFrames();
  // With a create kind or without a manager no list is made; a brush form then still shows
  // FPaintParam through the last branch.
  if (value == beEditPenMtd && FPenMtdMngr != nullptr) {
    FPenMtdList = new TPenMethodListView(this);
    FPenMtdList->setObjectName(QStringLiteral("PenMtdList"));
    FPenMtdList->SetSupportCommand({lvcSelect, lvcDrag, lvcDrop});
    FPenMtdList->SetListType(lvListS);
    FPenMtdList->SetShowAll(true);
    PlaceOnListBox(FPenMtdList);
    FPenMtdList->Attach(FPenMtdMngr, nullptr);
    FPenMtdList->SelectItem(FPenMtdList->SelectIndex(), true);
    // Set after SelectItem, so the first selection does not run PenMtdListChange, which would
    // replace the painting brush's settings with the list's. ReadAlias then hands those settings
    // to the list.
    FPenMtdList->SetOnChange([this](QObject*) { PenMtdListChange(); });
    FPenMtdList->ReadAlias(*FPaintParam);
    // Setting controls may raise change notices; with the flag up FrameChange ignores them and
    // does not read half-filled frames.
    FValueUpdate = true;
    loadFrames();
    FValueUpdate = false;
  } else if (value == beEditPenNib && FPenNibMngr != nullptr) {
    *FPaintParam = TPaintParam(pmPencil5);
    FPenNibList = new TPenNibListView(this);
    FPenNibList->setObjectName(QStringLiteral("PenNibList"));
    FPenNibList->SetUseAlias(false);
    FPenNibList->SetListType(lvListM);
    FPenNibList->SetSupportCommand({lvcSelect, lvcDrag, lvcDrop});
    PlaceOnListBox(FPenNibList);
    FPenNibList->Attach(FPenNibMngr);
    if (FPenMtdMngr != nullptr) {
      const CPenMethodObj* preset = FPenMtdMngr->getCurObj();
      if (preset != nullptr && preset->shapeObj) FPenNibList->SetAlias(*preset->shapeObj, false);
    }
    FPenNibList->SetOnChange([this](QObject*) { PenNibListChange(); });
    FPenNibList->SelectItem(FPenNibList->SelectIndex(), true);
    // Called directly so that the selected nib is loaded whether or not SelectItem reports a
    // change.
    PenNibListChange();
  } else if (!IsNibKind()) {
    FValueUpdate = true;
    loadFrames();
    FValueUpdate = false;
  }
  UpdatePathLabel();
}

// Copies FPaintParam into the frames and the stroke preview. Callers raise FValueUpdate around it.
// The nib and stroke controls are adjusted to the brush before their values are set.
void TFormBrushEditor::loadFrames() {
  TPaintParam& p = *FPaintParam;
  GrpPenMtd->SetPaintParam(p);
  GrpPenMtd->PMCmbType->setEnabled(FPenMtdList != nullptr && GrpPenMtd->PMCmbType->count() > 0 &&
                                   FPenMtdList->CanDeleteItem(FPenMtdList->SelectIndex()));
  GrpPenNib->UpdateControls(p);
  GrpPenNib->SetPaintParam(p);
  FStrokePreview->SetPaintParam(p, true, true);
  GrpStrokeOpt->UpdateControls(p.mode());
  GrpStrokeOpt->SetPaintParam(p);
}

// Takes the settings from the list's alias after a new selection. Edits not yet applied are
// overwritten in FPaintParam, and the OK button goes off until a frame changes again.
void TFormBrushEditor::PenMtdListChange() {
  if (FValueUpdate || FPenMtdList == nullptr) return;
  FValueUpdate = true;
  FPaintParam->Read(&FPenMtdList->AliasRef());
  loadFrames();
  FValueUpdate = false;
  ButtonOK->setEnabled(false);
}

void TFormBrushEditor::PenNibListChange() {
  if (FValueUpdate || FPenNibList == nullptr) return;
  FValueUpdate = true;
  if (CPenShapeObj* nib = FPenNibList->GetSelectItemRef()) FPaintParam->Read(nib, false);
  GrpPenNib->SetPaintParam(*FPaintParam);
  FPenNibPreview->SetShapeImageParam(FPaintParam->GetShapeImageParam());
  FValueUpdate = false;
  ButtonOK->setEnabled(false);
}

// Spacing can be edited when the brush supports it and either works at pl4 or has automatic
// spacing off. A pl4 brush keeps the control with FAutoSpace on; at other levels that setting
// disables it.
void TFormBrushEditor::updateSpaceEnabled() {
  const TPaintParam& p = *FPaintParam;
  GrpPenMtd->SetSpaceEnabled(p.supports(ppSpace) &&
                             (getPaintLevel(p.mode()) == pl4 || !p.FAutoSpace));
}

void TFormBrushEditor::FrameChange() {
  if (FValueUpdate) return;
  FValueUpdate = true;
  TPaintParam& p = *FPaintParam;
  if (IsNibKind()) {
    GrpPenNib->GetPaintParam(p);
  } else {
    // The order matters: the brush frame is read first, so that the other frames adapt their
    // controls to the mode now in p before their own values are read. At levels other than pl5 and
    // pl6 the stroke frame is not read.
    GrpPenMtd->GetPaintParam(p);
    GrpPenNib->UpdateControls(p);
    GrpStrokeOpt->UpdateControls(p.mode());
    GrpPenNib->GetPaintParam(p);
    if (p.PaintLevel() == pl5 || p.PaintLevel() == pl6) GrpStrokeOpt->GetPaintParam(p);
  }
  updateSpaceEnabled();
  if (IsNibKind()) {
    FPenNibPreview->SetShapeImageParam(p.GetShapeImageParam());
  } else {
    FStrokePreview->SetPaintParam(p, true, true);
  }
  FValueUpdate = false;
  ButtonOK->setEnabled(true);
}

void TFormBrushEditor::TabChange() {
  if (FTab == nullptr) return;
  const Integer i = FTab->ActiveIndex();
  GrpPenMtd->setVisible(i == 0);
  GrpPenNib->setVisible(i == 1);
  GrpStrokeOpt->setVisible(i == 2);
}

void TFormBrushEditor::keyPressEvent(QKeyEvent* event) {
  // Qt delivers Shift+Tab as Key_Backtab, so the direction comes from the key and Shift need not
  // be tested.
  const bool next = event->key() == Qt::Key_Tab, back = event->key() == Qt::Key_Backtab;
  if (FTab != nullptr && (next || back) && (event->modifiers() & Qt::ControlModifier) != 0) {
    const Integer n = FTab->GetTabCount();
    // Adding n - 1 steps back without a negative remainder: with three tabs, back from 0 gives (0
    // + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
    FTab->SetActiveIndex((FTab->ActiveIndex() + (back ? n - 1 : 1)) % n);
    TabChange();
    event->accept();
    return;
  }
  TFormPresetEditor::keyPressEvent(event);
}

void TFormBrushEditor::ApplyClick() {
  TFormPresetEditor::ApplyClick();
  FValueUpdate = true;
  TkXListView* list = CurrentListView();
  bool modified = false;
  if (IsNibKind()) {
    if (FPenNibList != nullptr && FPenNibMngr != nullptr) {
      // The nib object is written directly, so its set has to be told that it changed. The brush
      // path goes through the alias and SaveAlias instead and reads the set's flag afterwards.
      if (CPenShapeObj* nib = FPenNibList->GetSelectItemRef()) FPaintParam->Write(nib, true, false);
      FPenNibMngr->setModified(true);
      modified = FPenNibMngr->Modified();
    }
  } else if (FPenMtdList != nullptr) {
    FPenMtdList->ReadAlias(*FPaintParam);
    FPenMtdList->SaveAlias();
    modified = FPenMtdMngr->Modified();
  }
  FValueUpdate = false;
  if (list != nullptr) {
    list->UpdateDisplayPosition(true);
    list->DrawItems(true);
    list->update();
  }
  LblPath->SetModified(modified);
  ButtonOK->setEnabled(false);
}

void TFormBrushEditor::BeginEdit() {
  TkXListView* list = CurrentListView();
  if (list == nullptr) return;
  const CAppProfile& prof = appProfile();
  RestoreListType(*list, IsNibKind() ? prof.EdtPenNibListType : prof.EdtBrushListType);
}

void TFormBrushEditor::EndEdit() {
  TkXListView* list = CurrentListView();
  if (list == nullptr) return;
  (IsNibKind() ? appProfile().EdtPenNibListType : appProfile().EdtBrushListType) =
      Integer(list->ListType());
}

// May be null: before SetEditorType, for the create kinds and without a manager. beNone counts as
// a brush kind here.
TkXListView* TFormBrushEditor::CurrentListView() const {
  if (IsNibKind()) return FPenNibList;
  return FPenMtdList;
}

std::string TFormBrushEditor::CurrentPath() const {
  if (IsNibKind()) return FPenNibMngr != nullptr ? FPenNibMngr->LastPath() : std::string();
  return FPenMtdMngr != nullptr ? FPenMtdMngr->LastPath() : std::string();
}

void TFormBrushEditor::UpdatePathLabel() {
  bool modified = false;
  if (IsNibKind()) {
    modified = FPenNibMngr != nullptr && FPenNibMngr->Modified();
  } else {
    modified = FPenMtdMngr != nullptr && FPenMtdMngr->Modified();
  }
  ShowSetPath(CurrentPath(), modified);
}

void TFormBrushEditor::MenuSetClick(QAction* sender) {
  if (IsNibKind()) {
    RunSetMenu(FPenNibMngr, FPenNibList, sender);
  } else {
    RunSetMenu(FPenMtdMngr, FPenMtdList, sender);
  }
}

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

// The type has to be set before ShowModal, which needs the list in place. The form lives on the
// stack, so edits that were not applied end with it.
int runBrushEditor(TBrushEditorType type, CPenMethodMngr* brushes, CPenShapeMngr* nibs,
                   const TPaintParam& working) {
  TFormBrushEditor form(dialogParent(), brushes, nibs, working);
  form.SetEditorType(type);
  return form.ShowModal();
}

}  // namespace

// The host's brush set and palette brush come first, and origin stands in for either one; with
// neither brush, the editor starts from default settings.
bool EditPenMethodPresets(TPenMethodListView* origin) {
  IPresetEditorHost& host = presetEditorHost();
  CPenMethodMngr* brushes = host.BrushSet();
  if (brushes == nullptr && origin != nullptr) brushes = origin->Manager();
  TPaintParam working;
  if (const TPaintParam* palette = host.PaletteBrush()) {
    working.Read(palette);
  } else if (origin != nullptr) {
    working.Read(&origin->AliasRef());
  }
  return runBrushEditor(beEditPenMtd, brushes, host.NibSet(), working) == kPresetEditorClosed;
}

bool AddAndEditPenMethod(TPenMethodListView& list) {
  list.DuplicateItem(&list, list.ItemCount(), list.SelectIndex(), true);
  return EditPenMethodPresets(&list);
}

bool EditPenNibPresets(TPenNibListView* origin) {
  IPresetEditorHost& host = presetEditorHost();
  CPenShapeMngr* nibs = host.NibSet();
  if (nibs == nullptr && origin != nullptr) nibs = origin->Manager();
  TPaintParam working;
  if (const TPaintParam* palette = host.PaletteBrush()) working.Read(palette);
  return runBrushEditor(beEditPenNib, host.BrushSet(), nibs, working) == kPresetEditorClosed;
}

bool AddAndEditPenNib(TPenNibListView& list, const CPenShapeObj* nib) {
  if (nib != nullptr) {
    // The list takes ownership of what it appends, so the caller's nib is copied. If the copy
    // fails, nothing is appended and the editor still opens.
    auto copy = std::make_unique<CPenShapeObj>();
    if (copy->copy(*nib)) list.AppendItem(std::move(copy), true);
  } else {
    list.DuplicateItem(&list, list.ItemCount(), list.SelectIndex(), true);
  }
  return EditPenNibPresets(&list);
}

}  // namespace vg::ui
