// TPresetPopupForm: the drop-down panel a compact preset list opens. It shows the whole set in a
// full list of the same kind and lets the user pick, create, duplicate, edit and delete items,
// change the layout, and revert, append, save or replace the set file; for gradients and tones
// a strip under the list shows the current item's display attributes and a preview.
//
// One form serves the five kinds; the kind is the class of the list it holds. The owner list
// creates it in CreatePopupForm through the kind's creator and frees it in DestroyPopupForm
// through DestroyPresetPopup, which stores the layout first.
#pragma once

#include <QPointer>

#include <array>

#include "materialui/presetEditorHooks.h"
#include "ui/baseForms.h"
#include "ui/listView.h"
#include "ui/numMngr.h"

class QAction;
class QMenu;
class QSizeGrip;

namespace vg {
class CGradMngr;
class CPenMethodMngr;
class CPenShapeMngr;
class CPenShapeObj;
class CToneMngr;
class TSwatchMngr;
}  // namespace vg

namespace vg::ui {

class TGradientListView;
class TGradientPreview;
class TkXGlyphButton;
class TkXGlyphLabel;
class TNumEdit;
class TPenMethodListView;
class TPenNibListView;
class TSwatchListView;
class TTonePreview;
class TToneListView;

// The pixel height of a preview height (pphNone −4, 48, 96, 192).
Integer PopupPreviewPixels(TPopupPreviewHeight h);

class TPresetPopupForm : public TPopupBaseForm, public IListViewPopup {
 public:
  // The empty form of a kind (no list yet); the creators below fill it.
  TPresetPopupForm(QWidget* owner, TPresetListKind kind);
  ~TPresetPopupForm() override;

  TPresetListKind Kind() const { return FKind; }
  TkXListView* ListView() const { return FListView; }
  TkXListView* PopupListView() const override { return FListView; }
  Integer PopupOldIndex() const override { return FOldIndex; }
  Integer OldIndex() const { return FOldIndex; }
  // The list's place: the form left of the arrow column.
  TRect GetListRect() const;
  TRect CloseRect() const;
  TRect ArrowRect() const;
  TGlyphState CloseState() const { return FCloseState; }
  TGlyphState ArrowState() const { return FArrowState; }
  TPopupPreviewHeight PreviewHeight() const { return FPreviewHeight; }
  bool SupportPreview() const { return FSupportPreview; }
  bool DispAll() const { return FDispAll; }

  // --- the menu
  QMenu* PresetPopupMenu = nullptr;
  QAction *MenuItemAppend = nullptr, *MenuItemDuplicate = nullptr, *MenuItemDelete = nullptr,
          *MenuItemEdit = nullptr, *MenuDispAll = nullptr;
  std::array<QAction*, 7> MenuDisp{};     // text, small icons, icons, large icons, lists S, M, L
  std::array<QAction*, 4> MenuPreview{};  // hide, small, normal, large
  QAction *MenuSetRevert = nullptr, *MenuSetAppend = nullptr, *MenuSetSave = nullptr,
          *MenuSetOpen = nullptr;
  // Captions, enabling, checks and visibility as the menu opens.
  void PresetPopupMenuPopup();
  void MenuItemChange(QAction* sender);
  void MenuDispChange(QAction* sender);
  void MenuPreviewChange(QAction* sender);
  void MenuSetChange(QAction* sender);
  void MenuDispAllClick();
  // Opens the menu at the arrow's bottom left (not waiting for it).
  void OpenMenu();

