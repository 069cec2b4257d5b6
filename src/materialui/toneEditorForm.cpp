/*
 * Edits the patterns of a tone set through a candidate, FToneObj, that stays apart from the list
 * until it is applied. ListViewChange loads the selected item into the controls, ValueChange
 * builds a new candidate from them, setCandidate previews it and enables OK, and ApplyClick puts a
 * copy in place of the selected item. FIsPat8Tone decides whether the candidate is a computed tone
 * or a pattern made from the bitmap in FToneCh. FValueUpdate stops the controls from calling back
 * while code sets them, and FApplying does the same for the list.
 */
#include "materialui/toneEditorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "files/imageFile.h"
#include "materials/toneMngr.h"
#include "materialui/editorTexts.h"
#include "materialui/presetEditorHost.h"
#include "materialui/toneListView.h"
#include "platform/warning.h"
#include "profile/appProfile.h"
#include "ui/numEdit.h"
#include "ui/pathLabel.h"
#include "ui/presetPreview.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// clang-format off
constexpr const char* kTonePatTypes[tptMaxNum] = {
    "円(網点)", "円(単純)", "円(コサイン)", "線", "線(X)", "線(Y)", "スクエア", "クロス",
    "ダイヤモンド", "菱形"};
// clang-format on
constexpr const char16_t* kStrDegreeSign = u"°";  // 65096

Cardinal neutralColor() { return clGrayText32.bgra() | 0xFF000000u; }

// The defaults of the pattern values: spacing 8, density 10, angle 0, blur 10.
constexpr Single kDefaultSpacing = 8, kDefaultDensity = 10, kDefaultDegree = 0, kDefaultBlur = 10;

// Adds a half and cuts toward zero: 2.4 gives 2 and 2.5 gives 3. This rounds halves up for the
// values used here, which start at 0 or above.
Integer truncHalfUp(Single v) { return Integer(std::trunc(double(v) + 0.5)); }

// The candidate's scale range: from min(zoom minimum, 100) to its maximum kept to 100 .. 200.
sRange scaleRangeOf(const CPat8& p) {
  sRange r;
  p.getZoomRange(&r);
  // 100 is always inside the result: a range of 150 to 400 becomes 100 to 200, and 20 to 80
  // becomes 20 to 100.
  return {std::min(r.min, 100), std::clamp(r.max, 100, 200)};
}

}  // namespace

// Draws the channel centred on the background, shrunk to fit but never enlarged, and inverted so
// that high channel values appear dark. If either side is empty, only the background is filled.
void drawToneBitmapPreview(TMTC& work, const TChannel& image, Cardinal background) {
  work.fillAll(background);
  const Integer cw = image.Width(), ch = image.Height();
  const Integer ww = work.Width(), wh = work.Height();
  if (cw <= 0 || ch <= 0 || ww <= 0 || wh <= 0) return;
  Integer dw = cw, dh = ch;
  if (cw > ww || ch > wh) {
    // Cross-multiplied comparison of the two aspect ratios, without division. An image of 400 x
    // 200 in a 100 x 100 area gives 20000 < 40000, so the width is the limit and the result is 100
    // x 50.
    if (ch * ww < cw * wh) {
      dw = ww;
      dh = ch * ww / cw;
    } else {
      dw = cw * wh / ch;
      dh = wh;
    }
  }
  // Integer division can bring a thin image to zero: 1000 x 1 in 100 x 100 gives a height of 0,
  // which would divide by zero in the step below.
  dw = std::max(dw, 1);
  dh = std::max(dh, 1);
  const Integer ox = (ww - dw) / 2, oy = (wh - dh) / 2;
  // Steps in 1/1024 pixel: one display pixel and a quarter of it.
  const Integer stepX = Integer((int64_t(cw) << 10) / dw),
                stepY = Integer((int64_t(ch) << 10) / dh);
  for (Integer y = 0; y < dh; ++y) {
    for (Integer x = 0; x < dw; ++x) {
      Cardinal sum = 0;
      for (Integer j = 0; j < 4; ++j) {
        // Four sample rows per display pixel, spread over the source rows it covers. Shrinking 400
        // to 100 gives a step of 4096, so pixel 3 with j = 2 reads (12288 + 2048) >> 10 = 14. At
        // full size the step is 1024 and all four samples hit the same pixel, so the image is
        // copied exactly.
        const Integer sy = std::clamp((y * stepY + j * stepY / 4) >> 10, 0, ch - 1);
        for (Integer i = 0; i < 4; ++i) {
          const Integer sx = std::clamp((x * stepX + i * stepX / 4) >> 10, 0, cw - 1);
          sum += *image.at(sx, sy);
        }
      }
      // Sixteen samples add up to at most 4080, so the mean stays within 0 to 255. A channel value
      // of 255 comes out black.
      const Cardinal g = 255 - sum / 16;
      work.seekPixel(ox + x, oy + y)->setWord(0xFF000000u | g << 16 | g << 8 | g);
    }
  }
}

