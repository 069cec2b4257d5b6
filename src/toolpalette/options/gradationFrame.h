// The gradient tool's option frame: the gradient chosen in a drop-down list over the palette's
// gradient set, its shape (linear, radial, circular), mirrored and endless repetition, the
// repeat count, whether these attributes are kept per gradient, and the tool opacity. Edits
// are reported once each with the changed control as the sender.
#pragma once

#include <QComboBox>

#include "core/gradationSource.h"
#include "toolpalette/options/optionFrame.h"

namespace vg {

class CGradMngr;

namespace ui {
class TGradientListView;
class TkXGlyphButton;
}  // namespace ui

class TFrameOptGradation : public TOptionFrame {
 public:
  explicit TFrameOptGradation(QWidget* parent);
  ~TFrameOptGradation() override;
  // The drop-down shows the gradient set.
  void attachGrad(CGradMngr* mngr);
  // Shows the attributes (only while the frame is visible); remind: whether they may be kept
  // per gradient.
  void initView(const SGradAttr& attr, bool remind);
  // Sets (enb) or clears the list command cmd (up to 15) and applies the commands.
  void setSupportEditDailog(Integer cmd, bool enb);
  void setToolDens(Single v) { Dens().num->SetValue(v); }
  // The attributes the controls show.
  SGradAttr attr() const;
  SOptionRow& Repeat() const { return *FRows[0]; }
  SOptionRow& Dens() const { return *FRows[1]; }
  ui::TGradientListView* FDrpGrad;
  QComboBox* cmbGrad;
  ui::TkXGlyphButton* FBtnReturn;
  ui::TkXGlyphButton* FBtnInfinit;
  QCheckBox* chkRemind;

 private:
  Cardinal FCommands;
};

}  // namespace vg
