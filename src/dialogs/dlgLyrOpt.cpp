/*
 * Edits the properties of a layer or of a mask with one shared form. The constructor lays out the
 * controls for both uses, and the two Show functions then fill them from a value record, hide or
 * move what does not apply, draw a preview and run the form modally. The record's settings are
 * written back only after OK. For layers, the record's pattern also travels through the shared
 * tone set while the dialog is open, and has to be taken out again on each path that follows.
 */
#include "dialogs/dlgLyrOpt.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "brush/paintMode.h"
#include "core/TrueCnvs.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "dialogs/formControls.h"
#include "layers/blendModeName.h"
#include "materials/toneMngr.h"
#include "materialui/presetEditorHooks.h"
#include "platform/qt/qtDisplaySurface.h"

namespace vg::dialogs {
namespace {

// Returns a reference to the one static pointer, so the setter and the layer dialog share it. It
// starts as null, and nothing here deletes the tone set it points to.
CToneMngr*& layerOptionTones() {
  static CToneMngr* tones = nullptr;
  return tones;
}

// clang-format off
// The swatches of the sheet colours, index = TLayerSheetColor (8, custom, is drawn black).
constexpr QRgb kSheetColors[9] = {
  0,          qRgb(255, 128, 128), qRgb(255, 128, 0), qRgb(255, 255, 128), qRgb(128, 255, 128),
  qRgb(128, 128, 255), qRgb(255, 128, 255), qRgb(128, 128, 128), qRgb(0, 0, 0),
};
// Shorter than kSheetColors: colours 7 and 8 have a swatch but no entry, so the combo box offers
// rows 0 to 6. The order must match the swatches, because the row number is used as the colour.
constexpr const char* kSheetColorNames[7] = {"なし", "赤", "オレンジ", "黄", "緑", "青", "紫"};
// clang-format on

constexpr Integer kPreviewSide = 112;

class TSheetColorDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    Integer textLeft = r.left() + 3;
    // Row 0 means no colour and gets text alone; the upper bound keeps the index inside
    // kSheetColors.
    if (index.row() > 0 && index.row() < 9) {
      // A row 20 pixels high gives a square of 18, and its text starts 2 + 18 + 3 = 23 pixels from
      // the left edge. The outline of drawRect adds one pixel to width and height, hence side - 1
      // below.
      const Integer side = r.height() - 2;
      p->setPen(Qt::black);
      p->setBrush(QColor(kSheetColors[index.row()]));
      p->drawRect(r.left() + 2, r.top() + 1, side - 1, side - 1);
      textLeft = r.left() + 2 + side + 3;
    }
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(QRect(textLeft, r.top() + 1, r.right() - textLeft, r.height() - 1),
                Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    p->restore();
  }
};

// Half away from zero.
SmallInt roundPosition(Single v) {
  // The cast cuts toward zero, so the half is added on the value's own side: -2.5 becomes -3.0 and
  // then -3, while -2.4 becomes -2.9 and then -2.
  return SmallInt(v >= 0 ? Integer(v + 0.5f) : Integer(v - 0.5f));
}

// The thumbnail's place inside the preview: its size and offset for an image of w × h.
struct SThumb {
  Integer tw, th, ox, oy;
  // Thumbnail pixels per image pixel, the same for both axes; the previews use it to place the
  // view rectangle.
  Single f;
};
// The longer side fills S and the shorter one is scaled and centred. For S = 108 and an image of
// 400 × 200, f is 0.27, th is 54 and oy is 27. A very narrow image still gets one pixel. Both w
// and h must be at least 1, which the callers check, since the larger one is a divisor.
SThumb thumbOf(Integer S, Integer w, Integer h) {
  SThumb t{S, S, 0, 0, Single(S) / Single(std::max(w, h))};
  if (h < w) {
    t.th = std::max(1, Integer(Single(S) * Single(h) / Single(w) + 0.5f));
    t.oy = (S - t.th) / 2;
  } else if (w < h) {
    t.tw = std::max(1, Integer(Single(S) * Single(w) / Single(h) + 0.5f));
    t.ox = (S - t.tw) / 2;
  }
  return t;
}

// The second colour is drawn last, so it wins at the top right and bottom left corners, which both
// pairs of lines touch.
void bevel(QPainter& p, const QRect& r, QColor tl, QColor br) {
  p.setPen(tl);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(br);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

// Has to run before ShowLayerOptionDialog for the pattern list to have content; with null the list
// stays unattached and the record keeps its own pattern.
void setLayerOptionTones(CToneMngr* ATones) { layerOptionTones() = ATones; }

// Positions are fixed pixels, and both Show functions shift some of these controls by amounts that
// fit this layout. A change to a coordinate here must be carried over to them.
TFormLayerOption::TFormLayerOption(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("レイヤーのプロパティ"));
  NumOpaque.SetValues(nullptr, 100, 0, 100);
  NumOpaque.SetValueDefault(100);
  NumX.SetValues(nullptr, 0, -10000, 10000);
  NumY.SetValues(nullptr, 0, -10000, 10000);

  GrpPositionSize = new QGroupBox(QString::fromUtf8("表示位置と保持サイズ"), this);
  GrpPositionSize->setGeometry(8, 4, 300, 180);
  BoxPreview = new QLabel(GrpPositionSize);
  BoxPreview->setGeometry(10, 24, kPreviewSide, kPreviewSide);
  ChkLock = new QCheckBox(QString::fromUtf8("ロック(&L)"), GrpPositionSize);
  ChkLock->setGeometry(134, 22, 120, 20);
  PositionFields = new QWidget(GrpPositionSize);
  PositionFields->setGeometry(134, 46, 160, 100);
  auto* lx = placeLabel("左(&L)", PositionFields, 0, 2, 40);
  EdtX = placeNumEdit(NumX, "%1.0f", PositionFields, 44, 0, 60);
  placeLabel("pixel", PositionFields, 108, 2, 40);
  auto* ly = placeLabel("上(&T)", PositionFields, 0, 28, 40);
  EdtY = placeNumEdit(NumY, "%1.0f", PositionFields, 44, 26, 60);
  placeLabel("pixel", PositionFields, 108, 28, 40);
  placeLabel("幅", PositionFields, 0, 54, 40);
  LblWidth = placeLabel("", PositionFields, 44, 54, 60);
  LblWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  placeLabel("pixel", PositionFields, 108, 54, 40);
  placeLabel("高さ", PositionFields, 0, 78, 40);
  LblHeight = placeLabel("", PositionFields, 44, 78, 60);
  LblHeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  placeLabel("pixel", PositionFields, 108, 78, 40);
  lx->setBuddy(EdtX);
  ly->setBuddy(EdtY);
  ChkCrop = new QCheckBox(QString::fromUtf8("表示範囲外を削除(&R)"), GrpPositionSize);
  ChkCrop->setGeometry(10, 150, 280, 20);

  BoxGeneral = new QGroupBox(QString::fromUtf8("一般"), this);
  BoxGeneral->setGeometry(8, 200, 300, 142);
  auto* ln = placeLabel("名前(&N)", BoxGeneral, 10, 24, 80);
  EdtLayerName = new QLineEdit(BoxGeneral);
  EdtLayerName->setGeometry(94, 22, 196, 22);
  ln->setBuddy(EdtLayerName);
  StaticDrawMode = placeLabel("モード(&M)", BoxGeneral, 10, 52, 80);
  CmbDrawMode = new QComboBox(BoxGeneral);
  CmbDrawMode->setGeometry(94, 50, 196, 22);
  CmbDrawMode->setMaxVisibleItems(23);
  // The entries follow the enumeration, because ShowLayerOptionDialog turns a combo index straight
  // into a TBlendMode and back.
  for (Integer b = bmPassThrough; b <= bmLuminosity; ++b) {
    std::string name;
    getBlendModeName(name, TBlendMode(b));
    CmbDrawMode->addItem(QString::fromStdString(name));
  }
  CmbDrawMode->setCurrentIndex(0);
  StaticDrawMode->setBuddy(CmbDrawMode);
  StaticOpaque = placeLabel("不透明度(&O)", BoxGeneral, 10, 80, 80);
  TrackOpaque = new ui::TGraphicTrackbar(BoxGeneral);
  TrackOpaque->setGeometry(94, 78, 130, 22);
  // Set before the change handlers are installed below; 1.0 is the slider's end and matches the
  // field's start value of 100.
  TrackOpaque->SetPosition(1.0f);
  EdtOpaque = placeNumEdit(NumOpaque, "%1.0f", BoxGeneral, 230, 78, 40);
  StaticOpaqueUnit = placeLabel("%", BoxGeneral, 274, 80, 16);
  StaticOpaque->setBuddy(EdtOpaque);
  auto* lc = placeLabel("カラー(&C)", BoxGeneral, 10, 108, 80);
  CmbSheetColor = new QComboBox(BoxGeneral);
  CmbSheetColor->setGeometry(94, 106, 196, 22);
  CmbSheetColor->setItemDelegate(new TSheetColorDelegate(CmbSheetColor));
  for (const char* name : kSheetColorNames) CmbSheetColor->addItem(QString::fromUtf8(name));
  CmbSheetColor->setCurrentIndex(0);
  lc->setBuddy(CmbSheetColor);

  GrpEffect = new QGroupBox(QString::fromUtf8("効果"), this);
  GrpEffect->setGeometry(8, 360, 300, 100);
  ChkPattern = new QCheckBox(QString::fromUtf8("パターン"), GrpEffect);
  ChkPattern->setGeometry(10, 22, 90, 20);
  FToneListView = new ui::TToneListView(GrpEffect);
  FToneListView->SetListType(ui::lvDrop);
  FToneListView->SetSupportCommand(ui::TListViewCommandTypes{ui::lvcSelect, ui::lvcEditDialog});
  FToneListView->setGeometry(100, 20, 110, 70);
  BtnEditPattern = new QPushButton(QString::fromUtf8("詳細設定"), GrpEffect);
  BtnEditPattern->setGeometry(216, 20, 76, 24);

  FImage = QImage(kPreviewSide, kPreviewSide, QImage::Format_ARGB32);
  FImage.fill(palette().color(QPalette::Window));

  // Field and slider drive each other, on scales of 0 to 100 and 0 to 1. The shared flag makes the
  // handler of the other control return at once, so one change cannot bounce back and forth
  // between them.
  NumOpaque.SetOnChange([this](ui::TNumMngr*) {
    if (FOpaqueChanging) return;
    FOpaqueChanging = true;
    TrackOpaque->SetPosition(NumOpaque.Value() / 100.0f);
    FOpaqueChanging = false;
  });
  TrackOpaque->SetOnChange([this](QObject*) {
    if (FOpaqueChanging) return;
    FOpaqueChanging = true;
    NumOpaque.SetValue(TrackOpaque->GetPosition() * 100.0f);
    FOpaqueChanging = false;
  });
  connect(ChkLock, &QCheckBox::toggled, this, [this] { ChkLockClick(); });
  connect(BtnEditPattern, &QPushButton::clicked, this, [this] {
    // The tone editor where the program has one; the list is redrawn whatever it answers.
    if (const auto& edit = ui::presetEditorHooks().ShowToneEditor) edit(*FToneListView);
    FToneListView->update();
  });
  resize(420, 475);
}

// The list lets go of the tone set while it still exists: child widgets are deleted later, by the
// QWidget base destructor.
TFormLayerOption::~TFormLayerOption() { FToneListView->Detach(); }

// Locking disables the position fields and the crop box together. It runs on each toggle and is
// also called directly when the layer dialog is filled.
void TFormLayerOption::ChkLockClick() {
  const bool free = !ChkLock->isChecked();
  EdtX->setEnabled(free);
  EdtY->setEnabled(free);
  ChkCrop->setEnabled(free);
}

void TFormLayerOption::SetPositionLimits(sSize AImageSize, sSize AViewSize, Integer AX,
                                         Integer AY) {
  // The reach is the image's own size, cut so that size and offset together stay within 10000: a
  // width of 3000 allows -3000 to 3000, a width of 8000 only -2000 to 2000.
  const Integer limX = std::min(AImageSize.x, 10000 - AImageSize.x);
  const Integer limY = std::min(AImageSize.y, 10000 - AImageSize.y);
  // A current position outside that reach widens the range to include it, so opening the dialog
  // does not move the layer: with a reach of 3000 and AX = -5000 the range is -5000 to 3000.
  NumX.SetValues(nullptr, Single(AX), Single(std::min(-limX, AX)), Single(std::max(AX, limX)));
  NumY.SetValues(nullptr, Single(AY), Single(std::min(-limY, AY)), Single(std::max(AY, limY)));
  LblWidth->setText(QString::number(AImageSize.x));
  LblHeight->setText(QString::number(AImageSize.y));
  ChkCrop->setEnabled(AViewSize.x < AImageSize.x || AViewSize.y < AImageSize.y);
}

// Draws the scaled layer over a chequerboard, then its frame, then the view as a rectangle. AView
// is in image coordinates. A null or empty image returns false before FImage is touched.
bool TFormLayerOption::MakeLayerPreview(const CBlockVMTC* AImage, const TRect& AView) {
  if (AImage == nullptr) return false;
  const Integer w = AImage->Width(), h = AImage->Height();
  if (w < 1 || h < 1) return false;
  // Four pixels less than the preview, 108 of 112, leaves a margin of two on each side for the
  // frame and the bevel; the offset of 2 in the target rectangle belongs to it.
  const SThumb t = thumbOf(kPreviewSide - 4, w, h);
  TMTC thumb;
  if (!thumb.Resize(t.tw, t.th)) return false;
  AImage->FilterSmallenPart(&thumb, 0, 0, t.tw, t.th, 0, 0, w, h);
  FImage.fill(palette().color(QPalette::Window));
  QPainter p(&FImage);
  const QRect at(t.ox + 2, t.oy + 2, t.tw, t.th);
  // Squares of 4 pixels, clipped to the thumbnail. They must be painted before the image, whose
  // transparent parts let them show through.
  for (Integer y = 0; y < t.th; y += 4)
    for (Integer x = 0; x < t.tw; x += 4)
      p.fillRect(QRect(at.x() + x, at.y() + y, 4, 4).intersected(at),
                 ((x / 4 + y / 4) & 1) != 0 ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white));
  p.drawImage(at.topLeft(), platform::qt::toQImage(thumb.pixelRows()));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(at.adjusted(-1, -1, 0, 0));
  bevel(p, at.adjusted(-2, -2, 1, 1), palette().color(QPalette::Dark),
        palette().color(QPalette::Light));
  // With f = 0.27, a view from 100 to 300 is drawn from 27 to 81. Nothing is clamped here, so a
  // view larger than the layer reaches past the thumbnail and is cut off at the border of FImage.
  const auto edge = [&](Integer v) { return Integer(Single(v) * t.f + 0.5f); };
  p.setPen(palette().color(QPalette::Highlight));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint(edge(AView.x0) + at.x(), edge(AView.y0) + at.y()),
                   QPoint(edge(AView.x1) + at.x() - 1, edge(AView.y1) + at.y() - 1)));
  BoxPreview->setPixmap(QPixmap::fromImage(FImage));
  return true;
}

