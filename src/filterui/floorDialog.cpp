/*
 * Shows the floor filter's dialog and hands its values and two textures back to the caller. The
 * controls are read into FCurParam, while FPreParam keeps what was last previewed; each record
 * points at two images of its own in FTextures, so records are copied value by value and pixel by
 * pixel. ControlChange loads or resets textures, enables dependent controls and answers how soon
 * to preview. On OK the last-used values are stored first, and then showFloor4Dialog copies the
 * record and the pixels out.
 */
#include "filterui/floorDialog.h"

#include <QLabel>
#include <QString>

#include <array>
#include <cstring>
#include <utility>

#include "document/flowImage.h"
#include "document/paper.h"
#include "files/fileDialogKinds.h"
#include "files/imageFile.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/floorFilters.h"
#include "platform/warning.h"
#include "profile/appProfile.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"
#include "ui/fileDialogs.h"

namespace vg::filterui {

namespace {

constexpr double kFloorDlgPi = 3.14159265358979323846;
constexpr const char16_t* kStrFloorNoImage =
    u"画像ファイルを開くことができませんでした\r    path = %1";  // 65019

// An empty function stands for the built-in file dialog; the static keeps an installed chooser
// from one dialog to the next.
FloorTextureBrowse& floorBrowse() {
  static FloorTextureBrowse browse;
  return browse;
}

bool browseTextureFile(std::string& APath) {
  if (floorBrowse()) return floorBrowse()(APath);
  // The dialog works on a copy of the profile's folder, written back only after a choice, so
  // cancelling leaves the profile as it was.
  std::string folder = appProfile().loadPath.toStdString();
  if (!execFileDialog(APath, ofGeneralImagesR, std::string(), &folder)) return false;
  appProfile().loadPath = QString::fromStdString(folder);
  return true;
}

std::unique_ptr<TMTC> zeroTexture() {
  auto t = std::make_unique<TMTC>(kFloorTextureSide, kFloorTextureSide);
  // Cleared row by row, each of side times 4 bytes, so nothing depends on how the rows follow each
  // other in memory.
  for (Integer y = 0; y < kFloorTextureSide; ++y)
    std::memset(static_cast<void*>(t->seekPixel(0, y)), 0, std::size_t(kFloorTextureSide) * 4);
  return t;
}

// A row of the form moved to (x, y) of its parent, with its range, start and reset values.
std::unique_ptr<TFilterNumRow> floorRow(TFormFilter* AForm, QWidget* AParent, Integer x, Integer y,
                                        const char* AText, Single AMin, Single AMax, Single AStart,
                                        Single AReset, bool ACentre) {
  // makeFilterNumRow lays a row out from x = 8; the three moves below shift its parts to x and
  // make the label and track bar fit the narrower column.
  auto row = makeFilterNumRow(AForm, AParent, y, QString::fromUtf8(AText), AMin, AMax, 1,
                              QStringLiteral("%1.0f"), 5, ACentre);
  row->label->setGeometry(int(x), int(y) + 2, 100, 18);
  row->edit->move(int(x) + 104, int(y));
  row->track->setGeometry(int(x), int(y) + 26, 180, 18);
  row->num->SetValueDefault(AReset);
  row->setValue(AStart);
  return row;
}

void floorWraps(TFilterNumRow& ARow, Single AMin, Single AMax) {
  ARow.num->SetWraps(nullptr, true, AMin, AMax);
  // The track bar took its position before the wrap range was given, so it is set from the number
  // again.
  ARow.trackFromNum();
}

QCheckBox* floorCheck(TFormFilter* AForm, QWidget* AParent, const char* AText, Integer x, Integer y,
                      Integer w) {
  auto* c = new QCheckBox(QString::fromUtf8(AText), AParent);
  c->setGeometry(int(x), int(y), int(w), 20);
  // clicked comes from the user only; setChecked in code does not emit it, so start states can be
  // set without asking for a preview.
  QObject::connect(c, &QCheckBox::clicked, AForm, [AForm, c] { AForm->ValueChange(c); });
  return c;
}

QPushButton* floorButton(TFormFilter* AForm, QWidget* AParent, const char* AText, Integer x,
                         Integer y) {
  auto* b = new QPushButton(QString::fromUtf8(AText), AParent);
  b->setGeometry(int(x), int(y), 92, 24);
  QObject::connect(b, &QPushButton::clicked, AForm, [AForm, b] { AForm->ValueChange(b); });
  return b;
}

Integer floorRounded(const TFilterNumRow& ARow) {
  return Integer(roundHalfAway(ARow.num->Value()));
}

Cardinal floorCellWord(const ui::TPickerColorCell* ACell) {
  return ui::PickerValueToColor32(ACell->SelectColor(), 255).bgra();
}

// The pixels of a texture image into another, resized to its size.
bool copyTexture(TMTC& ADest, const TMTC& ASource) {
  // The pixels are copied only once the destination has the source's size; a failed resize answers
  // false.
  if (!ADest.Resize(ASource.Width(), ASource.Height())) return false;
  ADest.copyPixels(&ASource);
  return true;
}

}  // namespace

FloorTextureBrowse setFloorTextureBrowse(FloorTextureBrowse ABrowse) {
  // The previous chooser is moved out, so a caller can put it back later; it is empty when the
  // default was in use.
  return std::exchange(floorBrowse(), std::move(ABrowse));
}

TFormFloor4::TFormFloor4(QWidget* parent) : TFormFilterPreview(parent) {
  // Stays true until all controls stand, because their handlers already lead to this form while
  // ControlChange walks over rows that may not exist yet.
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("床"));
  initFltFloor(FCurParam);
  initFltFloor(FPreParam);
  // The images must exist before the records point at them: 0 and 1 belong to the current record,
  // 2 and 3 to the previewed one. FTextures owns them; the tc pointers only refer to them.
  for (auto& t : FTextures) t = zeroTexture();
  FCurParam.stex[0].tc = FTextures[0].get();
  FCurParam.stex[1].tc = FTextures[1].get();
  FPreParam.stex[0].tc = FTextures[2].get();
  FPreParam.stex[1].tc = FTextures[3].get();
  Preview->setGeometry(8, 8, 200, 222);
  // The camera.
  RowX = floorRow(this, this, 216, 8, "&X", -999, 999, 0, 0, true);
  // The number's own range is -999 to 999, wider than the wrap range of -50 to 50. Z, the heading
  // and the tilt are set up the same way with their own limits.
  floorWraps(*RowX, -50, 50);
  RowY = floorRow(this, this, 216, 60, "&Y", -100, 100, 0, 0, true);
  RowZ = floorRow(this, this, 216, 112, "&Z", -999, 999, 0, 0, true);
  floorWraps(*RowZ, -50, 50);
  RowH = floorRow(this, this, 216, 164, "角度(&H)", -999, 999, 0, 0, true);
  floorWraps(*RowH, -180, 180);
  RowP = floorRow(this, this, 216, 216, "傾斜(&I)", -999, 999, 0, 0, true);
  floorWraps(*RowP, -90, 90);
  // The record takes the angles with their fractions (a drag of the track bar gives them).
  RowH->edit->SetKeepsFraction(true);
  RowP->edit->SetKeepsFraction(true);
  for (const int y : {164, 216})
    (new QLabel(QStringLiteral("°"), this))->setGeometry(382, y + 2, 16, 18);
  // The room, and keeping the layer.
  RowS = floorRow(this, this, 412, 8, "投影距離(&S)", 0, 400, 100, 200, false);
  RowE = floorRow(this, this, 412, 60, "天井高(&E)", 0, 400, 100, 100, false);
  ChkL = floorCheck(this, this, "現在のレイヤ画像を残す(&L)", 412, 112, 220);
  ChkL->setChecked(true);
  // The fog.
  auto* fog = new QGroupBox(QString::fromUtf8("フォグ"), this);
  fog->setGeometry(412, 138, 220, 196);
  RadC = new QRadioButton(QString::fromUtf8("色(&C)"), fog);
  RadC->setGeometry(8, 20, 70, 20);
  RadT = new QRadioButton(QString::fromUtf8("透明(&T)"), fog);
  RadT->setGeometry(130, 20, 80, 20);
  RadC->setChecked(true);
  connect(RadC, &QRadioButton::clicked, this, [this] { ValueChange(RadC); });
  connect(RadT, &QRadioButton::clicked, this, [this] { ValueChange(RadT); });
  FCell = new ui::TPickerColorCell(fog);
  FCell->SetBounds(80, 18, 40, 24);
  FCell->SetSelectColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(0xFF000000u)));
  FCell->SetOnChange([this](QObject*) { ValueChange(FCell); });
  RowD = floorRow(this, fog, 8, 48, "距離(&D)", 0, 100, 50, 50, false);
  RowO = floorRow(this, fog, 8, 100, "不透明度(&O)", 0, 100, 100, 100, false);
  (new QLabel(QStringLiteral("%"), fog))->setGeometry(174, 102, 16, 18);
  ChkI = floorCheck(this, fog, "無限遠(&N)", 8, 150, 180);
  ChkI->setChecked(true);
  // The textures.
  auto* tex = new QGroupBox(QString::fromUtf8("テクスチャ"), this);
  tex->setGeometry(8, 270, 396, 80);
  ChkR = floorCheck(this, tex, "天井(&R)", 8, 20, 90);
  ChkR->setChecked(true);
  Btn1 = floorButton(this, tex, "参照(&B)...", 100, 18);
  Btn2 = floorButton(this, tex, "解除(&M)", 196, 18);
  // Off at the start, as FRoofTex is false and there is no file texture to drop; Btn4 below
  // likewise.
  Btn2->setEnabled(false);
  ChkF = floorCheck(this, tex, "床(&F)", 8, 48, 90);
  ChkF->setChecked(true);
  Btn3 = floorButton(this, tex, "参照(&W)...", 100, 46);
  Btn4 = floorButton(this, tex, "解除(&V)", 196, 46);
  Btn4->setEnabled(false);
  resize(760, 360);
  UpdateNow = false;
}

