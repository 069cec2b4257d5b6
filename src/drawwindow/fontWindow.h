// The font window of a text edited in the canvas: a small always-on-top window, "文字入力",
// showing the face, size, kerning, leading, colour, bold, italic, vertical writing and alignment
// of the edited text. A change made in it goes to the document's text editor and the text is
// drawn again; the editor's own values (caret moves, undo, paste) come back through
// setFonwWinInfo and reach the editor only as its current values, never as edits. "OK" and
// "キャンセル" end the edit. The window remembers its place and the last font in the profile.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QPushButton>

#include <array>
#include <memory>
#include <string>

#include "core/types.h"
#include "text/fontTextEditor.h"
#include "ui/baseForms.h"
#include "ui/colorCell.h"
#include "ui/imageButtons.h"
#include "ui/numMngr.h"
#include "ui/numPopup.h"

namespace vg {

class TDrawInput;
class TDrawWindow;
class ITextFontWindow;

// The drawing window as the font window reaches it: the open edit's editor, the redraw of the
// edited text, the end of the edit and the input method.
class IFontWindowTarget {
 public:
  virtual ~IFontWindowTarget() = default;
  // The document has a text editor (an edit is open); the change calls go to it.
  virtual bool hasEditor() const = 0;
  virtual void changeFaceName(const std::string& AFace, Integer ACharset, bool AUpdate) = 0;
  virtual void changeCharset(Integer ACharset, bool AUpdate) = 0;
  virtual void changeFontSize(Integer ASize, bool AUpdate) = 0;
  virtual void changeKerning(Integer AKerning, bool AUpdate) = 0;
  virtual void changeLeading(Integer ALeading, bool AUpdate) = 0;
  virtual void changeItalic(bool AFlag, bool AUpdate) = 0;
  virtual void changeBold(bool AFlag, bool AUpdate) = 0;
  virtual void changeVert(bool AFlag, bool AUpdate) = 0;
  virtual void changeAlign(TTextAlignType AAlign, bool AUpdate) = 0;
  virtual void changeColor(Integer ARed, Integer AGreen, Integer ABlue, bool AUpdate) = 0;
  // The edited text drawn again into the document (its layer, list, position and box).
  virtual void redraw() = 0;
  virtual void endTextEdit(bool AIsComplete) = 0;
  virtual void closeImeWindow() = 0;
  virtual void changeImmCompositionFont(bool AVert) = 0;
};

// The target of a drawing window's input.
std::unique_ptr<IFontWindowTarget> makeDrawWindowFontTarget(TDrawInput& w);

class TFontFaceCombo;

class TFontWindow2 : public ui::TBaseForm {
 public:
  // The design size of the client area.
  static constexpr Integer kClientWidth = 408, kClientHeight = 191;

  explicit TFontWindow2(QWidget* AOwner = nullptr);
  ~TFontWindow2() override;

  // The drawing window served (nil: none; the face, charset and size still follow the lists).
  void setDrawWindow(std::unique_ptr<IFontWindowTarget> ATarget);
  // The window's values become the editor's current ones (applied to its text).
  void initParam();
  void setColor(const ui::TColorPickerValue& AValue);
  // Shows the editor's values; what they change reaches the editor only as current values.
  void setFonwWinInfo(const SFontWinInfo& AInfo);
  // Keys belong to the window: its face list has the focus or is open, the colour dialog is
  // open, or one of its number fields is being typed in.
  bool IsHandled() const;
  QFont getCurFont() const;

  void loadProfile();
  void saveProfile() const;
  void makeFaceList();
  void makeCharsetList();

  const std::string& faceName() const { return FFaceName; }
  Byte charSet() const { return FCharSet; }
  Integer pointNum() const { return FPointNum; }
  Integer spacing() const { return FSpacing; }
  Integer leading() const { return FLeading; }
  bool updatingInfo() const { return FUpdateInfo; }

  // The family the text engine draws for the fallback face "Tahoma".
  static QString fallbackFace();

  ui::TNumMngr NumMngrSize, NumMngrKerning, NumMngrLeading;
  TFontFaceCombo* cmbBoxFaceName;
  QComboBox* cmbBoxCharSet;
  ui::TNumLabelEditPopup* NumSize;
  ui::TNumLabelEditPopup* NumKerning;
  ui::TNumLabelEditPopup* NumLeading;
  ui::TPickerColorCell* FColorCell;
  ui::TkXImageButton* FBtnBold;
  ui::TkXImageButton* FBtnItalic;
  ui::TkXImageButton* FBtnVert;
  ui::TkXImageButton* FBtnAlignLeft;
  ui::TkXImageButton* FBtnAlignCenter;
  ui::TkXImageButton* FBtnAlignRight;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 protected:
  void mousePressEvent(QMouseEvent* event) override;  // FormClick
  void closeEvent(QCloseEvent* event) override;       // FormClose
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TFontFaceCombo;
  void cmbBoxFaceNameChange();
  void cmbBoxFaceNameDropDown();
  void cmbBoxCharSetChange();
  void NumMngrSizeChange();
  void NumMngrKerningChange();
  void NumMngrLeadingChange();
  void ColorCellChange();
  void StyleButtonClick(ui::TItemPicker* ASender);
  bool editing() const { return FTargetDW != nullptr && FTargetDW->hasEditor(); }
  void redrawStep();
  bool update() const { return !FUpdateInfo; }

  std::unique_ptr<IFontWindowTarget> FTargetDW;
  std::string FFaceName;
  Byte FCharSet = 1;
  Integer FPointNum = 1, FSpacing = 0, FLeading = 0;
  bool FUpdateInfo = false;
  bool FProfileSaved = false;
};

// The face list; its drop-down ends a running composition first.
class TFontFaceCombo : public QComboBox {
 public:
  TFontFaceCombo(TFontWindow2& AForm, QWidget* AParent) : QComboBox(AParent), FForm(AForm) {}
  void showPopup() override;

 private:
  TFontWindow2& FForm;
};

// The real window for every text edit from now on (installed at start-up).
std::unique_ptr<ITextFontWindow> makeFontWindow2(TDrawWindow& AOwner);
void installFontWindow();

}  // namespace vg
