// The colour and swatch panes: the tool box's twin cell is the one source of the foreground and
// background colours; the colour pane mirrors it in a second cell, a sampler of one of four
// kinds (each keeping the space it last had) and three component edits; the swatch pane puts,
// picks, copies and deletes swatches. Every change ends in UpdateColorView, which hands the
// colours to the stroke, the gradient list, the window and the profile.
#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <cmath>

#include "drawwindow/drawWindow.h"
#include "materialui/gradientListView.h"
#include "materialui/swatchListView.h"
#include "toolpalette/paneDrops.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/textTool.h"
#include "materials/swatchMngr.h"
#include "toolpalette/toolForm.h"
#include "view/strokePackets.h"
#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/imageButtons.h"

namespace vg {

namespace {

// The kind buttons by sampler kind (0 area, 1 sliders, 2 ring and area, 3 disc and slider).
constexpr const char* kColSampButtons[4] = {"FBtnColSampAreaS", "FBtnColSampSlider",
                                            "FBtnColSampCircleA", "FBtnColSampCircleS"};
// Runs in step with kColSampButtons: wireColorPanes wires entry k of both tables to the same
// SetColSampKind(k) call, so a reordering has to be made in both.
constexpr const char* kColSampItems[4] = {"MenuColorAreaS", "MenuColorSlider", "MenuColorCircleA",
                                          "MenuColorCircleS"};
// The space items of both menus by space (cpRGB ... cpLHS).
constexpr const char* kColSpaceItems[9] = {"MenuColSpaceRGB", "MenuColSpaceGRB", "MenuColSpaceBRG",
                                           "MenuColSpaceHSV", "MenuColSpaceSHV", "MenuColSpaceVHS",
                                           "MenuColSpaceHSL", "MenuColSpaceSHL", "MenuColSpaceLHS"};
// The position in the table is the space number handed to ColSpaceChange, so the order has to stay
// that of the enum, here as in kColSpaceItems.
constexpr const char* kColorSpaceItems[9] = {"MenuColorRGB", "MenuColorGRB", "MenuColorBRG",
                                             "MenuColorHSV", "MenuColorSHV", "MenuColorVHS",
                                             "MenuColorHSL", "MenuColorSHL", "MenuColorLHS"};
// Row 0 marks the leading component, row 1 gives only the family name. Row 1 repeats each name
// three times, which stays readable because the kinds using it show only the spaces they support.
constexpr const char16_t* kColSpaceCaptions[2][9] = {
    {u"R/GB", u"G/RB", u"B/RG", u"H/SV", u"S/HV", u"V/HS", u"H/SL", u"S/HL", u"L/HS"},
    {u"RGB", u"RGB", u"RGB", u"HSV", u"HSV", u"HSV", u"HSL", u"HSL", u"HSL"}};
// The ampersand makes the letter the item's menu key in Qt. The nine letters all differ, so each
// one picks a single item.
constexpr const char16_t* kColSpaceKeys[9] = {u"(&R)", u"(&G)", u"(&B)", u"(&U)", u"(&S)",
                                              u"(&V)", u"(&E)", u"(&T)", u"(&L)"};

// The swatch menu's layout items.
constexpr std::pair<const char*, ui::TListViewType> kSwatchDisplayItems[] = {
    {"MenuSwatchDispText", ui::lvText},
    {"MenuSwatchDispIconS", ui::lvIconS},
    {"MenuSwatchDispIconM", ui::lvIconM},
    {"MenuSwatchDispIconL", ui::lvIconL},
    {"MenuSwatchDispListS", ui::lvListS}};

// Both tests rest on the order of the enum: the RGB family first, the HSL family last. A space
// that passes neither is taken as HSV, so a space added elsewhere in the enum would be misread.
bool isRgbSpace(ui::TColorPickerSpace s) { return s <= ui::cpBRG; }
bool isHslSpace(ui::TColorPickerSpace s) { return s >= ui::cpHSL; }

// The space after s among those the kind supports (an Alt click on the current kind).
ui::TColorPickerSpace nextColSpace(Integer kind, ui::TColorPickerSpace s) {
  using namespace ui;
  // The area kind walks the whole enum and wraps from the last space to the first. The others step
  // round a short ring, and a space outside the ring enters it through the final alternative:
  // sliders in cpGRB go to cpRGB, the disc in cpHSV goes to cpSHV.
  switch (kind) {
    case 0:
      return TColorPickerSpace((s + 1) % kColorPickerSpaceCount);
    case 1:
      return s == cpRGB ? cpHSV : s == cpHSV ? cpHSL : cpRGB;
    case 2:
      return s == cpHSV ? cpHSL : cpHSV;
    default:
      return s == cpSHV ? cpVHS : s == cpVHS ? cpSHL : s == cpSHL ? cpLHS : cpSHV;
  }
}

Integer componentByte(Single c) { return Integer(std::trunc(c * 255.0f + 0.5f)); }

}  // namespace

// Looked up by name at each call, because SetColSampKind can put another picker in its place; a
// pointer kept across a change of kind would be stale. Callers have to expect null.
ui::TCustomColorPicker* TToolForm::ColorSampler() const {
  return static_cast<ui::TCustomColorPicker*>(Control(QStringLiteral("FColSamp")));
}

// ---------------------------------------------------------------------------------------
// The colours

ui::TColorPickerValue TToolForm::GetSelectColor() const {
  // The selected colour is that of the cell's active part, foreground or background. Without a
  // tool cell the answer is a default value, which a caller can't tell from a real colour.
  return FToolCell != nullptr ? FToolCell->GetSelectColor() : ui::TColorPickerValue{};
}

// Makes no UpdateColorView call itself, unlike SetForegroundColor; the way to the other views is
// the cell's change handler set in wireColorPanes.
void TToolForm::SetSelectColor(const ui::TColorPickerValue& AColor) {
  if (FToolCell != nullptr) FToolCell->SetSelectColor(AColor);
}

void TToolForm::SetForegroundColor(Cardinal c) {
  if (FToolCell == nullptr) return;
  // The top byte is forced to 255, so an alpha in c is dropped and a plain 0x00RRGGBB word serves
  // as well: 0x00FF0000 becomes opaque 0xFFFF0000.
  FToolCell->SetForegroundColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(c | 0xFF000000u)));
  UpdateColorView();
}