TFormToneEditor::TFormToneEditor(QWidget* parent, CToneMngr* tones)
    : TFormPresetEditor(parent), FToneMngr(tones) {
  setWindowTitle(editorText("トーンエディタ"));
  resize(640, 540);
  auto* outer = new QVBoxLayout(EditArea);
  outer->setContentsMargins(0, 0, 0, 0);
  const QString f0 = QStringLiteral("%1.0f"), px = QStringLiteral("px"), pct = QStringLiteral("%");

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
  g->addWidget(EdtName, 0, 2, 1, 3);
  Scale.Build(general, g, 1, editorText("拡大(&S)"), pct, f0, std::nullopt, false);
  Left.Build(general, g, 2, editorText("左(&L)"), px, f0, std::nullopt, false);
  Top.Build(general, g, 3, editorText("上(&T)"), px, f0, std::nullopt, false);
  ChkInvert = new QCheckBox(editorText("色調反転(&I)"), general);
  ChkInvert->setObjectName(QStringLiteral("ChkInvert"));
  g->addWidget(ChkInvert, 4, 1, 1, 3);
  outer->addWidget(general);

  const SEditorImageGroup bitmap =
      buildEditorImageGroup(EditArea, "画像から作成(&E)", "取り込み解除(&R)");
  BoxShape = bitmap.Box;
  BtnShapeLoad = bitmap.Load;
  BtnShapeCreate = bitmap.Create;
  BtnShapeRemove = bitmap.Remove;
  BtnShapeRemove->setEnabled(false);
  outer->addWidget(bitmap.Group);

  auto* pattern = new QGroupBox(editorText("パターン"), EditArea);
  pattern->setObjectName(QStringLiteral("GrpPattern"));
  auto* pl = new QGridLayout(pattern);
  LblType = new QLabel(editorText("種類(&Y)"), pattern);
  CmbType = new QComboBox(pattern);
  CmbType->setObjectName(QStringLiteral("CmbType"));
  // The entry order is the pattern number: ValueChange stores currentIndex as attr.pattern and
  // ListViewChange selects by it.
  for (const char* t : kTonePatTypes) CmbType->addItem(editorText(t));
  LblType->setBuddy(CmbType);
  pl->addWidget(LblType, 0, 1);
  pl->addWidget(CmbType, 0, 2, 1, 3);
  LineWidth.Build(pattern, pl, 1, editorText("線間隔(&W)"), px, QStringLiteral("%1.4g"),
                  std::nullopt);
  Density.Build(pattern, pl, 2, editorText("濃度(&D)"), pct, f0, std::nullopt);
  Degree.Build(pattern, pl, 3, editorText("角度(&G)"), QString::fromUtf16(kStrDegreeSign), f0,
               std::nullopt);
  Blur.Build(pattern, pl, 4, editorText("ぼかし(&B)"), pct, f0, std::nullopt);
  ChkAutoName = new QCheckBox(editorText("名前の自動生成(&U)"), pattern);
  ChkAutoName->setObjectName(QStringLiteral("ChkAutoName"));
  pl->addWidget(ChkAutoName, 5, 1, 1, 3);
  outer->addWidget(pattern);
  outer->addStretch(1);

  // The limits of these first three rows are only a start; ListViewChange and
  // followCandidateRanges replace them with those of the actual pattern.
  Scale.Init(1, 200, 100);
  Left.Init(0, 99, 0);
  Top.Init(0, 99, 0);
  LineWidth.Init(4, 128, kDefaultSpacing);
  Density.Init(1, 99, kDefaultDensity);
  Degree.Init(0, 90, kDefaultDegree);
  Blur.Init(0, 40, kDefaultBlur);
  for (TEditorValueRow* r : {&Scale, &Left, &Top, &LineWidth, &Density, &Degree, &Blur}) {
    r->OnChange = [this, r] { ValueChange(r); };
  }
  // textEdited fires for typing but not for setText, so writing a generated name does not count as
  // the user naming the tone. The toggled and index signals below do fire on code changes, which
  // is why ValueChange needs its FValueUpdate guard.
  connect(EdtName, &QLineEdit::textEdited, this, [this] { ValueChange(EdtName); });
  connect(ChkInvert, &QCheckBox::toggled, this, [this] { ValueChange(ChkInvert); });
  connect(ChkAutoName, &QCheckBox::toggled, this, [this] { ValueChange(ChkAutoName); });
  connect(CmbType, &QComboBox::currentIndexChanged, this, [this] { ValueChange(CmbType); });
  connect(BtnShapeLoad, &QPushButton::clicked, this, [this] { BtnShapeLoadClick(); });
  connect(BtnShapeCreate, &QPushButton::clicked, this, [this] { BtnShapeCreateClick(); });
  connect(BtnShapeRemove, &QPushButton::clicked, this, [this] { BtnShapeRemoveClick(); });

  BtnShapeCreate->setEnabled(presetEditorHost().HasDocument());
  // Without a manager the factory returns null, and ValueChange then keeps the candidate it has.
  FToneFactory = [this](const SToneAttr& attr) -> std::unique_ptr<CPat8Tone> {
    return FToneMngr != nullptr ? FToneMngr->createTone(attr, true, nullptr) : nullptr;
  };
  // The first candidate: a round tone of 10 % at 300 dpi and 55 lines.
  SToneAttr first;
  first.pattern = tptRound;
  first.dpi = 300;
  first.line = 55;
  first.percent = 10;
  first.degree = 0;
  first.band = 10;
  first.genName = true;
  FToneObj = FToneFactory(first);
  FToneCh = std::make_unique<TChannel>();

  FToneList = new TToneListView(this);
  FToneList->setObjectName(QStringLiteral("ToneList"));
  FToneList->SetListType(lvListS);
  FToneList->SetSupportCommand({lvcSelect, lvcDrag, lvcDrop});
  PlaceOnListBox(FToneList);
  FTonePreview = new TTonePreview(this);
  FTonePreview->setObjectName(QStringLiteral("TonePreview"));
  PlaceOnPreviewBox(FTonePreview);
  if (FToneMngr != nullptr) FToneList->Attach(FToneMngr);
  // Connected only after the preview exists and the set is attached, because ListViewChange uses
  // both the list and FTonePreview.
  FToneList->SetOnChange([this](QObject*) { ListViewChange(); });
  FWorkTC.Resize(BoxShape->width() - 4, BoxShape->height() - 4);
  clearBitmapPreview();

  CmbType->setCurrentIndex(0);
  FToneList->SelectItem(FToneList->SelectIndex(), true);
  // Called directly so that the controls are filled whether or not SelectItem reported a change.
  ListViewChange();
  UpdatePathLabel();
}