// Unlike the layer preview, this accepts a null source and then draws an empty sheet. The false
// returns for an empty view or channel come before the label's pixmap is replaced.
bool TFormLayerOption::MakeMaskPreview(const CBlockVCH* AChannel, const TRect& AView) {
  FImage.fill(palette().color(QPalette::Window));
  QPainter p(&FImage);
  if (AChannel == nullptr) {
    // A placeholder of the view's proportions.
    const Integer vw = AView.x1 - AView.x0, vh = AView.y1 - AView.y0;
    if (vw < 1 || vh < 1) return false;
    const Integer S = kPreviewSide;
    const Integer longSide = std::max(vw, vh), shortSide = std::min(vw, vh);
    // The longer side takes the full 112 pixels: a view of 800 × 600 gives 112 * 600 / 800 = 84,
    // centred 14 pixels from the top.
    const Integer s2 =
        std::max(1, Integer(Single(S) * Single(shortSide) / Single(longSide) + 0.5f));
    const QRect r = vw >= vh ? QRect(0, (S - s2) / 2, S, s2) : QRect((S - s2) / 2, 0, s2, S);
    bevel(p, r.adjusted(0, 0, -1, -1), palette().color(QPalette::Light),
          palette().color(QPalette::Dark));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.fillRect(r.adjusted(2, 2, -2, -2), palette().color(QPalette::Base));
  } else {
    const Integer w = AChannel->Width(), h = AChannel->Height();
    if (w < 1 || h < 1) return false;
    const SThumb t = thumbOf(kPreviewSide - 4, w, h);
    TMTC thumb;
    if (!thumb.Resize(t.tw, t.th)) return false;
    AChannel->FilterSmallenPart(&thumb, 0, 0, t.tw, t.th, 0, 0, w, h, 0);
    const QRect at(t.ox + 2, t.oy + 2, t.tw, t.th);
    QImage img = platform::qt::toQImage(thumb.pixelRows());
    // Source mode replaces the pixels, alpha included, instead of blending them with the window
    // colour; normal blending is restored for the outlines.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at.topLeft(), img);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Here the view is held to the thumbnail: with f = 0.27 and a channel 400 wide, a right edge
    // at 500 scales to 135 and is clamped to 108.
    const auto edge = [&](Integer v, Integer hi) {
      return std::clamp(Integer(Single(v) * t.f + 0.5f), 0, hi);
    };
    p.setPen(palette().color(QPalette::Highlight));
    p.drawRect(QRect(QPoint(edge(AView.x0, t.tw) + at.x(), edge(AView.y0, t.th) + at.y()),
                     QPoint(edge(AView.x1, t.tw) + at.x() - 1, edge(AView.y1, t.th) + at.y() - 1)));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(at.adjusted(-1, -1, 0, 0));
    bevel(p, at.adjusted(-2, -2, 1, 1), palette().color(QPalette::Dark),
          palette().color(QPalette::Light));
  }
  p.end();
  BoxPreview->setPixmap(QPixmap::fromImage(FImage));
  return true;
}

