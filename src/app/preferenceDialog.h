// The preferences dialog: the profile's settings on seven pages chosen from a list, read into
// the controls when it opens and written back on OK. Every check box, radio pair, drop-down,
// number and path is a row of one table (control, profile field, how the field maps onto the
// control, what "初期化(&I)" sets it to); the grid colour and the enabling rules are the only
// code of their own.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <array>
#include <vector>

#include "files/fileDialogKinds.h"
#include "profile/appProfile.h"
#include "ui/baseForms.h"
#include "ui/colorCell.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::app {

enum ePrefPage : Byte { ppTool, ppPalette, ppCursor, ppCanvas, ppFile, ppTablet, ppPreset };
inline constexpr int kPrefPageCount = 7;

// How a profile field maps onto its control.
enum class ePrefMap : Byte {
  AsIs,      // a Boolean shown as it is
  Inverted,  // a Boolean shown checked when it is False
  Bit,       // one bit of a set, the set rebuilt from 0 on saving
  OneOrZero  // a radio pair: the second button for 1, the first for any other value; 1 or 0
};
// What "初期化(&I)" does to a control.
enum class ePrefInit : Byte { Off, On, Keep };

struct SPrefCheckRow {
  const char* control;
  ePrefPage page;
  const char16_t* caption;
  ePrefMap map;
  bool CAppProfile::*flag;     // AsIs, Inverted
  Cardinal CAppProfile::*set;  // Bit
  Cardinal bit;
  ePrefInit init;
};

// A number with its edit (and trackbar, when tracked); the field as a whole number.
struct SPrefNumberRow {
  const char* control;
  ePrefPage page;
  const char16_t* caption;
  const char16_t* unit;
  Integer min, max, initial;
  bool tracked;
  Integer (*get)(const CAppProfile&);
  void (*set)(CAppProfile&, Integer);
};

// A start-up file (or the cursor file): the edit, its browse button and the folder the browse
// starts in and updates (none for the cursor, which browses in tmpPath).
struct SPrefPathRow {
  const char* control;
  const char* button;
  const char16_t* group;
  const char16_t* browseCaption;
  QString CAppProfile::*path;
  QString CAppProfile::*folder;
  TOpenFilterType filter;
};

struct SPrefRadioRow {
  const char* first;
  const char* second;
  ePrefPage page;
  const char16_t* group;
  const char16_t* firstCaption;
  const char16_t* secondCaption;
  Integer CAppProfile::*field;
  ePrefInit init;
  bool initSecond;  // with ePrefInit::On: which button
};

struct SPrefComboRow {
  const char* control;
  ePrefPage page;
  const char16_t* caption;
  std::array<const char16_t*, 11> items;
  Integer CAppProfile::*field;
  Integer initial;
};

extern const std::array<const char16_t*, kPrefPageCount> kPrefPageNames;
extern const std::array<SPrefCheckRow, 30> kPrefChecks;
extern const std::array<SPrefNumberRow, 4> kPrefNumbers;
extern const std::array<SPrefPathRow, 6> kPrefPaths;
extern const std::array<SPrefRadioRow, 2> kPrefRadios;
extern const std::array<SPrefComboRow, 2> kPrefCombos;

// The path check of saving: a path whose extension does not belong to the filter gets the
// filter's default one (a path without one gets it too); the path when that file exists, else
// empty.
QString checkedPresetPath(const QString& path, TOpenFilterType filter);

class TFormPreference final : public ui::TDialogBaseForm {
 public:
  explicit TFormPreference(CAppProfile& profile, QWidget* parent = nullptr);

  bool LoadProfile();
  bool SaveProfile();
  void BtnInitializeClick();

  // The controls by the table's names.
  QCheckBox* check(const char* name) const;
  QRadioButton* radio(const char* name) const;
  QLineEdit* pathEdit(const char* name) const;
  QPushButton* browseButton(const char* name) const;
  QComboBox* combo(const char* name) const;
  ui::TNumMngr& number(const char* name);
  ui::TNumEdit* numberEdit(const char* name) const;

  QListWidget* LstPage = nullptr;
  QStackedWidget* PrefPageControl = nullptr;
  QPushButton* BtnInitialize = nullptr;
  ui::TPickerColorCell* CelGrid;
  ui::TNumMngr NumGridOpaque;
  ui::TNumEdit* EdtGridOpaque;
  ui::TGraphicTrackbar* TrkGridOpaque;
  QRadioButton* RadTabletTypeWacom;
  QRadioButton* RadTabletTypeOther;
  QRadioButton* RadTabletCoordinateOS;
  QRadioButton* RadTabletCoordinateTablet;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct SNumberControls {
    ui::TNumMngr model;
    ui::TNumEdit* edit = nullptr;
    ui::TGraphicTrackbar* track = nullptr;
  };
  void buildPages();
  void placeButtons();
  void LstPageClick();
  void RadDrawCursorClick();
  void ChkAutoSizeClick();
  void ChkUseLastFileClick();
  void BtnPathClick(const SPrefPathRow& row);
  void ButtonOKClickSave();

  CAppProfile& FProfile;
  bool FUpdateValue = false;
  std::array<QWidget*, kPrefPageCount> FPages{};
  std::array<SNumberControls, 4> FNumbers;
  std::vector<QWidget*> FPresetGroups;
};

// Runs the dialog on the profile; true on OK (the profile then holds the new settings).
bool ShowPreferenceDialog(CAppProfile& profile);

}  // namespace vg::app
