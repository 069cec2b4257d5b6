// The new-document dialog: a name, a size from a list of one custom slot, five user slots and
// 37 fixed screen, paper and photo sizes (each fixed size remembering its orientation,
// resolution and background), a unit, a resolution and the background. The slots live in the
// profile; the dialog reads them when it opens and writes them back whenever it closes.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

#include "core/xUnit.h"
#include "profile/appProfile.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::dialogs {

// clang-format off
enum TDocumentSizeType : Byte {
  dstCustom,
  dstUser1, dstUser2, dstUser3, dstUser4, dstUser5,
  dstQVGA, dstVGA, dstSVGA, dstXGA, dstSXGA, dstUXGA, dstWUXGA, dstWQXGA, dstQFHD,
  dstA6, dstA5, dstA4,
  dstB6, dstB5, dstB4,
  dstB6_JIS, dstB5_JIS, dstB4_JIS,
  dstF0, dstF2, dstF4,
  dstM0, dstM2, dstM4,
  dstP0, dstP2, dstP4,
  dstJP_POSTCARD, dstLETTER, dstLEGAL,
  dstL, dstCABINET, dst2L, dst6x8, dst8x10, dst10x12, dst11x14,
};
// clang-format on

constexpr Integer kDocumentSizeTypeCount = 43;
constexpr Integer kUserSlotCount = 5;
constexpr Integer kFixedSizeCount = 37;
constexpr Integer kDocumentSizeRowCount = 53;

// A fixed size: w is the longer side; dpi is only the resolution at which physical sizes are
// compared.
struct SDocumentSizeDef {
  TUnitType unitType;
  Integer dpi;
  Single w, h;
};

extern const SDocumentSizeDef DocumentSizeTable[kDocumentSizeTypeCount];
extern const char* const DocumentSizeStr[kDocumentSizeTypeCount];

// The list row of a type and the type of a row (separator rows give the type before them).
Integer SizeTypeToItemIndex(Integer AType);
Integer ItemIndexToSizeType(Integer ARow);
bool IsSeparatorRow(Integer ARow);
// A table length a (unit ua, compare resolution da) against a dialog length b (unit ub, at
// the dialog's resolution r), equal when both round to the same whole pixel.
bool IsSameSize(Single a, TUnitType ua, Single da, Single b, TUnitType ub, Single r);

struct TNewDocumentValue {
  QString Name;
  Integer Width = 0, Height = 0, DPI = 0;
  bool Transparent = false;
};

// The profile's fields the dialog works on, and the clipboard's picture size.
struct SNewDocumentSlots {
  SPaperDef* Custom = nullptr;             // one
  SPaperDef* User = nullptr;               // kUserSlotCount
  SPresetPaperSizeInfo* Preset = nullptr;  // kFixedSizeCount
  Integer* ActiveIndex = nullptr;          // the row confirmed last, -1 when none
  // The size of the picture on the clipboard (the copied area's when it has one); false when
  // the clipboard holds no picture.
  std::function<bool(sSize&)> ClipboardSize;
};
SNewDocumentSlots newDocumentSlots(CAppProfile& AProfile);

class TFormNew final : public ui::TDialogBaseForm {
 public:
  explicit TFormNew(const SNewDocumentSlots& ASlots, QWidget* parent = nullptr);
  ~TFormNew() override;

  // The pixel size and resolution the dialog would answer now.
  Integer ResultWidth() const;
  Integer ResultHeight() const;
  Integer ResultDPI() const;
  // The right-hand text of a row: "w × h unit" (empty for a separator).
  QString RowSizeText(Integer ARow) const;
  TDocumentSizeType FindPresetSize(bool& AVertical) const;

  QLineEdit* EdtFileName;
  QGroupBox* GrpImage;
  QComboBox* CmbType;
  ui::TNumEdit* EdtWidth;
  ui::TNumEdit* EdtHeight;
  ui::TNumEdit* EdtResolution;
  QComboBox* CmbWidth;
  QComboBox* CmbHeight;
  QRadioButton* RadHorizontal;
  QRadioButton* RadVertical;
  QRadioButton* RadWhite;
  QRadioButton* RadTransparent;
  ui::TNumMngr NumWidth, NumHeight, NumResolution;

 private:
  void CmbTypeChange();
  void DocumentSizeChange(const void* ASender);
  void UpdateUserSettings();
  void OKClick();
  void setEditFormats(TUnitType AUnit);
  Single resolution() const { return NumResolution.Value(); }

  SNewDocumentSlots FSlots;
  Integer FTypeIndex = 0;
  Single FWidth = 512, FHeight = 512;
  TUnitType FWidthUnitIndex = utpixel, FHeightUnitIndex = utpixel;
  bool FDocumentSizeChanging = false;
  SPaperDef FCustomSetting;
  SPaperDef FUserSettings[kUserSlotCount];
  SPresetPaperSizeInfo FPresetSettings[kFixedSizeCount];
};

// On OK the record takes the name, the size in pixels, the resolution and the background, and
// the profile the confirmed row. The slots are written back on OK and Cancel alike.
bool ShowNewDocumentDialog(TNewDocumentValue& AValue, const SNewDocumentSlots& ASlots);

}  // namespace vg::dialogs