TFormFloor4::~TFormFloor4() {
  // The rows are members and go before the base class deletes the child widgets, so each edit must
  // let go of its number manager first. Otherwise the edits would outlive the managers they point
  // to. A new row has to be added to this list.
  for (TFilterNumRow* r : {RowX.get(), RowY.get(), RowZ.get(), RowH.get(), RowP.get(), RowS.get(),
                           RowE.get(), RowD.get(), RowO.get()})
    r->edit->SetAssociate(nullptr);
}

void TFormFloor4::SetPreParam(const void* ARecord) {
  const auto* r = static_cast<const SFltFloor*>(ARecord);
  // The values are assigned, but tc is left alone: the pixels go into the record's own images.
  // Copying the pointer would make both records share one image, and a later texture change would
  // alter the previewed one too.
  FPreParam.sfloor = r->sfloor;
  for (Integer i = 0; i < 2; ++i) {
    // A source without an image leaves the previewed pixels as they are, while dpi and path are
    // still taken over.
    if (r->stex[i].tc != nullptr) copyTexture(*FPreParam.stex[i].tc, *r->stex[i].tc);
    FPreParam.stex[i].dpi = r->stex[i].dpi;
    FPreParam.stex[i].path = r->stex[i].path;
  }
}

void TFormFloor4::ReadControls() {
  // Written field by field without clearing, so the fields of sfloor not set below, such as the
  // texture sizes tex0w and tex0h, keep their values.
  SFltFloorParam& f = FCurParam.sfloor;
  const Single e = Single(double(floorRounded(*RowE)) / 200);
  // The control counts from the middle, the record from the edge: -50 gives 0, 0 gives 50 and 50
  // gives 100. Z does the same.
  f.x = floorRounded(*RowX) + 50;
  // Scales the height so that -100 to 100 covers 0 to the room height. With a room height of 100,
  // e is 0.5, and the control's 0 gives (0 + 100) * 0.5 = 50.
  f.y = Single(double(floorRounded(*RowY) + 100) * double(e));
  f.z = floorRounded(*RowZ) + 50;
  // Degrees become radians, unrounded unlike the other rows: 90 gives about 1.5708.
  f.head = Single(double(RowH->num->Value()) * kFloorDlgPi / 180);
  f.pitch = Single(double(RowP->num->Value()) * kFloorDlgPi / 180);
  f.bank = 0;
  f.eye2scr = floorRounded(*RowS);
  f.skyheight = floorRounded(*RowE);
  f.alpha = floorRounded(*RowO);
  f.farcol = sBGRA::fromWord(floorCellWord(FCell));
  f.useOrgPic = ChkL->isChecked();
  f.clear = RadT->isChecked();
  // Bit 1 is the ceiling and bit 2 the floor, so both on give 3. The type flag below uses the same
  // bits for textures that came from a file.
  f.texEnbFlag = Byte((ChkR->isChecked() ? 1 : 0) + (ChkF->isChecked() ? 2 : 0));
  f.texTypeFlag = Byte((FRoofTex ? 1 : 0) + (FFloorTex ? 2 : 0));
  f.drawfar = ChkI->isChecked();
  f.version = 3;
  f.maxfar = Byte(floorRounded(*RowD));
}

