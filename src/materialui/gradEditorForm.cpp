/*
 * Edits one gradient at a time on a working copy that the list view hands out through AliasRef.
 * Selecting an entry runs ListViewChange, which loads the copy into the controls. A user's change
 * runs ValueChange, which writes to FGradEdit, refreshes the controls through GradEditChange, and
 * then copies name and stops back to the working copy and the preview. ApplyClick alone puts the
 * copy into the list's entry. FValueUpdate marks a programmatic update, so that controls being
 * filled do not report back as edits, and FDestroying stops the handlers during teardown.
 */
#include "materialui/gradEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/presetEditorHost.h"
#include "materialui/valueForms.h"
#include "profile/appProfile.h"
#include "ui/colorCell.h"
#include "ui/gradientEdit.h"
#include "ui/pathLabel.h"
#include "ui/presetPreview.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

TColorPickerValue pickerOf(Cardinal argb) { return Color32ToPickerValue(TColor32::fromBgra(argb)); }

// The owner is the action's QObject parent and deletes it. The object name goes through Latin-1
// and so has to stay plain ASCII, while the caption is UTF-8.
QAction* gradAction(QObject* owner, const char* name, const char* caption) {
  auto* a = new QAction(editorText(caption), owner);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QPushButton* gradButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(editorText(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// A swatch of the palette's foreground or background colour: a frame in the grey-text colour, a
// second one in the button face a pixel inside, then the colour.
class TGradColorBox : public QWidget {
 public:
  // The colour is taken once, here. A swatch does not follow a later change of the palette colour
  // while the editor is open.
  TGradColorBox(QWidget* parent, const char* name, Cardinal argb) : QWidget(parent), FColor(argb) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(16, 16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    const auto qc = [](TColor32 c) { return QColor(c.r, c.g, c.b); };
    p.setPen(qc(clGrayText32));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the -1. In the 16 by 16 box this frame covers pixels 0 to 15, the next one 1 to 14,
    // and the fill, which covers exactly its rectangle, 2 to 13.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(qc(clBtnFace32));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.fillRect(r.adjusted(2, 2, -2, -2), qc(TColor32::fromBgra(FColor)));
  }

 private:
  Cardinal FColor;
};

}  // namespace

// Works out which stop a colour command changes and which one it takes the colour from. Two joined
// stops are neighbours in the index, so the right neighbour of a pair lies two further on. With
// stops 2 and 3 joined and either one selected, d is 2: gcaLeft1 gives 2 from 1, gcaRight1 2 from
// 4, gcaLeft2 3 from 1 and gcaRight2 3 from 4. The indices are written even when the result is
// false, so a caller has to test the result before using them.
bool GradColorPair(const TGradientEdit& edit, TGradColorAction action, Integer& target,
                   Integer& source) {
  Integer d = edit.SelectIndex();
  // A selected right half is treated as its pair's left half, so both halves give the same answer.
  if (edit.GetUnion(d) == geuLeft) --d;
  const bool joinedRight = edit.GetUnion(d) == geuRight;
  switch (action) {
    case gcaLeft1:
      target = d, source = d - 1;
      break;
    case gcaRight1:
      target = d, source = joinedRight ? d + 2 : d + 1;
      break;
    case gcaLeft2:
      target = d + 1, source = d - 1;
      break;
    case gcaRight2:
      target = d + 1, source = d + 2;
      break;
  }
  // At either end of the gradient the neighbour does not exist: with stop 0 selected, gcaLeft1
  // gives source -1 and the command is refused.
  return edit.IsValidIndex(target) && edit.IsValidIndex(source);
}

// The controls have to exist before the first ListViewChange, which fills them. The list's handler
// is set only after Attach, so attaching does not run it, and the closing ListViewChange fills the
// controls whether or not SelectItem has notified. Without a manager the list stays unattached.
TFormGradEditor::TFormGradEditor(QWidget* parent, CGradMngr* gradients)
    : TFormPresetEditor(parent), FGradMngr(gradients) {
  setWindowTitle(editorText("グラデーションエディタ"));
  resize(720, 560);
  buildControls();
  FGradList = new TGradientListView(this);
  FGradList->setObjectName(QStringLiteral("GradList"));
  FGradList->SetListType(lvListS);
  FGradList->SetSupportCommand({lvcSelect, lvcDrag, lvcDrop});
  PlaceOnListBox(FGradList);
  FGradPreview = new TGradientPreview(this);
  FGradPreview->setObjectName(QStringLiteral("GradPreview"));
  PlaceOnPreviewBox(FGradPreview);
  if (FGradMngr != nullptr) FGradList->Attach(FGradMngr);
  FGradList->SetOnChange([this](QObject*) { ListViewChange(); });
  FGradList->SelectItem(FGradList->SelectIndex(), true);
  ListViewChange();
  UpdatePathLabel();
}

// The value rows are members and go before the child widgets, which the QWidget base deletes last.
// The callbacks are therefore cleared first, so that no late notification reaches a half-destroyed
// form. The list is detached from the gradient set and deleted here, while the form's members
// still exist.
TFormGradEditor::~TFormGradEditor() {
  FDestroying = true;
  for (TEditorValueRow* r : {&Repeat, &Position, &LOpaque, &ROpaque}) r->OnChange = nullptr;
  FGradEdit->SetOnChange(nullptr);
  FGradList->SetOnChange(nullptr);
  FGradList->Detach();
  delete FGradList;
  FGradList = nullptr;
}

void TFormGradEditor::buildControls() {
  auto* outer = new QVBoxLayout(EditArea);
  outer->setContentsMargins(0, 0, 0, 0);
  FGradEdit = new TGradientEdit(EditArea);
  FGradEdit->setObjectName(QStringLiteral("GradEdit"));
  FGradEdit->setMinimumHeight(40);
  FGradEdit->SetForeground(pickerOf(presetEditorHost().ForegroundColor()));
  FGradEdit->SetBackground(pickerOf(presetEditorHost().BackgroundColor()));
  // Set after the two palette colours, so giving them to the edit cannot reach ValueChange, which
  // uses the list that the constructor creates only after this method.
  FGradEdit->SetOnChange([this](TGradientEdit*) { ValueChange(FGradEdit); });
  outer->addWidget(FGradEdit);
  const QString f0 = QStringLiteral("%1.0f"), pct = QStringLiteral("%");

  auto* general = new QGroupBox(editorText("一般"), EditArea);
  general->setObjectName(QStringLiteral("GrpGeneral"));
  auto* g = new QGridLayout(general);
  auto* nameLabel = new QLabel(editorText("名前(&N)"), general);
  nameLabel->setObjectName(QStringLiteral("StaticName"));
  EdtName = new QLineEdit(general);
  EdtName->setObjectName(QStringLiteral("EdtName"));
  EdtName->setMaxLength(100);
  nameLabel->setBuddy(EdtName);
  g->addWidget(nameLabel, 0, 1);
  g->addWidget(EdtName, 0, 2, 1, 4);
  auto* typeLabel = new QLabel(editorText("種類(&S)"), general);
  CmbType = new QComboBox(general);
  CmbType->setObjectName(QStringLiteral("CmbType"));
  // The order is fixed: the item's index is cast to eGradType in ValueChange and back in
  // ListViewChange. A new or moved entry has to match the enumeration.
  for (const char* t : {"線形", "放射形", "円形"}) CmbType->addItem(editorText(t));
  typeLabel->setBuddy(CmbType);
  g->addWidget(typeLabel, 1, 1);
  g->addWidget(CmbType, 1, 2, 1, 2);
  Repeat.Build(general, g, 2, editorText("回数(&E)"), editorText("回"), QStringLiteral("%1.4g"),
               std::nullopt, false);
  ChkInfinity = new QCheckBox(editorText("無限(&I)"), general);
  ChkAround = new QCheckBox(editorText("往復(&T)"), general);
  ChkUnique = new QCheckBox(editorText("固有設定(&Q)"), general);
  ChkUnique->setObjectName(QStringLiteral("ChkUnique"));
  g->addWidget(ChkInfinity, 2, 4);
  g->addWidget(ChkAround, 3, 2);
  g->addWidget(ChkUnique, 3, 3, 1, 2);
  outer->addWidget(general);

  auto* point = new QGroupBox(editorText("制御点"), EditArea);
  point->setObjectName(QStringLiteral("GroupBox3"));
  auto* p = new QGridLayout(point);
  Position.Build(point, p, 0, editorText("位置(&P)"), pct, QStringLiteral("%1.4g"), std::nullopt,
                 false);
  DropPosition = gradButton(point, "DropPosition", "▼");
  DropPosition->setFixedWidth(24);
  p->addWidget(DropPosition, 0, 4);
  RadLFixed = new QRadioButton(editorText("固定色(&F)"), point);
  RadLFore = new QRadioButton(editorText("前景色(&O)"), point);
  RadLBack = new QRadioButton(editorText("背景色(&B)"), point);
  RadLFixed->setChecked(true);
  ColorCellL = new TPickerColorCell(point);
  ColorCellL->setObjectName(QStringLiteral("ColorCellL"));
  ColorCellL->setFixedSize(40, 24);
  const Cardinal fg = presetEditorHost().ForegroundColor(),
                 bg = presetEditorHost().BackgroundColor();
  auto* lSources = new QHBoxLayout;
  lSources->addWidget(RadLFore);
  lSources->addWidget(new TGradColorBox(point, "BoxFore1", fg));
  lSources->addWidget(RadLBack);
  lSources->addWidget(new TGradColorBox(point, "BoxBack1", bg));
  p->addWidget(RadLFixed, 1, 1);
  p->addWidget(ColorCellL, 1, 2);
  p->addLayout(lSources, 1, 3, 1, 2);
  LOpaque.Build(point, p, 2, editorText("不透明度(&T)"), pct, f0, std::nullopt);
  BtnCenter = gradButton(point, "BtnCenter", "区間の中央に移動(&M)");
  BtnUnionL = gradButton(point, "BtnUnionL", "左と結合(&L)");
  BtnUnionR = gradButton(point, "BtnUnionR", "右と結合(&R)");
  auto* pb = new QHBoxLayout;
  pb->addWidget(BtnCenter);
  pb->addWidget(BtnUnionL);
  pb->addWidget(BtnUnionR);
  p->addLayout(pb, 3, 1, 1, 4);
  outer->addWidget(point);

  auto* joined = new QGroupBox(editorText("結合点"), EditArea);
  joined->setObjectName(QStringLiteral("GrpRColor"));
  GrpRColor = joined;
  auto* r = new QGridLayout(joined);
  RadRFixed = new QRadioButton(editorText("固定色(&X)"), joined);
  RadRFore = new QRadioButton(editorText("前景色(&G)"), joined);
  RadRBack = new QRadioButton(editorText("背景色(&K)"), joined);
  RadRFixed->setChecked(true);
  ColorCellR = new TPickerColorCell(joined);
  ColorCellR->setObjectName(QStringLiteral("ColorCellR"));
  ColorCellR->setFixedSize(40, 24);
  DropColor = gradButton(joined, "DropColor", "▼");
  DropColor->setFixedWidth(24);
  auto* rSources = new QHBoxLayout;
  rSources->addWidget(RadRFore);
  rSources->addWidget(new TGradColorBox(joined, "BoxFore2", fg));
  rSources->addWidget(RadRBack);
  rSources->addWidget(new TGradColorBox(joined, "BoxBack2", bg));
  r->addWidget(RadRFixed, 0, 1);
  r->addWidget(ColorCellR, 0, 2);
  r->addLayout(rSources, 0, 3, 1, 2);
  r->addWidget(DropColor, 0, 5);
  ROpaque.Build(joined, r, 1, editorText("不透明度(&Y)"), pct, f0, std::nullopt);
  // Stays off until GradEditChange finds a joined pair, since this group edits the pair's right
  // half.
  joined->setEnabled(false);
  outer->addWidget(joined);

  auto* bottom = new QHBoxLayout;
  BtnDisunion = gradButton(EditArea, "BtnDisunion", "結合解除(&D)");
  BtnFlip = gradButton(EditArea, "BtnFlip", "位置を反転(&H)");
  BtnSplit = gradButton(EditArea, "BtnSplit", "右の区間を分割");
  bottom->addWidget(BtnDisunion);
  bottom->addWidget(BtnFlip);
  bottom->addWidget(BtnSplit);
  outer->addLayout(bottom);
  outer->addStretch(1);

  // Ranges and starting values go in before the handlers below are connected, so none of this
  // counts as an edit. Position and both opacities are shown in percent, while FGradEdit works
  // with 0 to 1.
  Repeat.Init(1, 500, 1);
  Position.Init(0, 100, 0);
  LOpaque.Init(0, 100, 100);
  ROpaque.Init(0, 100, 100);
  for (TEditorValueRow* row : {&Repeat, &Position, &LOpaque, &ROpaque}) {
    // The row's own address is the sender that ValueChange compares. The lambda copies the
    // pointer, because the loop variable is gone when the callback runs.
    row->OnChange = [this, row] { ValueChange(row); };
  }
  // textEdited, activated and clicked are raised by the user's action and not by setText,
  // setCurrentIndex or setChecked, so loading a gradient into these controls does not come back as
  // a change.
  connect(EdtName, &QLineEdit::textEdited, this, [this] { ValueChange(EdtName); });
  connect(CmbType, &QComboBox::activated, this, [this] { ValueChange(CmbType); });
  for (QCheckBox* c : {ChkInfinity, ChkAround, ChkUnique}) {
    connect(c, &QCheckBox::clicked, this, [this, c] { ValueChange(c); });
  }
  for (QRadioButton* b : {RadLFixed, RadLFore, RadLBack, RadRFixed, RadRFore, RadRBack}) {
    connect(b, &QRadioButton::clicked, this, [this, b] { ValueChange(b); });
  }
  ColorCellL->SetOnChange([this](QObject*) { ValueChange(ColorCellL); });
  ColorCellR->SetOnChange([this](QObject*) { ValueChange(ColorCellR); });
  // The edit does the move itself. FGradEdit as sender matches no branch of ValueChange, which
  // then just refreshes the controls and copies the stops to the working gradient. The commands
  // below end in the same way.
  connect(BtnCenter, &QPushButton::clicked, this, [this] {
    FGradEdit->MoveCenter();
    ValueChange(FGradEdit);
  });
  connect(BtnFlip, &QPushButton::clicked, this, [this] {
    FGradEdit->FlipPosition();
    ValueChange(FGradEdit);
  });

  // The actions.
  PopSplit = new QMenu(this);
  PopSplit->setObjectName(QStringLiteral("PopSplit"));
  for (Integer n = 2; n <= 10; ++n) {
    // The mnemonic has to differ for each count: "&10" would share the key 1, so ten uses its 0.
    const QString caption = n < 10 ? QStringLiteral("&%1").arg(n) : QStringLiteral("1&0");
    QAction* a = PopSplit->addAction(caption);
    a->setObjectName(QStringLiteral("ActSplit%1").arg(n));
    // Counts 2 to 10 are stored at 0 to 8; UpdateActions uses the same offset.
    ActSplitN[size_t(n - 2)] = a;
    connect(a, &QAction::triggered, this, [this, n] { SplitBy(n); });
  }
  PopSplit->addSeparator();
  ActSplit = PopSplit->addAction(editorText("カスタム(&C)..."));
  ActSplit->setObjectName(QStringLiteral("ActSplit"));
  connect(ActSplit, &QAction::triggered, this, [this] { SplitCustom(); });
  ActUnionL = gradAction(this, "ActUnionL", "左と結合(&L)");
  ActUnionR = gradAction(this, "ActUnionR", "右と結合(&R)");
  ActDisunion = gradAction(this, "ActDisunion", "結合解除(&D)");
  connect(ActUnionL, &QAction::triggered, this, [this] {
    FGradEdit->UnionLeft();
    ValueChange(FGradEdit);
  });
  connect(ActUnionR, &QAction::triggered, this, [this] {
    FGradEdit->UnionRight();
    ValueChange(FGradEdit);
  });
  connect(ActDisunion, &QAction::triggered, this, [this] {
    // The index is read before the pair is taken apart, and the stop after it is selected
    // afterwards. With 2 and 3 joined and 2 selected, stop 3 ends up selected.
    const Integer s = FGradEdit->SelectIndex();
    FGradEdit->DisUnion();
    FGradEdit->SetSelectIndex(s + 1);
    ValueChange(FGradEdit);
  });
  connect(BtnUnionL, &QPushButton::clicked, ActUnionL, &QAction::trigger);
  connect(BtnUnionR, &QPushButton::clicked, ActUnionR, &QAction::trigger);
  connect(BtnDisunion, &QPushButton::clicked, ActDisunion, &QAction::trigger);

  struct SColorActionRow {
    QAction** action;
    const char* name;
    const char* caption;
    TGradColorAction kind;
    bool exchange;
  };
  // Each row holds the address of an action member, which the loop below fills. The names ending
  // in 1 act on the shown stop, those ending in 2 on the stop after it, the right half of a joined
  // pair. Copy and exchange share the same kind and differ only in the flag.
  const SColorActionRow rows[] = {
      {&ActCopyL1, "ActCopyL1", "左の色をコピー(&L)", gcaLeft1, false},
      {&ActCopyR1, "ActCopyR1", "右の色をコピー(&R)", gcaRight1, false},
      {&ActExchangeL1, "ActExchangeL1", "左の色と入れ替え(&E)", gcaLeft1, true},
      {&ActExchangeR1, "ActExchangeR1", "右の色と入れ替え(&I)", gcaRight1, true},
      {&ActCopyL2, "ActCopyL2", "左の色をコピー(&L)", gcaLeft2, false},
      {&ActCopyR2, "ActCopyR2", "右の色をコピー(&R)", gcaRight2, false},
      {&ActExchangeL2, "ActExchangeL2", "左の色と入れ替え(&E)", gcaLeft2, true},
      {&ActExchangeR2, "ActExchangeR2", "右の色と入れ替え(&I)", gcaRight2, true},
  };
  for (const SColorActionRow& row : rows) {
    *row.action = gradAction(this, row.name, row.caption);
    // kind and exchange are captured by value, because the table is local and no longer exists
    // when an action is triggered.
    connect(*row.action, &QAction::triggered, this,
            [this, kind = row.kind, ex = row.exchange] { colorAction(kind, ex); });
  }
  PopPosition = new QMenu(this);
  PopPosition->addActions({ActCopyL1, ActCopyR1});
  PopPosition->addSeparator();
  PopPosition->addActions({ActExchangeL1, ActExchangeR1});
  PopColor = new QMenu(this);
  PopColor->addActions({ActCopyL2, ActCopyR2});
  PopColor->addSeparator();
  PopColor->addActions({ActExchangeL2, ActExchangeR2});
  // What a command may do depends on the selected stop, so the enabled states are worked out anew
  // each time one of the menus opens.
  for (QMenu* m : {PopSplit, PopPosition, PopColor}) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  }
  connect(DropPosition, &QPushButton::clicked, this, [this] {
    PopPosition->popup(DropPosition->mapToGlobal(QPoint(0, DropPosition->height())));
  });
  connect(DropColor, &QPushButton::clicked, this,
          [this] { PopColor->popup(DropColor->mapToGlobal(QPoint(0, DropColor->height()))); });
  connect(BtnSplit, &QPushButton::pressed, this, [this] {
    if (BtnSplit->isEnabled())
      PopSplit->popup(BtnSplit->mapToGlobal(QPoint(0, BtnSplit->height())));
  });
}

// The stop that the control point group shows: the selected one or, when that is the right half of
// a joined pair, the left half before it. GradEditChange can then take the other half as the next
// index.
Integer TFormGradEditor::shownStop() const {
  Integer d = FGradEdit->SelectIndex();
  if (FGradEdit->GetUnion(d) == geuLeft) --d;
  return d;
}

void TFormGradEditor::UpdateActions() {
  const Integer s = FGradEdit->SelectIndex();
  for (Integer n = 2; n <= 10; ++n) ActSplitN[size_t(n - 2)]->setEnabled(FGradEdit->CanSplit(s, n));
  // The custom split needs room for at least the smallest split, into two.
  ActSplit->setEnabled(FGradEdit->CanSplit(s, 2));
  ActUnionL->setEnabled(FGradEdit->CanUnionLeft(s));
  ActUnionR->setEnabled(FGradEdit->CanUnionRight(s));
  ActDisunion->setEnabled(FGradEdit->GetUnion(s) != geuNone);
  // Only the result of GradColorPair matters here; the indices are discarded and worked out again
  // when the command runs.
  Integer t, src;
  ActCopyL1->setEnabled(GradColorPair(*FGradEdit, gcaLeft1, t, src));
  ActExchangeL1->setEnabled(ActCopyL1->isEnabled());
  ActCopyR1->setEnabled(GradColorPair(*FGradEdit, gcaRight1, t, src));
  ActExchangeR1->setEnabled(ActCopyR1->isEnabled());
  ActCopyL2->setEnabled(GradColorPair(*FGradEdit, gcaLeft2, t, src));
  ActCopyR2->setEnabled(GradColorPair(*FGradEdit, gcaRight2, t, src));
  ActExchangeL2->setEnabled(true);
  ActExchangeR2->setEnabled(true);
}

void TFormGradEditor::colorAction(TGradColorAction action, bool exchange) {
  Integer target, source;
  // Checked here as well, because an enabled menu item does not by itself mean that both stops
  // exist.
  if (!GradColorPair(*FGradEdit, action, target, source)) return;
  if (exchange) {
    FGradEdit->ExchangeColor(target, source);
  } else {
    FGradEdit->CopyColor(target, source);
  }
  ValueChange(FGradEdit);
}

void TFormGradEditor::SplitBy(Integer count) {
  // A refused split changes nothing, so it must not enable the OK button through ValueChange.
  if (!FGradEdit->Split(FGradEdit->SelectIndex(), count)) return;
  ValueChange(FGradEdit);
}

void TFormGradEditor::SplitCustom() {
  Integer count = 0;
  // The second argument is the number of stops that can still be added, the upper bound known
  // here. SplitBy still has the last word, as Split may refuse the count.
  if (!AskSplitCount(count, FGradEdit->Capacity() - FGradEdit->Count())) return;
  SplitBy(count);
}

// Loads the list's working copy into the controls. FValueUpdate is held throughout, so the rows
// and the edit can notify without ValueChange writing half-loaded values back into the copy.
// Without a working copy the preview is cleared, and name and flip are disabled.
void TFormGradEditor::ListViewChange() {
  if (FDestroying) return;
  CGradObj* work = FGradList->AliasRef();
  BtnFlip->setEnabled(work != nullptr);
  EdtName->setEnabled(work != nullptr);
  FValueUpdate = true;
  if (work != nullptr) {
    FGradPreview->SetGradient(work, work->attr());
    if (std::unique_ptr<CColorSlotGroup> packed = work->crsg().makePacked()) {
      EdtName->setText(QString::fromStdString(packed->name()));
      FGradEdit->SetColorSlotGroup(*packed);
    }
    const SGradAttr& a = work->attr();
    ChkUnique->setChecked(a.enbAttr);
    CmbType->setCurrentIndex(Integer(a.gradType));
    ChkAround->setChecked(a.gradMap == gmReturn);
    ChkInfinity->setChecked(a.gradRep == grEndless);
    Repeat.SetValue(Single(a.gradRepCnt));
  } else {
    FGradPreview->SetGradient(nullptr, initGradAttr());
  }
  GradEditChange();
  FValueUpdate = false;
  // What has just been loaded equals the list's entry, so there is nothing to apply yet.
  ButtonOK->setEnabled(false);
  UpdatePathLabel();
}

// The common end of every edit. sender is an identity only, compared by address, so callers have
// to pass the pointer in the type the member has; a cast to a second base class such as
// QPaintDevice could shift the address and miss the branch. EdtName and FGradEdit have no branch
// and go straight to the common part. Calls made while FValueUpdate is set are dropped, which
// breaks the loop between the controls and the edit.
void TFormGradEditor::ValueChange(const void* sender) {
  if (FValueUpdate || FDestroying) return;
  FValueUpdate = true;
  const Integer s = FGradEdit->SelectIndex();
  bool needsApply = true;
  if (sender == &Position) {
    FGradEdit->SetPosition(Position.Value() / 100, s);
  } else if (sender == ColorCellL) {
    FGradEdit->SetColor(ColorCellL->SelectColor(), s);
  } else if (sender == RadLFixed) {
    // The stop changes to a fixed colour first and then gets the one in the cell, so it takes the
    // colour the user sees beside the button.
    ColorCellL->setEnabled(true);
    FGradEdit->SetType(gepCustom, s);
    FGradEdit->SetColor(ColorCellL->SelectColor(), s);
  } else if (sender == RadLFore || sender == RadLBack) {
    ColorCellL->setEnabled(false);
    FGradEdit->SetType(sender == RadLFore ? gepForeground : gepBackground, s);
  } else if (sender == &LOpaque) {
    FGradEdit->SetOpaque(LOpaque.Value() / 100, s);
  } else if (sender == ColorCellR) {
    // The second group edits the right half of the pair, hence s + 1 in these branches.
    FGradEdit->SetColor(ColorCellR->SelectColor(), s + 1);
  } else if (sender == RadRFixed) {
    ColorCellR->setEnabled(true);
    FGradEdit->SetType(gepCustom, s + 1);
    FGradEdit->SetColor(ColorCellR->SelectColor(), s + 1);
  } else if (sender == RadRFore || sender == RadRBack) {
    ColorCellR->setEnabled(false);
    FGradEdit->SetType(sender == RadRFore ? gepForeground : gepBackground, s + 1);
  } else if (sender == &ROpaque) {
    FGradEdit->SetOpaque(ROpaque.Value() / 100, s + 1);
  } else if (sender == CmbType || sender == ChkAround || sender == &Repeat ||
             sender == ChkInfinity || sender == ChkUnique) {
    SGradAttr a;
    a.enbAttr = ChkUnique->isChecked();
    // currentIndex is -1 when nothing is chosen; the first type is used then.
    a.gradType = eGradType(std::max(CmbType->currentIndex(), 0));
    a.gradMap = ChkAround->isChecked() ? gmReturn : gmNormal;
    a.gradRep = ChkInfinity->isChecked() ? grEndless : grTimes;
    // Rounds the fractional row value to a whole count: 2.4 becomes 2 and 2.5 becomes 3.
    a.gradRepCnt = Integer(std::trunc(double(Repeat.Value()) + 0.5));
    FGradList->SetAliasAttr(a);
    if (!a.enbAttr) FGradList->SetCommonAttr(a);
    // Settings without the unique flag go to the list's common attributes at once, so they leave
    // the OK button as it was. Switching the flag itself always needs an apply, in either
    // direction, since it belongs to the gradient.
    needsApply = a.enbAttr || sender == ChkUnique;
  }
  GradEditChange();
  // A change can switch the button on but not off; it stays on until ApplyClick or another
  // selection clears it.
  ButtonOK->setEnabled(ButtonOK->isEnabled() || needsApply);
  if (CGradObj* work = FGradList->AliasRef()) {
    work->crsg().setName(EdtName->text().toStdString());
    // The preview is set after the name and stops have been copied, so that it shows the state
    // just edited.
    FGradEdit->GetColorSlotGroup(work->crsg());
    FGradPreview->SetGradient(work, work->attr());
  }
  FValueUpdate = false;
}

void TFormGradEditor::GradEditChange() {
  // Both callers already hold the flag, so the former state is restored at the end instead of
  // false. Clearing it here would let the rest of their work come back as edits.
  const bool held = FValueUpdate;
  FValueUpdate = true;
  const Integer d = shownStop();
  const bool valid = FGradEdit->IsValidIndex(d);
  const bool movable = valid && FGradEdit->CanMove(d);
  Position.SetEnabled(movable);
  DropPosition->setEnabled(valid);
  BtnCenter->setEnabled(movable);
  LOpaque.SetEnabled(valid);
  for (QRadioButton* b : {RadLFixed, RadLFore, RadLBack}) b->setEnabled(valid);
  BtnUnionL->setEnabled(FGradEdit->CanUnionLeft(FGradEdit->SelectIndex()));
  BtnUnionR->setEnabled(FGradEdit->CanUnionRight(FGradEdit->SelectIndex()));
  if (valid) {
    Single lo = 0, hi = 1;
    FGradEdit->GetRange(lo, hi, d);
    // An empty range is narrowed to the present position, so the row cannot move the stop.
    if (hi < lo) lo = hi = FGradEdit->GetPosition(d);
    // The limits go in before the value, so that it is set against this stop's range and not the
    // previous one's. A stop at 0.4 that may move from 0.25 to 0.75 gives 25, 75 and 40.
    Position.Num.SetValueMin(lo * 100);
    Position.Num.SetValueMax(hi * 100);
    Position.SetValue(FGradEdit->GetPosition(d) * 100);
    LOpaque.SetValue(FGradEdit->GetOpaque(d) * 100);
    const TGradientEditPosType type = FGradEdit->GetType(d);
    RadLFixed->setChecked(type == gepCustom);
    RadLFore->setChecked(type == gepForeground);
    RadLBack->setChecked(type == gepBackground);
    ColorCellL->SetSelectColor(FGradEdit->GetColor(d));
    // The cell shows the colour for every type but can be edited only for a fixed one; the palette
    // supplies the others.
    ColorCellL->setEnabled(type == gepCustom);
  }
  // geuRight means joined with the following stop, so d + 1 is the other half in the block below.
  const bool joined = valid && FGradEdit->GetUnion(d) == geuRight;
  GrpRColor->setEnabled(joined);
  BtnDisunion->setEnabled(joined);
  DropColor->setEnabled(joined);
  if (joined) {
    ROpaque.SetValue(FGradEdit->GetOpaque(d + 1) * 100);
    const TGradientEditPosType type = FGradEdit->GetType(d + 1);
    RadRFixed->setChecked(type == gepCustom);
    RadRFore->setChecked(type == gepForeground);
    RadRBack->setChecked(type == gepBackground);
    ColorCellR->SetSelectColor(FGradEdit->GetColor(d + 1));
    ColorCellR->setEnabled(type == gepCustom);
  }
  FValueUpdate = held;
}

void TFormGradEditor::ApplyClick() {
  if (FDestroying) return;
  TFormPresetEditor::ApplyClick();
  CGradObj* work = FGradList->AliasRef();
  const Integer sel = FGradList->SelectIndex();
  if (work != nullptr && FGradList->IsValidIndex(sel)) {
    // A separate object is built from the attributes and the packed stops, and the list's entry is
    // replaced by it. The working copy stays in place for further editing.
    CGradObj applied;
    applied.copyGradAttr(work->attr());
    if (std::unique_ptr<CColorSlotGroup> packed = work->crsg().makePacked()) {
      packed->CopyAll(&applied.crsg());
      // Replacing the entry may notify; the flag keeps ValueChange from taking that for a user's
      // edit.
      FValueUpdate = true;
      FGradList->SetItem(sel, applied);
      FValueUpdate = false;
    }
  }
  FGradList->UpdateDisplayPosition(true);
  FGradList->DrawItems(true);
  FGradList->update();
  ButtonOK->setEnabled(false);
  if (FGradMngr != nullptr) FGradMngr->SetModified(true);
  UpdatePathLabel();
}

// The list's display type is restored from the profile here and stored again in EndEdit, so it
// carries over from one session of the editor to the next.
void TFormGradEditor::BeginEdit() { RestoreListType(*FGradList, appProfile().EdtGradListType); }

void TFormGradEditor::EndEdit() { appProfile().EdtGradListType = Integer(FGradList->ListType()); }

TkXListView* TFormGradEditor::CurrentListView() const { return FGradList; }

// Without a manager the path is empty, and UpdatePathLabel shows it as unmodified.
std::string TFormGradEditor::CurrentPath() const {
  return FGradMngr != nullptr ? FGradMngr->LastPath() : std::string();
}

void TFormGradEditor::UpdatePathLabel() {
  ShowSetPath(CurrentPath(), FGradMngr != nullptr && FGradMngr->Modified());
}

void TFormGradEditor::MenuSetClick(QAction* sender) { RunSetMenu(FGradMngr, FGradList, sender); }

// The host's gradient set comes first, and the calling list's manager is used only when the host
// has none. origin may be null; with neither source the editor opens on an unattached list. The
// result is true only when ShowModal returns kPresetEditorClosed.
bool ShowGradEditor(TGradientListView* origin) {
  CGradMngr* gradients = presetEditorHost().GradientSet();
  if (gradients == nullptr && origin != nullptr) gradients = origin->Manager();
  TFormGradEditor form(nullptr, gradients);
  return form.ShowModal() == kPresetEditorClosed;
}

}  // namespace vg::ui