void TToolForm::SetBackgroundColor(Cardinal c) {
  if (FToolCell == nullptr) return;
  FToolCell->SetBackgroundColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(c | 0xFF000000u)));
  UpdateColorView();
}

void TToolForm::ExChangeColors() {
  if (FToolCell != nullptr) FToolCell->ExchangeColors();
}

void TToolForm::StartPickupForegroundColor() {
  if (FToolCell != nullptr) FToolCell->StartPickupForeground();
}
void TToolForm::EndPickupForegroundColor() {
  if (FToolCell != nullptr) FToolCell->EndPickupForeground();
}
void TToolForm::StartPickupBackgroundColor() {
  if (FToolCell != nullptr) FToolCell->StartPickupBackground();
}
void TToolForm::EndPickupBackgroundColor() {
  if (FToolCell != nullptr) FToolCell->EndPickupBackground();
}

// Reads the colours only from the tool cell and pushes them outwards. A change therefore has to be
// in FToolCell before this runs; one made only in the mirror cell or the sampler is overwritten
// here.
void TToolForm::UpdateColorView() {
  if (FToolCell == nullptr) return;
  const ui::TColorPickerValue sel = FToolCell->GetSelectColor();
  const ui::TColor32 fg = ui::PickerValueToColor32(FToolCell->GetForegroundColor(), 255);
  const ui::TColor32 bg = ui::PickerValueToColor32(FToolCell->GetBackgroundColor(), 255);
  FForeground = fg.bgra();
  FBackground = bg.bgra();
  {
    // Filling the controls can raise their change events, and ChangeColor turns those away while
    // this flag is held. Entered is not asked, because ChangeColor and the sampler commands call
    // in here with the flag already set, and the refresh has to run then too.
    TPaletteGuard quiet(FPalStat, psColorUpdate);
    if (auto* cell = static_cast<ui::TTwinColorCell*>(Control(QStringLiteral("FColorCell")))) {
      cell->SetActivePart(FToolCell->ActivePart());
      cell->SetForegroundColor(FToolCell->GetForegroundColor());
      cell->SetBackgroundColor(FToolCell->GetBackgroundColor());
    }
    ui::TCustomColorPicker* samp = ColorSampler();
    if (samp != nullptr) {
      samp->SetColors(sel);
      const ui::TColorPickerSpace space = samp->ColorSpace();
      // Decides how the three fields read, and ChangeColor has to decide the same way when it
      // reads them back. With AlwaysRgbPal on they show red, green and blue even if the sampler
      // itself works in HSV.
      const bool rgb = samp->AlwaysRgbPal() || isRgbSpace(space);
      static constexpr const char16_t* kLabels[3][3] = {
          {u"R", u"G", u"B"}, {u"H", u"S", u"V"}, {u"H", u"S", u"L"}};
      // Picks the label row. Within a family the fields keep one order whichever component leads,
      // so cpSHV and cpVHS are both shown as H, S, V.
      const Integer row = rgb ? 0 : isHslSpace(space) ? 2 : 1;
      ui::TNumMngr* nums[3] = {&NumCol1, &NumCol2, &NumCol3};
      for (Integer i = 0; i < 3; ++i) {
        if (auto* l = static_cast<QLabel*>(Control(QStringLiteral("LblCol%1").arg(i + 1))))
          l->setText(QString::fromUtf16(kLabels[row][i]));
      }
      Single v[3];
      if (rgb) {
        // The limits are set before the values go in at the end, so each SetValue meets the range
        // of the space now shown. NumCol1 needs its minimum, wrapping and step put back as well,
        // since the hue branch changes them; the other two only switch their maximum between 255
        // and 100.
        NumCol1.SetValueMin(0);
        NumCol1.SetValueMax(255);
        NumCol1.SetWrapAround(false);
        NumCol1.SetAmount(1);
        NumCol2.SetValueMax(255);
        NumCol3.SetValueMax(255);
        v[0] = Single(componentByte(sel.rgb.r));
        v[1] = Single(componentByte(sel.rgb.g));
        v[2] = Single(componentByte(sel.rgb.b));
      } else {
        NumCol1.SetValueMin(-999);
        NumCol1.SetValueMax(999);
        // The hue is an angle, so its field gets a wrap range of 0 to 360 inside the wide limits
        // of -999 to 999.
        NumCol1.SetWraps(nullptr, true, 0, 360);
        NumCol1.SetAmount(3);
        NumCol2.SetValueMax(100);
        NumCol3.SetValueMax(100);
        const Single h = row == 2 ? sel.hsl.h : sel.hsv.h;
        const Single s = row == 2 ? sel.hsl.s : sel.hsv.s;
        const Single third = row == 2 ? sel.hsl.l : sel.hsv.v;
        // The picker holds the hue in radians and the field shows whole degrees: 1.0472 * 57.29578
        // is about 60.0, and adding 0.5 before the cut gives 60. Saturation and the third
        // component become percentages in the same way, 0.456 giving 46.
        v[0] = Single(std::trunc(double(h) * 57.29577951308232 + 0.5));
        v[1] = std::trunc(s * 100.0f + 0.5f);
        v[2] = std::trunc(third * 100.0f + 0.5f);
      }
      for (Integer i = 0; i < 3; ++i) nums[i]->SetValue(v[i]);
    }
  }
  if (FChkGrad != nullptr) FChkGrad->SetColor(fg.bgra(), bg.bgra());
  // The stroke holds its colours without the alpha byte. Code that turns them back into picker
  // values, as in ChangeColor, has to add 0xFF000000 again.
  FStroke->m_drawColor = fg.bgra() & 0x00FFFFFFu;
  FStroke->m_bgCol = bg.bgra() & 0x00FFFFFFu;
  // During event playback the window's brush is left alone, though the views, the stroke and the
  // profile still take the new colours.
  if (FWindow != nullptr && !FWindow->m_eventPlaying) {
    // A colour chosen during a stroke reaches the brush with the composition at its end.
    if (FWindow->input().strokes().isStrokingNow()) {
      DispatchPaintParam();
    } else {
      // With no stroke running, the window's brush takes both colours at once.
      FWindow->SetBrushColor(sBGRA::fromWord(fg.bgra()), sBGRA::fromWord(bg.bgra()));
    }
  }
  appProfile().colorFG = sBGRA::fromWord(fg.bgra());
  appProfile().colorBG = sBGRA::fromWord(bg.bgra());
}