void TFormFloor4::InitControls() {
  // Both textures start from the masked part of layer image 0. The mask's corners become left,
  // top, width and height: x0 = 10 and x1 = 110 give a width of 100. Without paper the dpi is 0.
  if (FltMngr != nullptr && FltMngr->FlowImage() != nullptr) {
    const sRect& m = FltMngr->maskRect();
    const sBox work{m.x0, m.y0, m.x1 - m.x0, m.y1 - m.y0};
    const Integer dpi = FltMngr->paper() != nullptr ? FltMngr->paper()->PaperDPI() : 0;
    for (Integer i = 0; i < 2; ++i)
      SetTexture(i, FltMngr->FlowImage()->getImage(0), work, dpi, std::u16string());
  }
  // Of the last-used values only the preview switch is read back; the rows and boxes keep what the
  // constructor gave them.
  SetPreviewOn(gLastFloor4.preview);
  PrePreview = IsPreviewOn();
}

void TFormFloor4::SetTexture(Integer AIndex, const TMTC* AImage, const sBox& ARect, Integer ADpi,
                             const std::u16string& APath) {
  setFloorTexture(FCurParam, AIndex, AImage, ARect, ADpi, APath);
}

bool TFormFloor4::LoadTextureFile(Integer AIndex) {
  std::string path;
  // A cancelled choice ends quietly, an unreadable file with a warning. Both come before
  // SetTexture, so the current texture stays.
  if (!browseTextureFile(path)) return false;
  Integer dpi = 0;
  const std::unique_ptr<TMTC> img = loadImageFile(path, &dpi);
  if (img == nullptr) {
    showWarning(QString::fromStdU16String(kStrFloorNoImage)
                    .arg(QString::fromStdString(path))
                    .toStdU16String());
    return false;
  }
  // The whole image is used, with the dpi the loader reported; the path goes into the record along
  // with it.
  SetTexture(AIndex, img.get(), {0, 0, img->Width(), img->Height()}, dpi,
             QString::fromStdString(path).toStdU16String());
  return true;
}

