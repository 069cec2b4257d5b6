/*
 * Shows a gradient's attributes and reads them back from the controls. initView and attr are the
 * two directions of one mapping between SGradAttr and the widgets, so a change to one needs the
 * same change in the other. Edits go through ValueChange of the base class, which passes on only
 * senders it knows; that is why the combo box and buttons are registered with addReporter.
 */
#include "toolpalette/options/gradationFrame.h"

#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"
#include "ui/glyphManager.h"
#include "ui/imageButtons.h"

namespace vg {

// FCommands starts with the same two commands that are given to the list below, so a later change
// of one bit keeps the other.
TFrameOptGradation::TFrameOptGradation(QWidget* parent)
    : TOptionFrame(parent), FCommands((1u << ui::lvcSelect) | (1u << ui::lvcEditDialog)) {
  setObjectName(QStringLiteral("FFrameOptGradation"));
  resize(210, 150);
  FDrpGrad = new ui::TGradientListView(this);
  FDrpGrad->setObjectName(QStringLiteral("FDrpGrad"));
  FDrpGrad->SetListType(ui::lvDropMulti);
  FDrpGrad->SetSupportCommand({ui::lvcSelect, ui::lvcEditDialog});
  FDrpGrad->setGeometry(4, 4, 200, 32);
  cmbGrad = new QComboBox(this);
  cmbGrad->setObjectName(QStringLiteral("cmbGrad"));
  cmbGrad->addItems({QStringLiteral("線形"), QStringLiteral("放射系"), QStringLiteral("円形")});
  cmbGrad->setGeometry(4, 42, 76, 22);
  addReporter(cmbGrad);
  connect(cmbGrad, &QComboBox::currentIndexChanged, this, [this] { ValueChange(cmbGrad); });
  // Each button has a group of its own and may be released, so mirroring and endless repetition
  // can be set independently.
  const auto toggle = [this](const char* name, ui::TkXGlyphType glyph, const char16_t* hint,
                             Integer group, Integer left) {
    auto* b = new ui::TkXGlyphButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->SetGlyphType(glyph);
    b->setToolTip(QString::fromUtf16(hint));
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->setGeometry(left, 42, 24, 22);
    addReporter(b);
    b->SetOnDown([this, b](ui::TItemPicker*) { ValueChange(b); });
    return b;
  };
  FBtnReturn = toggle("FBtnReturn", ui::zgGradReturn, u"折り返して描画する", 1, 84);
  FBtnInfinit = toggle("FBtnInfinit", ui::zgGradInfinity, u"無限に繰り返す", 2, 110);
  chkRemind = addCheck("chkRemind", u"個別設定", u"個別に設定を適用する", 138, 44, false);
  // The order counts: Repeat() and Dens() find their rows as FRows[0] and FRows[1].
  addRow({"tbrRepeat", u"繰り返し", 1, 100, 1, "%1.0f", nullptr, u"繰り返し回数", 70});
  addRow({"tbrDens", u"不透明度", 1, 100, 100, "%1.0f", u"%", u"不透明度", 92});
  // The repeat slider has 10 at its middle.
  Repeat().num->SetUseCenter(true);
  Repeat().num->SetValueCenter(10);
  // Comes last, so that the slider positions are taken with the centre value already set.
  syncRows();
}

// The list is still alive here, as Qt deletes child widgets later, in the base destructor.
TFrameOptGradation::~TFrameOptGradation() { FDrpGrad->Detach(); }

void TFrameOptGradation::attachGrad(CGradMngr* mngr) { FDrpGrad->Attach(mngr); }

void TFrameOptGradation::setSupportEditDailog(Integer cmd, bool enb) {
  // A command outside 0 to 15 leaves the mask as it is. Command 3, for example, sets or clears
  // 0x8.
  if (cmd >= 0 && cmd <= 15) {
    if (enb) {
      FCommands |= 1u << cmd;
    } else {
      FCommands &= ~(1u << cmd);
    }
  }
  FDrpGrad->SetSupportCommand(ui::TListViewCommandTypes::FromBits(FCommands));
}

void TFrameOptGradation::initView(const SGradAttr& attr, bool remind) {
  if (!isVisible()) return;
  cmbGrad->setCurrentIndex(attr.gradType);
  FBtnReturn->SetDown(attr.gradMap == gmReturn);
  FBtnInfinit->SetDown(attr.gradRep == grEndless);
  Repeat().num->SetValue(Single(attr.gradRepCnt));
  chkRemind->setEnabled(remind);
  // Without remind the box is cleared as well as disabled, so attr() then returns enbAttr false.
  chkRemind->setChecked(remind && attr.enbAttr);
}

SGradAttr TFrameOptGradation::attr() const {
  SGradAttr a;
  a.enbAttr = chkRemind->isChecked();
  // The index is cast directly, so the combo items must stay in the order of eGradType. With no
  // selection the index is -1, which becomes 0.
  a.gradType = eGradType(std::max(0, cmbGrad->currentIndex()));
  a.gradMap = FBtnReturn->Down() ? gmReturn : gmNormal;
  a.gradRep = FBtnInfinit->Down() ? grEndless : grTimes;
  a.gradRepCnt = Integer(Repeat().num->Value());
  return a;
}

}  // namespace vg