TFormToneEditor::~TFormToneEditor() {
  // From here on ListViewChange returns at once, so taking the list apart cannot load controls or
  // build a candidate.
  FApplying = true;
  for (TEditorValueRow* r : {&Scale, &Left, &Top, &LineWidth, &Density, &Degree, &Blur}) {
    r->OnChange = nullptr;
  }
  FToneList->SetOnChange(nullptr);
  // The set is unbound before the list is deleted. The deletion happens here because Qt would
  // otherwise delete the child only after this form's own members are gone.
  FToneList->Detach();
  delete FToneList;
  FToneList = nullptr;
}

// The tone controls and the remove button are opposites: a bitmap pattern can be removed but has
// no type, spacing, density, angle or blur. Name, scale, offset and inversion apply to both kinds
// and are left alone.
void TFormToneEditor::enableToneControls(bool on) {
  LblType->setEnabled(on);
  CmbType->setEnabled(on);
  for (TEditorValueRow* r : {&LineWidth, &Density, &Degree, &Blur}) r->SetEnabled(on);
  ChkAutoName->setEnabled(on);
  BtnShapeRemove->setEnabled(!on);
}

// Clears the picture only; FToneCh keeps its channel.
void TFormToneEditor::clearBitmapPreview() {
  if (FWorkTC.isEnable()) FWorkTC.fillAll(neutralColor());
  BoxShape->SetPicture(nullptr);
}