bool TFormFloor4::ResetTexture(Integer AIndex) {
  // Needs a bound runner with a flow image, and below it a view of at least 1 by 1 pixel. On false
  // the texture is unchanged and ControlChange keeps the file flag.
  if (FltMngr == nullptr || FltMngr->FlowImage() == nullptr) return false;
  const TFlowImage* flow = FltMngr->FlowImage();
  const TPoint p = flow->ViewPos();
  const sSize s = flow->ViewSize();
  const TMTC* img = flow->getImage(0);
  if (img == nullptr || s.x < 1 || s.y < 1) return false;
  const Integer dpi = FltMngr->paper() != nullptr ? FltMngr->paper()->PaperDPI() : 0;
  // Takes the part of the layer in view, not the mask rectangle InitControls uses, and empties the
  // path because the texture no longer comes from a file.
  SetTexture(AIndex, img, {p.x, p.y, s.x, s.y}, dpi, std::u16string());
  return true;
}

Integer TFormFloor4::ControlChange(const void* s) {
  for (TFilterNumRow* r : {RowX.get(), RowY.get(), RowZ.get(), RowH.get(), RowP.get(), RowS.get(),
                           RowE.get(), RowO.get(), RowD.get()})
    if (r->follow(s)) return fuDelayed;
  if (s == RadC || s == RadT) {
    // The fog colour can be picked only in colour mode; transparent fog greys the cell out.
    FCell->setEnabled(s == RadC);
    return fuNow;
  }
  if (s == FCell || s == ChkI || s == ChkL) return fuNow;
  if (s == ChkR) {
    Btn1->setEnabled(ChkR->isChecked());
    Btn2->setEnabled(ChkR->isChecked() && FRoofTex);
    // Switching the ceiling off locks the floor's box, and the floor branch does the reverse, so
    // the user cannot turn both off. The box still checked stays usable again once the other is
    // back on.
    ChkF->setEnabled(ChkR->isChecked());
    return fuNow;
  }
  if (s == ChkF) {
    Btn3->setEnabled(ChkF->isChecked());
    Btn4->setEnabled(ChkF->isChecked() && FFloorTex);
    ChkR->setEnabled(ChkF->isChecked());
    return fuNow;
  }
  if (s == Btn1 || s == Btn3) {
    const Integer i = s == Btn1 ? 0 : 1;
    // Without a new texture there is nothing to preview. The flag is set only after a successful
    // load, because ReadControls turns it into texTypeFlag.
    if (!LoadTextureFile(i)) return fuNone;
    (i == 0 ? FRoofTex : FFloorTex) = true;
    (i == 0 ? Btn2 : Btn4)->setEnabled(true);
    return fuNow;
  }
  if (s == Btn2 || s == Btn4) {
    const Integer i = s == Btn2 ? 0 : 1;
    if (!ResetTexture(i)) return fuNone;
    (i == 0 ? FRoofTex : FFloorTex) = false;
    (i == 0 ? Btn2 : Btn4)->setEnabled(false);
    return fuNow;
  }
  return fuNone;
}