// Brings a change from any of the colour controls into the tool cell first, then lets
// UpdateColorView carry it to the rest. The sender's address selects the direction of the copy; a
// sender that matches no branch only causes the refresh.
void TToolForm::ChangeColor(const void* Sender) {
  TPaletteGuard guard(FPalStat, psColorUpdate);
  // The setters below can raise change events that lead back here. The nested call finds the flag
  // taken and leaves, so one user action gives one pass.
  if (!guard.Entered()) return;
  auto* cell = static_cast<ui::TTwinColorCell*>(Control(QStringLiteral("FColorCell")));
  // With CellExchange on, the background part can't stay active: choosing it swaps the colours and
  // goes back to the foreground. With red in front and blue behind, a click on the background
  // leaves blue in front, red behind and the foreground active.
  const auto exchangeRule = [](ui::TTwinColorCell* c) {
    if (appProfile().CellExchange && c->ActivePart() == ui::tccBackgroundColor) {
      c->ExchangeColors();
      c->SetActivePart(ui::tccForegroundColor);
    }
  };
  // The stroke is the source here, for colours that were set on it directly; they go into the cell
  // before UpdateColorView writes the cell's colours back to the stroke.
  if (Sender == FStroke.get()) {
    FToolCell->SetForegroundColor(
        ui::Color32ToPickerValue(ui::TColor32::fromBgra(FStroke->m_drawColor | 0xFF000000u)));
    FToolCell->SetBackgroundColor(
        ui::Color32ToPickerValue(ui::TColor32::fromBgra(FStroke->m_bgCol | 0xFF000000u)));
  } else if (Sender == FToolCell) {
    exchangeRule(FToolCell);
  } else if (cell != nullptr && Sender == cell) {
    // The rule is applied to the mirror cell before the copy, so the tool cell receives the part
    // and colours as they stand after a swap.
    exchangeRule(cell);
    FToolCell->SetActivePart(cell->ActivePart());
    FToolCell->SetForegroundColor(cell->GetForegroundColor());
    FToolCell->SetBackgroundColor(cell->GetBackgroundColor());
  } else if (ui::TCustomColorPicker* samp = ColorSampler(); samp != nullptr && Sender == samp) {
    FToolCell->SetSelectColor(samp->GetColors());
    showColorInFontWindow();
  } else if (Sender == &NumCol1 || Sender == &NumCol2 || Sender == &NumCol3) {
    ui::TCustomColorPicker* s = ColorSampler();
    const Single a = NumCol1.Value(), b = NumCol2.Value(), c = NumCol3.Value();
    // The fields hold bytes here, whatever space the sampler is in, so they go back as cpRGB: 128
    // / 255 is 0.50196, which componentByte shows as 128 again.
    if (s == nullptr || s->AlwaysRgbPal()) {
      FToolCell->SetSelectColors(a / 255, b / 255, c / 255, ui::cpRGB);
    } else if (isRgbSpace(s->ColorSpace())) {
      FToolCell->SetSelectColors(a / 255, b / 255, c / 255, s->ColorSpace());
    } else {
      // The reverse of the scaling in UpdateColorView: degrees to radians and percent to a
      // fraction, so 90, 50, 100 is passed on as 1.5708, 0.5, 1.0.
      FToolCell->SetSelectColors(Single(double(a) * 0.017453292519943295), b / 100, c / 100,
                                 s->ColorSpace());
    }
  }
  UpdateColorView();
}