void TFormToneEditor::drawBitmapPreview() {
  if (!FWorkTC.isEnable() || !FToneCh || !FToneCh->isEnable()) return;
  drawToneBitmapPreview(FWorkTC, *FToneCh, neutralColor());
  BoxShape->SetPicture(&FWorkTC);
}

// Sets the limits of scale and offset from the candidate. The offset minimum stays at the 0 given
// in the constructor.
void TFormToneEditor::followCandidateRanges() {
  if (!FToneObj) return;
  const sRange r = scaleRangeOf(*FToneObj);
  Scale.Num.SetValueMin(Single(r.min));
  Scale.Num.SetValueMax(Single(r.max));
  sSize ofs;
  FToneObj->getOfsSize(&ofs);
  Left.Num.SetValueMax(Single(ofs.x));
  Top.Num.SetValueMax(Single(ofs.y));
}

QString TFormToneEditor::GeneratedName() const {
  const QString shape = QString::fromStdString(getTonePatTypeName(CmbType->currentIndex()));
  // Four significant digits, so 8 stays "8" and 12.3456 becomes "12.35". The whole name for
  // spacing 8, angle 0, density 10 and blur 10 is the shape followed by "8px 0° 10, 10%"; the last
  // three values are cut, not rounded.
  const QString spacing = QString::asprintf("%1.4g", double(LineWidth.Value()));
  return QStringLiteral("%1 %2px %3%4 %5, %6%")
      .arg(shape, spacing)
      .arg(Integer(std::trunc(Degree.Value())))
      .arg(QString::fromUtf16(kStrDegreeSign))
      .arg(Integer(std::trunc(Density.Value())))
      .arg(Integer(std::trunc(Blur.Value())));
}

void TFormToneEditor::ListViewChange() {
  // ApplyClick deletes and reinserts the selected item; reacting to those steps would load another
  // item over the candidate.
  if (FApplying || FToneList == nullptr) return;
  CPat8* item = FToneList->GetSelectItemRef();
  FTonePreview->SetTone(item);
  auto* tone = dynamic_cast<CPat8Tone*>(item);
  FIsPat8Tone = tone != nullptr;
  // Raised before the first control is set. Otherwise each setter would call ValueChange and build
  // a candidate from half-loaded controls.
  FValueUpdate = true;
  enableToneControls(FIsPat8Tone);
  if (tone != nullptr) {
    const SToneAttr& a = tone->toneAttr;
    CmbType->setCurrentIndex(std::clamp(a.pattern, 0, Integer(tptMaxNum) - 1));
    // The spacing in pixels is dpi divided by line, so 320 and 40 give 8. ValueChange writes the
    // same ratio back with line fixed at 40. A line of 0 would divide by zero and takes the
    // default.
    LineWidth.SetValue(a.line != 0 ? a.dpi / a.line : kDefaultSpacing);
    Density.SetValue(a.percent);
    Degree.SetValue(a.degree);
    Blur.SetValue(Single(a.band));
    EdtName->setText(QString::fromStdString(tone->Fname));
    ChkAutoName->setChecked(a.genName);
  } else {
    clearBitmapPreview();
    if (const CPat8* work = FToneList->AliasRef(); work != nullptr && work->FPattern != nullptr) {
      // A copy of the item's channel, from which ValueChange can rebuild the pattern without
      // touching the item.
      FToneCh = std::make_unique<TChannel>(*work->FPattern);
      drawBitmapPreview();
      EdtName->setText(QString::fromStdString(work->Fname));
    }
    CmbType->setCurrentIndex(0);
    LineWidth.SetValue(kDefaultSpacing);
    Density.SetValue(kDefaultDensity);
    Degree.SetValue(kDefaultDegree);
    Blur.SetValue(kDefaultBlur);
    ChkAutoName->setChecked(false);
  }
  if (item != nullptr) {
    // Limits go in before the values, so each value meets the range of its own item and not that
    // of the previous one.
    const sRange r = scaleRangeOf(*item);
    Scale.Num.SetValueMin(Single(r.min));
    Scale.Num.SetValueMax(Single(r.max));
    Scale.SetValue(Single(item->zoom));
    sSize ofs;
    item->getOfsSize(&ofs);
    Left.Num.SetValueMax(Single(ofs.x));
    Top.Num.SetValueMax(Single(ofs.y));
    Left.SetValue(Single(item->ofs.x));
    Top.SetValue(Single(item->ofs.y));
    ChkInvert->setChecked(item->Fnega);
  }
  FValueUpdate = false;
  // The candidate becomes the item as the controls show it; nothing to apply yet.
  ValueChange(nullptr);
  BoxShape->update();
  // Has to come last, since the ValueChange call above can reach setCandidate, which enables OK.
  ButtonOK->setEnabled(false);
}