void TFormFloor4::StoreLastUsed() const {
  SFloor4Last& v = gLastFloor4;
  // Takes the controls' rounded values, so the angles lose the fraction the record has: a heading
  // of 12.4 is kept as 12.
  v.x = floorRounded(*RowX);
  v.y = floorRounded(*RowY);
  v.z = floorRounded(*RowZ);
  v.heading = floorRounded(*RowH);
  v.pitch = floorRounded(*RowP);
  v.eye2scr = floorRounded(*RowS);
  v.skyheight = floorRounded(*RowE);
  v.opacity = floorRounded(*RowO);
  v.distance = floorRounded(*RowD);
  v.transparent = RadT->isChecked();
  v.fogColor = floorCellWord(FCell);
  v.infinite = ChkI->isChecked();
  v.keepLayer = ChkL->isChecked();
  v.ceilingOn = ChkR->isChecked();
  v.floorOn = ChkF->isChecked();
  v.ceilingFromFile = FRoofTex;
  v.floorFromFile = FFloorTex;
  const SFltFloorParam& f = FCurParam.sfloor;
  // Only a texture from a file is kept; one from the layer is not copied. The size is written only
  // after the pixels were copied, so the two stay a pair.
  if (FRoofTex && copyTexture(keptCeilingTexture(), *FCurParam.stex[0].tc)) {
    gKeptCeilingSize[0] = f.tex0w;
    gKeptCeilingSize[1] = f.tex0h;
  }
  if (FFloorTex && copyTexture(keptFloorTexture(), *FCurParam.stex[1].tc)) {
    gKeptFloorSize[0] = f.tex1w;
    gKeptFloorSize[1] = f.tex1h;
  }
  v.preview = IsPreviewOn();
}

bool showFloor4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  // Any other length is refused before a dialog is made, since the record is then treated as an
  // SFltFloor.
  if (ALen != kFltLenFloor) return false;
  auto* out = static_cast<SFltFloor*>(ARecord);
  TFormFloor4 form;
  // The base copies the record's first bytes; the textures follow here.
  std::array<Byte, kFltLenFloor> head{};
  // head only receives the base's byte copy and is not read again, so that copy cannot overwrite
  // the image pointers and strings in the caller's record.
  if (!runFilterForm(form, AWindow, ARunner, head.data(), ALen, [&] { form.StoreLastUsed(); }))
    return false;
  out->sfloor = form.FCurParam.sfloor;
  for (Integer i = 0; i < 2; ++i) {
    const SFltTexture& t = form.FCurParam.stex[i];
    // The caller's images stay its own: they are resized and filled, and the form's images go away
    // with the form. A record without an image ends with false.
    if (out->stex[i].tc == nullptr || !copyTexture(*out->stex[i].tc, *t.tc)) return false;
    out->stex[i].dpi = t.dpi;
    out->stex[i].path = t.path;
  }
  return true;
}

}  // namespace vg::filterui