// ---------------------------------------------------------------------------------------
// Sampler kinds and spaces

void TToolForm::SetColSampKind(Integer AKind, const void* Sender) {
  // Held through the whole change, so events from the new sampler or from the button can't start a
  // second change halfway.
  TPaletteGuard guard(FPalStat, psColorUpdate);
  if (!guard.Entered()) return;
  ui::TCustomColorPicker* samp = ColorSampler();
  if (samp == nullptr || AKind < 0 || AKind > 3) return;
  auto* button =
      static_cast<ui::TItemPicker*>(Control(QString::fromLatin1(kColSampButtons[AKind])));
  const Integer current = ui::GetColorPickerKind(samp);
  if (current != AKind) {
    // The space has to be saved before the kind changes, under the kind being left; the new kind
    // then starts in the space stored for it. Sliders left in HSL come back in HSL.
    FColSpaces[current] = samp->ColorSpace();
    ui::ChangeColorPickerKind(samp, AKind, FColSpaces[AKind]);
    // ColorSampler asks for the control by this name, so the picker now in samp gets the name and
    // replaces the pointer stored in FControls. Without this, later lookups could reach the
    // previous picker.
    samp->setObjectName(QStringLiteral("FColSamp"));
    for (auto& [n, w] : FControls) {
      if (n == QStringLiteral("FColSamp")) w = samp;
    }
    // A choice from the menu has not pressed the button, so it is put down here. If that raises
    // OnDown, the nested call ends at the guard.
    if (Sender != button) button->SetDown(true);
    if (TkXDockView* view = FViews[pvColor]) layoutColorPane(view);
  } else if (Sender == button && (QApplication::keyboardModifiers() & Qt::AltModifier)) {
    samp->SetColorSpace(nextColSpace(AKind, samp->ColorSpace()));
  }
  UpdateColorView();
}