  // --- the strips
  void SetPreviewHeight(TPopupPreviewHeight h);
  void ReadGradAttr();
  void ReadToneAttr();
  bool Reading() const { return FReading; }
  TNumMngr& NumGradRep() { return FNumGradRep; }
  TNumMngr& NumToneX() { return FNumToneX; }
  TNumMngr& NumToneY() { return FNumToneY; }
  TNumMngr& NumToneScl() { return FNumToneScl; }
  TNumEdit* EdtGradRep() const { return FEdtGradRep; }
  TkXGlyphButton* BtnGradLine() const { return FBtnGradLine; }
  TkXGlyphButton* BtnGradRad() const { return FBtnGradRad; }
  TkXGlyphButton* BtnGradCir() const { return FBtnGradCir; }
  TkXGlyphButton* BtnGradRet() const { return FBtnGradRet; }
  TkXGlyphButton* BtnGradInf() const { return FBtnGradInf; }
  TkXGlyphButton* BtnGradRemind() const { return FBtnGradRemind; }
  TkXGlyphButton* BtnToneInvert() const { return FBtnToneInvert; }
  TGradientPreview* GradPreview() const { return FGradPreview; }
  TTonePreview* TonePreview() const { return FTonePreview; }

  void LoadSettings() override;
  void SaveSettings() override;

  // --- used by the creators
  // Takes the list (parented to the form) and places it.
  void AdoptList(TkXListView* list);
  void SetOldIndex(Integer index) { FOldIndex = index; }
  void SetUseDispAll(bool use, bool on);
  void BuildGradientStrip();
  void BuildToneStrip();
  // Lays the list and the strip out in the client area.
  void LayoutChildren();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void AppMessage(const platform::qt::AppMessage& msg, bool& handled) override;
  void AppDeactivate(QObject* sender) override;

 private:
  void buildMenu();
  // Whether the menu or a modal dialog of this popup is up (the popup then stays open).
  bool ownWindowUp() const;
  void toneAttrChanged();
  void gradAttrChanged();
  Integer stripHeight() const;
  TToneListView* toneList() const;
  TGradientListView* gradList() const;

  TPresetListKind FKind;
  TkXListView* FListView = nullptr;
  TGlyphState FCloseState = gsNone;
  bool FCloseDown = false;
  TGlyphState FArrowState = gsNone;
  Integer FOldIndex = -1;
  bool FUseDispAll = false;
  bool FDispAll = false;
  bool FSupportPreview = false;
  TPopupPreviewHeight FPreviewHeight = pphDefault;
  QSizeGrip* FSizeGrip = nullptr;
  // The gradient strip.
  TGradientPreview* FGradPreview = nullptr;
  TNumMngr FNumGradRep;
  TkXGlyphLabel* FLblGradRep = nullptr;
  TNumEdit* FEdtGradRep = nullptr;
  TkXGlyphButton *FBtnGradLine = nullptr, *FBtnGradRad = nullptr, *FBtnGradCir = nullptr,
                 *FBtnGradRet = nullptr, *FBtnGradInf = nullptr, *FBtnGradRemind = nullptr;
  // The tone strip.
  TTonePreview* FTonePreview = nullptr;
  TNumMngr FNumToneX, FNumToneY, FNumToneScl;
  TkXGlyphLabel *FLblToneScl = nullptr, *FLblToneX = nullptr, *FLblToneY = nullptr;
  TNumEdit *FEdtToneScl = nullptr, *FEdtToneX = nullptr, *FEdtToneY = nullptr;
  TkXGlyphButton* FBtnToneInvert = nullptr;
  bool FReading = false;
};

// The creators; each answers the new form (owned by the calling list) or nil.
TPresetPopupForm* CreatePenMethodPopup(TPenMethodListView* owner, CPenMethodMngr* set);
TPresetPopupForm* CreatePenNibPopup(TPenNibListView* owner, CPenShapeMngr* set,
                                    const CPenShapeObj* item, Integer index);
TPresetPopupForm* CreateSwatchPopup(TSwatchListView* owner, TSwatchMngr* set);
TPresetPopupForm* CreateGradientPopup(TGradientListView* owner, CGradMngr* set);
TPresetPopupForm* CreateTonePopup(TToneListView* owner, CToneMngr* set);
// The destroyer of every kind: stores the list's layout (not for swatches), frees the form and
// clears the caller's reference; answers whether there was a form.
bool DestroyPresetPopup(QPointer<TPopupBaseForm>& form);

}  // namespace vg::ui