// Takes ownership of a candidate that must not be null. The ranges are updated first, so scale and
// offset are read from rows that already have the new limits.
void TFormToneEditor::setCandidate(std::unique_ptr<CPat8> candidate) {
  FToneObj = std::move(candidate);
  followCandidateRanges();
  FToneObj->Fnega = ChkInvert->isChecked();
  FToneObj->ofs = {truncHalfUp(Left.Value()), truncHalfUp(Top.Value())};
  FToneObj->zoom = truncHalfUp(Scale.Value());
  FTonePreview->SetTone(FToneObj.get());
  ButtonOK->setEnabled(true);
}

void TFormToneEditor::ValueChange(const void* sender) {
  // Also ends the nested calls caused by the setChecked, setText and range changes made below.
  if (FValueUpdate) return;
  FValueUpdate = true;
  // Typing a name turns automatic naming off; otherwise the next statement would overwrite the
  // typed text.
  if (sender == EdtName) ChkAutoName->setChecked(false);
  if (ChkAutoName->isChecked()) EdtName->setText(GeneratedName());
  std::unique_ptr<CPat8> next;
  if (FIsPat8Tone) {
    SToneAttr attr;
    attr.pattern = CmbType->currentIndex();
    attr.dpi = LineWidth.Value() * 40;
    attr.line = 40;
    attr.percent = Density.Value();
    attr.degree = Degree.Value();
    attr.band = Integer(std::trunc(double(Blur.Value()) + 0.5));
    attr.genName = ChkAutoName->isChecked();
    attr.name = EdtName->text().toStdString();
    // A tone that cannot be built leaves the previous candidate as it was.
    next = FToneFactory ? FToneFactory(attr) : nullptr;
  } else if (FToneCh && FToneCh->isEnable() && FToneMngr != nullptr) {
    next = FToneMngr->createPattern(FToneCh.get(), 100, nullptr);
    if (next) next->setName(EdtName->text().toStdString());
  }
  // A null result keeps the old candidate. The guard stays up during setCandidate because new
  // limits may change the rows.
  if (next) setCandidate(std::move(next));
  FValueUpdate = false;
}

void TFormToneEditor::ApplyClick() {
  if (FApplying || !FToneObj) return;
  TFormPresetEditor::ApplyClick();
  std::unique_ptr<CPatObj> copy;
  // The copy must keep the derived type: ListViewChange recognises a tone by casting to CPat8Tone,
  // and a plain CPat8 would be loaded as a bitmap pattern.
  if (auto* tone = dynamic_cast<const CPat8Tone*>(FToneObj.get())) {
    copy = std::make_unique<CPat8Tone>(tone);
  } else {
    copy = std::make_unique<CPat8>(FToneObj.get());
  }
  static_cast<CPat8&>(*copy).Fnega = FToneObj->Fnega;
  // The candidate stays in FToneObj for further edits, so the list gets a separate object with an
  // ID of its own.
  copy->setNewID();
  FApplying = true;
  // Read before the deletion, which may move the selection; the copy then goes back to the same
  // position.
  const Integer s = FToneList->SelectIndex();
  FToneList->DeleteItem(s, false);
  FToneList->InsertItem(s, std::move(copy), false);
  if (FToneMngr != nullptr) FToneMngr->makeModifiedTone();
  FApplying = false;
  FToneList->UpdateDisplayPosition(true);
  FToneList->DrawItems(true);
  FToneList->update();
  ButtonOK->setEnabled(false);
  UpdatePathLabel();
}