void TToolForm::ColSpaceChange(Integer ASpace) {
  TPaletteGuard guard(FPalStat, psColorUpdate);
  if (!guard.Entered()) return;
  ui::TCustomColorPicker* samp = ColorSampler();
  // Checks the number only. That the kind supports the space comes from the menus, where
  // showColSpaceItems hides the others.
  if (samp == nullptr || ASpace < 0 || ASpace >= ui::kColorPickerSpaceCount) return;
  samp->SetColorSpace(ASpace);
  UpdateColorView();
}

// The setting lives in the sampler alone. The menu's check mark is read back from it in
// PopColorPopup at the next opening.
void TToolForm::ToggleColSampChgS() {
  TPaletteGuard guard(FPalStat, psColorUpdate);
  if (!guard.Entered()) return;
  if (ui::TCustomColorPicker* samp = ColorSampler())
    samp->SetSliderColorChange(!samp->SliderColorChange());
  UpdateColorView();
}

void TToolForm::MenuColorAlwaysRgbPalClick() {
  TPaletteGuard guard(FPalStat, psColorUpdate);
  if (!guard.Entered()) return;
  if (ui::TCustomColorPicker* samp = ColorSampler()) samp->SetAlwaysRgbPal(!samp->AlwaysRgbPal());
  // Needed even though no colour has changed: the labels, limits and values of the three fields
  // depend on this switch.
  UpdateColorView();
}

// The space items of a menu: the current kind's captions, only the spaces it supports, the
// current one checked; the separators after the HSV and HSL groups as the kind has them.
void TToolForm::showColSpaceItems(const char* const (&AItems)[9], bool AKeys, const char* ASepHsv,
                                  const char* ASepHsl) {
  ui::TCustomColorPicker* samp = ColorSampler();
  if (samp == nullptr) return;
  const Integer kind = ui::GetColorPickerKind(samp);
  // Sliders and the ring take the plain names, the area and the disc those with the leading
  // component. Space 4 thus reads S/HV on the disc, while space 3 reads HSV on the ring.
  const Integer captions = kind == 1 || kind == 2 ? 1 : 0;
  for (Integer s = 0; s < ui::kColorPickerSpaceCount; ++s) {
    QAction* a = MenuItem(QString::fromLatin1(AItems[s]));
    if (a == nullptr) continue;
    QString text = QString::fromUtf16(kColSpaceCaptions[captions][s]);
    if (AKeys) text += QString::fromUtf16(kColSpaceKeys[s]);
    a->setText(text);
    a->setCheckable(true);
    // Unsupported spaces are hidden, not greyed, which also keeps the repeated plain names from
    // showing side by side.
    a->setVisible(samp->SupportSpaces().Contains(ui::TColorPickerSpace(s)));
    a->setChecked(samp->ColorSpace() == s);
  }
  // The area kind shows both separators, the disc only the first, and the sliders and the ring
  // neither.
  if (QAction* sep = MenuItem(QString::fromLatin1(ASepHsv)))
    sep->setVisible(kind == 0 || kind == 3);
  if (QAction* sep = MenuItem(QString::fromLatin1(ASepHsl))) sep->setVisible(kind == 0);
}