// Works in steps: fill the form, lend the record's pattern to the tone set, preview and run, read
// the fields back, then take the pattern out again. After the pattern has been lent there must be
// no early return, or the record would lose it. Returns false for a null image, an empty view, a
// failed preview or Cancel.
bool ShowLayerOptionDialog(TLayerOptionValue& AValue, const CBlockVMTC* AImage, sSize AViewSize) {
  if (AImage == nullptr) return false;
  TFormLayerOption form;
  const sSize size{AImage->Width(), AImage->Height()};
  form.SetPositionLimits(size, AViewSize, AValue.X, AValue.Y);
  form.ChkLock->setChecked(AValue.Locked);
  // setChecked signals only a change, and the box starts unchecked, so an unlocked record would
  // not trigger the handler by itself.
  form.ChkLockClick();
  form.EdtLayerName->setText(QString::fromStdString(AValue.Name));
  const bool isSet = AValue.LayerType == ltSetEnd;
  form.CmbDrawMode->setCurrentIndex(Integer(layerModeToBlendMode(AValue.LayerMode)));
  // Only ltSetEnd keeps the first entry, pass-through. It is removed after the selection is made,
  // and Qt moves the current index along: mode 5 then sits at row 4, and the read-back adds the 1
  // again.
  if (!isSet) form.CmbDrawMode->removeItem(0);
  // The factor is 100 / 255, which turns the opacity byte into percent: 255 gives 100 and 128
  // gives about 50.2.
  form.NumOpaque.SetValue(Single(AValue.Opaque * 0.39215686274509803));
  // The edit shows whole percents and reads them back: an opacity left alone keeps its byte.
  const Single shownOpacity = form.NumOpaque.Value();
  // A sheet colour the list does not offer shows no entry and is kept unless one is picked.
  const Integer sheet = Integer(AValue.SheetColor.SheetColor);
  form.CmbSheetColor->setCurrentIndex(sheet < form.CmbSheetColor->count() ? sheet : -1);
  form.ChkPattern->setChecked(AValue.EffectPattern);

  // The record's pattern is shown as a temporary entry of the palette's tone set.
  CToneMngr* tones = layerOptionTones();
  // Lending and removing the temporary entry is not an edit by the user, so the flag is remembered
  // here and put back at the end.
  const bool tonesModified = tones != nullptr && tones->Modified();
  // The raw pointer is taken before the move empties AValue.Pattern; it later identifies the entry
  // in the list and tells it from another choice.
  CPat8* passed = AValue.Pattern.get();
  CPatObj* temporary = nullptr;
  if (tones != nullptr) {
    form.FToneListView->Attach(tones);
    if (passed != nullptr && form.FToneListView->AppendItem(std::move(AValue.Pattern), true))
      temporary = passed;
  }
  const TRect view{AValue.X, AValue.Y, AValue.X + AViewSize.x, AValue.Y + AViewSize.y};
  // A failure only clears ok and skips the dialog; control still reaches the code below that
  // returns the pattern.
  bool ok = AViewSize.x >= 1 && AViewSize.y >= 1 && form.MakeLayerPreview(AImage, view);
  if (ok) {
    form.EdtX->setEnabled(!AValue.Locked);
    form.EdtY->setEnabled(!AValue.Locked);
    form.ChkCrop->setEnabled(!AValue.Locked);
    if (AValue.LayerType == ltText) form.EdtLayerName->setEnabled(false);
    if (AValue.LayerType == ltText || isSet) {
      // Text layers and sets have no position group, so the rest slides up by 200 - 4 = 196
      // pixels: the general box goes to 4, the effect box from 360 to 164, and the height from 475
      // to 279.
      const Integer up = form.BoxGeneral->y() - form.GrpPositionSize->y();
      form.GrpPositionSize->hide();
      form.GrpEffect->move(form.GrpEffect->x(), form.GrpEffect->y() - up);
      form.BoxGeneral->move(form.BoxGeneral->x(), form.GrpPositionSize->y());
      form.resize(form.width(), form.height() - up);
    }
    ok = form.exec() == QDialog::Accepted;
  }
  // Read before the temporary entry is removed and the list refreshed, while the selection is
  // still the one the user left.
  CPat8* chosen = form.FToneListView->GetSelectItemRef();
  if (ok) {
    AValue.Locked = form.ChkLock->isChecked();
    // A locked layer keeps its old position and crop setting, whatever the disabled fields show.
    if (!AValue.Locked) {
      AValue.X = roundPosition(form.NumX.Value());
      AValue.Y = roundPosition(form.NumY.Value());
      AValue.Crop = form.ChkCrop->isChecked();
    }
    AValue.Name = form.EdtLayerName->text().toStdString();
    const Integer mode = form.CmbDrawMode->currentIndex() + (isSet ? 0 : 1);
    AValue.LayerMode = blendModeToLayerMode(TBlendMode(mode));
    if (form.NumOpaque.Value() != shownOpacity)
      AValue.Opaque = OpacityOfPercent(form.NumOpaque.Value());
    if (form.CmbSheetColor->currentIndex() >= 0)
      AValue.SheetColor.SheetColor = TLayerSheetColor(form.CmbSheetColor->currentIndex());
    AValue.EffectPattern = form.ChkPattern->isChecked();
  }
  // The temporary entry leaves the set: freed when another pattern was chosen, else given back
  // to the record.
  std::unique_ptr<CPatObj> back;
  if (temporary != nullptr) {
    // The entry is searched by pointer rather than by a remembered index. If it is not found, back
    // stays null and there is nothing to return.
    const Integer at = form.FToneListView->IndexOf(temporary);
    if (at >= 0) back = tones->extractPattern(at);
    form.FToneListView->RefreshItems(nullptr);
  }
  // The chosen pattern stays in the tone set, so the record gets a copy of its own. After Cancel,
  // with no selection, or with the temporary entry still selected, the other branch hands the
  // original back.
  if (ok && chosen != nullptr && chosen != temporary) {
    std::unique_ptr<CPat8> copy;
    // The concrete type is kept: copying a CPat8Tone as a plain CPat8 would drop what the derived
    // class adds.
    if (const auto* tone = dynamic_cast<const CPat8Tone*>(chosen))
      copy = std::make_unique<CPat8Tone>(tone);
    else
      copy = std::make_unique<CPat8>(chosen);
    copy->setName(chosen->Fname);
    CPat8* work = copy.release();
    copyPatternZoomed(work, chosen);
    AValue.Pattern.reset(work);
    back.reset();
  } else if (back != nullptr) {
    // The downcast holds because back is the very object that came out of AValue.Pattern, which is
    // a CPat8.
    AValue.Pattern.reset(static_cast<CPat8*>(back.release()));
  }
  if (tones != nullptr) tones->setModified(tonesModified);
  return ok;
}