void TFormToneEditor::importPatternImage(const TMTC& image, const std::string& name) {
  if (FToneMngr == nullptr || !image.isEnable()) return;
  // The earlier state is restored at the end, not simply cleared, so a call made while the guard
  // is up does not drop it.
  const bool held = FValueUpdate;
  FValueUpdate = true;
  auto ch = std::make_unique<TChannel>(image.Width(), image.Height());
  if (ch->isEnable() && ch->Width() == image.Width() && image.lumaToChannel(ch.get())) {
    // Turns luma into coverage: white 255 becomes 0 and black 0 becomes 255. drawToneBitmapPreview
    // inverts again, so the picture looks like the source.
    ch->effectXorAll(0xFF);
    // Name, channel, preview and mode change only once the pattern exists, so a failed import
    // leaves the current candidate in place.
    if (std::unique_ptr<CPat8> pattern = FToneMngr->createPattern(ch.get(), 100, nullptr)) {
      pattern->setName(name);
      EdtName->setText(QString::fromStdString(name));
      FToneCh = std::move(ch);
      drawBitmapPreview();
      FIsPat8Tone = false;
      enableToneControls(false);
      setCandidate(std::move(pattern));
      BoxShape->update();
    }
  }
  FValueUpdate = held;
}

void TFormToneEditor::BtnShapeLoadClick() {
  std::string path;
  const std::unique_ptr<TMTC> image = chooseEditorPicture(path);
  if (!image) return;
  // completeBaseName drops only the last suffix: "dots.fine.png" gives the name "dots.fine".
  importPatternImage(*image,
                     QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString());
}

void TFormToneEditor::BtnShapeCreateClick() {
  IPresetEditorHost& host = presetEditorHost();
  // The callback captures this string by reference, so ReadMergedImage has to run it before this
  // method returns.
  const std::string name = host.DocumentName();
  // The merged picture is read under the document's composite lock once its merge is done.
  host.ReadMergedImage([this, &name](const TMTC& image) { importPatternImage(image, name); });
}

void TFormToneEditor::BtnShapeRemoveClick() {
  if (FIsPat8Tone) return;
  FIsPat8Tone = true;
  clearBitmapPreview();
  enableToneControls(true);
  // setChecked(true) on a box that is already checked emits nothing, so in that case the tone has
  // to be built by a direct call.
  if (ChkAutoName->isChecked()) {
    ValueChange(BtnShapeRemove);
  } else {
    ChkAutoName->setChecked(true);  // its change builds the tone
  }
}

// The list layout is restored from the profile here and stored again by EndEdit, so it carries
// over to the next time the editor is opened.
void TFormToneEditor::BeginEdit() { RestoreListType(*FToneList, appProfile().EdtToneListType); }

void TFormToneEditor::EndEdit() { appProfile().EdtToneListType = Integer(FToneList->ListType()); }

TkXListView* TFormToneEditor::CurrentListView() const { return FToneList; }

std::string TFormToneEditor::CurrentPath() const {
  return FToneMngr != nullptr ? FToneMngr->LastPath() : std::string();
}

void TFormToneEditor::UpdatePathLabel() {
  ShowSetPath(CurrentPath(), FToneMngr != nullptr && FToneMngr->Modified());
}

void TFormToneEditor::MenuSetClick(QAction* sender) { RunSetMenu(FToneMngr, FToneList, sender); }

bool ShowToneEditor(TToneListView* origin) {
  CToneMngr* tones = presetEditorHost().ToneSet();
  // The host's tone set comes first and the calling list's set is the fallback. With neither,
  // tones stays null, which the form's methods check for.
  if (tones == nullptr && origin != nullptr) tones = origin->Manager();
  TFormToneEditor form(QApplication::activeWindow(), tones);
  return form.ShowModal() == kPresetEditorClosed;
}

}  // namespace vg::ui