void TToolForm::PopColSampPopup() { showColSpaceItems(kColSpaceItems, false, "N6", "N7"); }

// Sets the menu from the sampler each time it is about to open, so code that changes the kind,
// space or switches has no check marks to keep in step.
void TToolForm::PopColorPopup() {
  showColSpaceItems(kColorSpaceItems, true, "N16", "N17");
  ui::TCustomColorPicker* samp = ColorSampler();
  if (samp == nullptr) return;
  const Integer kind = ui::GetColorPickerKind(samp);
  for (Integer k = 0; k < 4; ++k) {
    QAction* a = MenuItem(QString::fromLatin1(kColSampItems[k]));
    a->setEnabled(true);
    // Made checkable first, since Qt lets only checkable actions be checked.
    a->setCheckable(true);
    a->setChecked(k == kind);
  }
  for (const char* n : kColorSpaceItems) MenuItem(QString::fromLatin1(n))->setEnabled(true);
  QAction* chg = MenuItem(QStringLiteral("MenuColorChgS"));
  chg->setEnabled(true);
  chg->setCheckable(true);
  chg->setChecked(samp->SliderColorChange());
  QAction* rgb = MenuItem(QStringLiteral("MenuColorAlwaysRgbPal"));
  rgb->setCheckable(true);
  rgb->setChecked(samp->AlwaysRgbPal());
}

// ---------------------------------------------------------------------------------------
// Swatches

// The swatch at the list's last index becomes the selected colour; an index outside the
// swatches (the last one dropped on delete) changes nothing.
void TToolForm::FLstSwtChangeIndex() {
  if (FLstSwt == nullptr) return;
  const Integer i = FLstSwt->LastIndex();
  if (i < 0 || i >= FLstSwt->GetItemCount()) return;
  // The swatch goes to whichever part of the tool cell is active, so it can change the background
  // too.
  SetSelectColor(ui::Color32ToPickerValue(FLstSwt->GetItem(i)));
  showColorInFontWindow();
}

// A text edited in the canvas takes the colour picked in the picker or the swatch list.
void TToolForm::showColorInFontWindow() {
  if (FWindow == nullptr || FToolCell == nullptr) return;
  // Takes the foreground, not the selected colour: a pick made while the background part is active
  // leaves the text at the current foreground.
  const ui::TColor32 fg = ui::PickerValueToColor32(FToolCell->GetForegroundColor(), 255);
  textFontWindowColor(FWindow->input(), sBGRA::fromWord(fg.bgra()));
}

void TToolForm::FBtnSwtNewClick() {
  // No colour is passed here. The list asks for it through the OnPutItem handler set in
  // wireColorPanes, which answers with the selected colour at full alpha.
  if (FLstSwt != nullptr) FLstSwt->PutItem(-1, true);
}

// Tells whether a drop on the button would be accepted. The New button takes a swatch from any
// swatch list and tests for a copy at the end, the index one past the last row; the Delete button
// takes only swatches of this pane's own list.
bool TToolForm::SwatchButtonDragOver(const QWidget* AButton, const ui::TkXListView* ASource) const {
  // Other list views can be dragged over the buttons as well; the cast gives null for those and
  // they are refused.
  const auto* src = dynamic_cast<const ui::TSwatchListView*>(ASource);
  if (src == nullptr || FLstSwt == nullptr) return false;
  if (AButton == Control(QStringLiteral("FBtnSwtNew")))
    return FLstSwt->CanDuplicateItem(FLstSwt->GetItemCount(), src, src->LastIndex());
  if (AButton == Control(QStringLiteral("FBtnSwtDel")))
    return src == FLstSwt && FLstSwt->CanDeleteItem(FLstSwt->LastIndex());
  return false;
}