// Reuses the layer form with the mode, opacity and effect controls hidden. A null AChannel is
// accepted and shows the placeholder preview with the position and crop controls disabled. The
// tone list is never attached here.
bool ShowMaskOptionDialog(TMaskOptionValue& AValue, const CBlockVCH* AChannel, sSize AViewSize) {
  TFormLayerOption form;
  form.setWindowTitle(QString::fromUtf8("%1のプロパティ").arg(QString::fromUtf8("選択範囲")));
  // No lock: the fields take its row, the crop box comes up under the preview.
  form.ChkLock->hide();
  // The shifts fit together: the fields move from 46 to the lock's row at 22, the crop box ends at
  // 142 + 20 = 162 inside a group of 170, and the general box runs from 180 to 240 in a form of
  // 250.
  form.PositionFields->move(form.PositionFields->x(), form.PositionFields->y() - 24);
  form.ChkCrop->move(form.ChkCrop->x(), form.ChkCrop->y() - 8);
  form.GrpPositionSize->resize(form.GrpPositionSize->width(), 170);
  form.BoxGeneral->move(form.BoxGeneral->x(), form.BoxGeneral->y() - 20);
  if (AChannel != nullptr) {
    form.SetPositionLimits({AChannel->Width(), AChannel->Height()}, AViewSize, AValue.X, AValue.Y);
  } else {
    form.PositionFields->setEnabled(false);
    form.ChkCrop->setEnabled(false);
  }
  form.EdtLayerName->setText(QString::fromStdU16String(AValue.Name));
  for (QWidget* w :
       {static_cast<QWidget*>(form.StaticDrawMode), static_cast<QWidget*>(form.CmbDrawMode),
        static_cast<QWidget*>(form.StaticOpaque), static_cast<QWidget*>(form.TrackOpaque),
        static_cast<QWidget*>(form.EdtOpaque), static_cast<QWidget*>(form.StaticOpaqueUnit)})
    w->hide();
  form.BoxGeneral->resize(form.BoxGeneral->width(), 60);
  form.GrpEffect->hide();
  form.resize(form.width(), 250);
  const TRect view{AValue.X, AValue.Y, AValue.X + AViewSize.x, AValue.Y + AViewSize.y};
  // Both this and Cancel leave before the first write to AValue, so the record stays unchanged.
  if (!form.MakeMaskPreview(AChannel, view)) return false;
  if (form.exec() != QDialog::Accepted) return false;
  AValue.X = roundPosition(form.NumX.Value());
  AValue.Y = roundPosition(form.NumY.Value());
  AValue.Crop = form.ChkCrop->isChecked();
  AValue.Name = form.EdtLayerName->text().toStdU16String();
  return true;
}

}  // namespace vg::dialogs