bool TToolForm::SwatchButtonDragDrop(const QWidget* AButton, ui::TkXListView* ASource) {
  // Asking the same rule again leaves just two cases below: the New button, or else the Delete
  // button with this pane's own list as the source.
  if (!SwatchButtonDragOver(AButton, ASource)) return false;
  if (AButton == Control(QStringLiteral("FBtnSwtNew")))
    return ASource->DuplicateItem(FLstSwt, FLstSwt->GetItemCount(), ASource->LastIndex(), true);
  return FLstSwt->DeleteItem(FLstSwt->LastIndex(), true);
}

void TToolForm::PopSwatchPopup() {
  const TPaper* p = FWindow != nullptr ? FWindow->Paper() : nullptr;
  const bool transformsSelection = p != nullptr && p->FreeTransformer() != nullptr;
  // A running transform greys every item set here, while an open text editor still leaves
  // MenuSwatchAppend available. Without a window or paper nothing is blocked.
  const bool blocked = transformsSelection || (p != nullptr && p->HasCustomTextEditor());
  MenuItem(QStringLiteral("MenuSwatchAppend"))
      ->setEnabled(FLstSwt->CanPutItem(-1) && !transformsSelection);
  for (const auto& [item, type] : kSwatchDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setEnabled(!blocked);
    a->setCheckable(true);
    a->setChecked(FLstSwt->ListType() == type);
  }
  // Revert needs unsaved changes, a remembered path and a file still present there; with any of
  // these missing there is nothing to read back.
  const TSwatchMngr* set = swatchSet();
  MenuItem(QStringLiteral("MenuZPLRevert"))
      ->setEnabled(!blocked && set->Modified() && !set->LastPath().empty() &&
                   QFileInfo::exists(QString::fromStdString(set->LastPath())));
  for (const char* n : {"MenuZPLSaveAs", "MenuZPLAppend", "MenuZPLOpen"})
    MenuItem(QString::fromLatin1(n))->setEnabled(!blocked);
}

// Tells the items apart by object name, so a renamed menu item would fall through and do nothing.
void TToolForm::MenuSwatchClick(const QAction* Sender) {
  const QString name = Sender->objectName();
  if (name == QLatin1String("MenuSwatchAppend")) {
    // The list's picker opens on the stroke's drawing colour; its answer becomes a new swatch.
    FLstSwt->CreateItem(ui::TColor32::fromBgra(FStroke->m_drawColor | 0xFF000000u), true);
  } else if (name == QLatin1String("MenuZPLRevert")) {
    // Revert loads like Open, with the path already known: both pass false, where Append passes
    // true.
    LoadZPL(swatchSet()->LastPath(), false);
  } else if (name == QLatin1String("MenuZPLSaveAs")) {
    SaveZPL();
  } else if (name == QLatin1String("MenuZPLAppend")) {
    LoadZPL(true);
  } else if (name == QLatin1String("MenuZPLOpen")) {
    LoadZPL(false);
  }
}

// Needs the tool cell, the named controls, the menus and the swatch list in place, and is meant to
// run once. A second run would connect the menu actions twice, and one click on MenuColorChgS
// would then toggle the setting there and back.
void TToolForm::wireColorPanes() {
  FToolCell->SetOnChange([this](QObject* s) { ChangeColor(s); });
  FToolCell->SetOnActivePartChange([this](QObject* s) { ChangeColor(s); });
  auto* cell = static_cast<ui::TTwinColorCell*>(Control(QStringLiteral("FColorCell")));
  cell->SetOnChange([this](QObject* s) { ChangeColor(s); });
  cell->SetOnActivePartChange([this](QObject* s) { ChangeColor(s); });
  ColorSampler()->SetOnChange([this](QObject* s) { ChangeColor(s); });
  for (ui::TNumMngr* n : {&NumCol1, &NumCol2, &NumCol3}) {
    // Given its values before the handler is set, so this setup doesn't run ChangeColor. The 0 to
    // 255 range holds until UpdateColorView fits it to the space.
    n->SetValues(nullptr, 0, 0, 255);
    n->SetOnChange([this](ui::TNumMngr* s) { ChangeColor(s); });
  }
  for (Integer k = 0; k < 4; ++k) {
    auto* b = static_cast<ui::TItemPicker*>(Control(QString::fromLatin1(kColSampButtons[k])));
    // The button and the menu item each pass themselves as the sender, which is how SetColSampKind
    // knows whether to press the button or heed the Alt key.
    b->SetOnDown([this, k](ui::TItemPicker* s) { SetColSampKind(k, s); });
    QAction* item = MenuItem(QString::fromLatin1(kColSampItems[k]));
    QObject::connect(item, &QAction::triggered, b, [this, k, item] { SetColSampKind(k, item); });
  }
  for (const auto* items : {&kColSpaceItems, &kColorSpaceItems}) {
    for (Integer s = 0; s < ui::kColorPickerSpaceCount; ++s) {
      QAction* a = MenuItem(QString::fromLatin1((*items)[s]));
      // The cell serves only as the context object: Qt drops the connection when the cell is
      // destroyed.
      QObject::connect(a, &QAction::triggered, cell, [this, s] { ColSpaceChange(s); });
    }
  }
  QObject::connect(MenuItem(QStringLiteral("MenuColorChgS")), &QAction::triggered, cell,
                   [this] { ToggleColSampChgS(); });
  QObject::connect(MenuItem(QStringLiteral("MenuColorAlwaysRgbPal")), &QAction::triggered, cell,
                   [this] { MenuColorAlwaysRgbPalClick(); });
  QObject::connect(Menu(QStringLiteral("PopColSamp")), &QMenu::aboutToShow, cell,
                   [this] { PopColSampPopup(); });
  QObject::connect(Menu(QStringLiteral("PopColor")), &QMenu::aboutToShow, cell,
                   [this] { PopColorPopup(); });

  FLstSwt->SetSupportCommand({ui::lvcSelect, ui::lvcMove, ui::lvcAppend, ui::lvcInsert,
                              ui::lvcReplace, ui::lvcDuplicate, ui::lvcDelete, ui::lvcDrag,
                              ui::lvcEditDialog});
  FLstSwt->SetOnChange([this](QObject*) { FLstSwtChangeIndex(); });
  // Supplies the colour for PutItem. It is the selected colour, so with the background part active
  // the new swatch takes the background.
  FLstSwt->SetOnPutItem(
      [this](QObject*, ui::TColor32& c) { c = ui::PickerValueToColor32(GetSelectColor(), 255); });
  auto* btnNew = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnSwtNew")));
  btnNew->SetOnClick([this](ui::TItemPicker*) { FBtnSwtNewClick(); });
  QWidget* btnDel = Control(QStringLiteral("FBtnSwtDel"));
  for (QWidget* b : {static_cast<QWidget*>(btnNew), btnDel}) {
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return SwatchButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { SwatchButtonDragDrop(b, s); });
  }
  // The delete button takes part only while a swatch of the list is dragged.
  FLstSwt->SetOnStartDrag([this, btnDel](QObject*) {
    btnDel->setEnabled(FLstSwt->CanDeleteItem(FLstSwt->LastIndex()));
  });
  FLstSwt->SetOnEndDrag([btnDel](QObject*) { btnDel->setEnabled(false); });
  QObject::connect(Menu(QStringLiteral("PopSwatch")), &QMenu::aboutToShow, FLstSwt,
                   [this] { PopSwatchPopup(); });
  for (const auto& [item, type] : kSwatchDisplayItems) {
    // A lambda can't capture a structured binding before C++20, so the type is copied into a plain
    // constant first.
    const ui::TListViewType t = type;
    QObject::connect(MenuItem(QString::fromLatin1(item)), &QAction::triggered, FLstSwt,
                     [this, t] { FLstSwt->SetListType(t); });
  }
  for (const char* n :
       {"MenuSwatchAppend", "MenuZPLRevert", "MenuZPLSaveAs", "MenuZPLAppend", "MenuZPLOpen"}) {
    QAction* a = MenuItem(QString::fromLatin1(n));
    QObject::connect(a, &QAction::triggered, FLstSwt, [this, a] { MenuSwatchClick(a); });
  }
}

}  // namespace vg
