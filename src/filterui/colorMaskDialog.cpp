/*
 * Lets the user pick colours from a layer or the displayed image and turns them into a selection.
 * SetParams links the form to its target and builds a reduced source; a pick adds to the list
 * m_picCol, UpdatePreview renders the list into the mask m_alphaCh, and compose draws that mask
 * into the preview. The flags m_update and m_updateAll tell whether the last pick or the whole
 * list must be rendered, and range changes wait for a timer. execColorRangeSelection runs the form
 * and, once it is accepted, makes the selection at full size from the parameters and picks.
 */
#include "filterui/colorMaskDialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "brush/stroke.h"
#include "core/resample.h"
#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/layerMaskedRect.h"
#include "document/paper.h"
#include "filters/filterWindow.h"
#include "filterui/previewFrame.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/warning.h"

namespace vg::filterui {

namespace {

// clang-format off
constexpr const char* kCmNoSelection  = "有効な選択範囲がありません";             // 64858
constexpr const char* kCmPickNew      = "新規";                                   // 64861
constexpr const char* kCmPickAdd      = "追加";                                   // 64862
constexpr const char* kCmPickRemove   = "削除";                                   // 64863
// The %s is replaced by kCmColour in pickColour before the warning is shown.
constexpr const char* kCmNoMore       = "これ以上%sを追加できません";             // 64934
constexpr const char* kCmColour       = "色";                                     // 65093
constexpr const char* kCmException    = "例外発生のため実行できません";           // 64945
constexpr const char* kCmNoMemory     = "メモリ不足のため実行できませんでした";   // 64946
// clang-format on

constexpr Integer kCmPreviewSide = 200;
constexpr Integer kCmSwatchSide = 32;
constexpr Integer kCmDefaultRange = 50;
// Serves both as the timer's interval and as the quiet time that Timer1Timer waits for after the
// last range change.
constexpr Cardinal kCmDelayMs = 500;
constexpr Integer kCursorNew = 28, kCursorAdd = 29, kCursorRemove = 30;

// Remembered while the program runs: the range, the display item and the target item.
struct SColorMaskRemembered {
  // Written only by ButtonOKClick, so a cancelled dialog leaves the earlier choices in place.
  Integer range = kCmDefaultRange;
  Integer display = 0;
  Integer target = 0;
};
SColorMaskRemembered& colorMaskRemembered() {
  static SColorMaskRemembered r;
  return r;
}

// While this function is empty, execColorRangeSelection runs the form with exec(); a function set
// here is called in its place and its result is used the same way.
ColorMaskDialogShow& colorMaskShow() {
  static ColorMaskDialogShow show;
  return show;
}
ColorMaskCursor& colorMaskCursorSource() {
  static ColorMaskCursor source;
  return source;
}

std::u16string colorMaskText(const char* AUtf8) {
  return QString::fromUtf8(AUtf8).toStdU16String();
}

Byte colorMaskMix(Byte ABack, Byte ASrc, Cardinal AWeight) {
  // The difference can be negative, so the weight is made signed before the product. Back 255,
  // source 100 and weight 128 give -155 * 128 / 255 = -77 after truncation, hence 178; weights 0
  // and 255 give exactly the back and the source.
  return Byte(Integer(ABack) + (Integer(ASrc) - Integer(ABack)) * Integer(AWeight) / 255);
}

}  // namespace

// The former function is returned so that the caller can put it back afterwards.
ColorMaskDialogShow setColorMaskDialogShow(ColorMaskDialogShow AShow) {
  ColorMaskDialogShow old = std::move(colorMaskShow());
  colorMaskShow() = std::move(AShow);
  return old;
}

void setColorMaskCursor(ColorMaskCursor ACursor) { colorMaskCursorSource() = std::move(ACursor); }

TFormColorMask::TFormColorMask(QWidget* parent)
    : ui::TDialogBaseForm(parent), Timer1(kCmDelayMs, [this] { Timer1Timer(); }) {
  setWindowTitle(QString::fromUtf8("色域選択"));
  _PreviewS = new TPreviewPaintBox(this);
  _PreviewS->setGeometry(8, 8, kCmPreviewSide, kCmPreviewSide);
  _PreviewS->setMouseTracking(true);
  _PreviewS->onDown = [this](QMouseEvent* e) {
    PreviewSMouseDown(Integer(e->position().x()), Integer(e->position().y()));
  };
  _PreviewS->onMove = [this](QMouseEvent*) { updateCursor(); };
  LabelS = new QLabel(QString::fromUtf8("表示(&D)"), this);
  LabelS->setGeometry(8, 216, 60, 22);
  ComboBoxS = new QComboBox(this);
  ComboBoxS->addItem(QString::fromUtf8("グレースケール"));
  ComboBoxS->addItem(QString::fromUtf8("カラー(背景白)"));
  ComboBoxS->addItem(QString::fromUtf8("カラー(背景黒)"));
  ComboBoxS->setGeometry(70, 216, 138, 22);
  LabelS->setBuddy(ComboBoxS);

  RadioGroupM = new QGroupBox(QString::fromUtf8("モード"), this);
  RadioGroupM->setGeometry(216, 8, 130, 112);
  const char* items[4] = {"新規(&N)", "追加(&A)", "削除(&S)", "移動(&H)"};
  for (int i = 0; i < 4; ++i) {
    RadioM[i] = new QRadioButton(QString::fromUtf8(items[i]), RadioGroupM);
    RadioM[i]->setGeometry(10, 20 + 22 * i, 110, 20);
    // The clicked signal comes from the user and not from setChecked, so checking a button in code
    // does not run RadioGroupMClick.
    connect(RadioM[i], &QRadioButton::clicked, this, [this, i] { RadioGroupMClick(i); });
  }
  RadioM[0]->setChecked(true);

  GroupBoxC = new QGroupBox(this);
  GroupBoxC->setGeometry(216, 126, 250, 112);
  LabelC = new QLabel(QString::fromUtf8("選択中の色"), GroupBoxC);
  LabelC->setGeometry(8, 8, 80, 18);
  _PreviewC = new TPreviewPaintBox(GroupBoxC);
  _PreviewC->setGeometry(90, 6, kCmSwatchSide, kCmSwatchSide);
  LabelM = new QLabel(QString::fromUtf8("モード"), GroupBoxC);
  LabelM->setGeometry(130, 8, 50, 18);
  LabelV = new QLabel(QString::fromUtf8(kCmPickNew), GroupBoxC);
  LabelV->setGeometry(180, 8, 60, 18);
  LabelR = new QLabel(QString::fromUtf8("適用範囲(&G)"), GroupBoxC);
  LabelR->setGeometry(8, 46, 90, 20);
  NumR.SetValues(nullptr, 0, 1, 255);
  NumR.SetAmount(1);
  EditR = new ui::TNumEdit(GroupBoxC);
  EditR->SetFormatString(QStringLiteral("%1.0f"));
  EditR->setMaxLength(4);
  EditR->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditR->setGeometry(100, 44, 56, 22);
  EditR->SetAssociate(&NumR);
  LabelR->setBuddy(EditR);
  TrackR = new ui::TGraphicTrackbar(GroupBoxC);
  TrackR->setGeometry(8, 72, 234, 18);
  // The number and the trackbar both report to ValueChange, which tells them apart by the address
  // of the sender.
  NumR.SetOnChange([this](ui::TNumMngr*) { ValueChange(&NumR); });
  TrackR->SetOnChange([this](QObject*) { ValueChange(TrackR); });
  ButtonReset = new QPushButton(QString::fromUtf8("初期値(&R)"), this);
  ButtonReset->setGeometry(352, 92, 110, 26);
  connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });

  PreviewLayer1 = new TPreviewLayer(this);
  PreviewLayer1->setGeometry(476, 8, 220, 260);
  // Clicks on the large view come to this form first, which takes them as picks or, in move mode,
  // hands them on to the view.
  PreviewLayer1->PaintBox1->onDown = [this](QMouseEvent* e) {
    PreviewLayer1PaintBox1MouseDown(e->button(), Integer(e->position().x()),
                                    Integer(e->position().y()));
  };
  connect(PreviewLayer1->ComboBox1, &QComboBox::currentIndexChanged, this,
          [this] { PreviewLayer1ComboBox1Change(); });
  connect(ComboBoxS, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSChange(); });
  // Dropping the button's existing connections leaves ButtonOKClick as the one way to the base
  // form's handler, so the settings are stored before it runs.
  disconnect(ButtonOK, nullptr, nullptr, nullptr);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  // OK and Cancel take the right-hand column (the base form keeps them there).
  resize(808, 276);

  // The source, the mask and m_SrcTC are made again by buildSourcePreview, whereas m_PreTC and
  // m_PicTC must stay the same objects, since the paint boxes keep plain pointers to them.
  m_SrcVMTC = std::make_unique<CBlockVMTC>(kCmPreviewSide, kCmPreviewSide);
  m_alphaCh = std::make_unique<TChannel>(kCmPreviewSide, kCmPreviewSide);
  m_PreTC = std::make_unique<TMTC>(kCmPreviewSide, kCmPreviewSide);
  m_SrcTC = std::make_unique<TMTC>(kCmPreviewSide, kCmPreviewSide);
  m_PicTC = std::make_unique<TMTC>(kCmSwatchSide, kCmSwatchSide);
  m_picCol = std::make_unique<SPicCol[]>(std::size_t(kMaxPickedColors));
  _PreviewS->image = m_PreTC.get();
  _PreviewC->image = m_PicTC.get();
}

TFormColorMask::~TFormColorMask() = default;

void TFormColorMask::SetParams(IFilterWindow* ADrawWindow, TFlowImage* AFlow, Integer AIndex,
                               CLayerData* ALayer) {
  m_dw = ADrawWindow;
  m_flow = AFlow;
  m_index = AIndex;
  m_ld = ALayer;
  // The signal is blocked so that setting the remembered target does not run
  // PreviewLayer1ComboBox1Change, which would build and render the preview before the parameters
  // are set up.
  PreviewLayer1->ComboBox1->blockSignals(true);
  PreviewLayer1->ComboBox1->setCurrentIndex(int(colorMaskRemembered().target));
  PreviewLayer1->ComboBox1->blockSignals(false);
  PreviewLayer1->Attach(ADrawWindow, AFlow, AIndex);
  PreviewLayer1->DrawViewTC();
  m_param = SColorMask{};
  // Must be set after m_param is cleared and before buildSourcePreview, which chooses its source
  // by this flag.
  m_param.isVRAM = Byte(colorMaskRemembered().target == 1 ? 1 : 0);
  buildSourcePreview();
  resetPicks();
  UpdateValue = true;
  NumR.SetValue(Single(colorMaskRemembered().range));
  TrackR->SetPosition(NumR.Position());
  UpdateValue = false;
  // resetPicks made the first pick before the remembered range was set, so this call writes that
  // range into the pick. It also starts the timer.
  ValueChange(&NumR);
  ComboBoxS->blockSignals(true);
  ComboBoxS->setCurrentIndex(int(colorMaskRemembered().display));
  ComboBoxS->blockSignals(false);
  m_updateAll = m_update = true;
  UpdatePreview();
  LastTime = ui::timeGetTime();
}

// The source area (the layer, or the paper for the displayed image) reduced into the preview's
// size, kept as the picking source and shown over white.
void TFormColorMask::buildSourcePreview() {
  // These checks return before any member is changed, so the earlier buffers and sizes stay in use
  // when there is no usable source.
  TPaper* paper = m_dw != nullptr ? m_dw->filterPaper() : nullptr;
  if (paper == nullptr || m_ld == nullptr || m_ld->Image() == nullptr) return;
  const bool view = m_param.isVRAM != 0;
  const TMTC* vram = paper->VRAM();
  if (view && (vram == nullptr || !vram->isEnable())) return;
  const Integer sw = view ? vram->Width() : m_ld->Image()->Width();
  const Integer sh = view ? vram->Height() : m_ld->Image()->Height();
  if (sw <= 0 || sh <= 0) return;
  m_copybox = {0, 0, sw, sh};
  // The preview keeps the source's proportions inside the box.
  m_prew = kCmPreviewSide;
  m_preh = kCmPreviewSide;
  if (sh > sw) m_prew = std::max<Integer>(1, Integer(std::int64_t(m_prew) * sw / sh));
  // A source of 400 x 100 gives a height of 200 * 100 / 400 = 50, and the box below starts at y =
  // (200 - 50) / 2 = 75. The lower limit of 1 keeps a very long source from getting a size of 0,
  // and the product is made in 64 bits against overflow.
  if (sw > sh) m_preh = std::max<Integer>(1, Integer(std::int64_t(m_preh) * sh / sw));
  m_box = {(kCmPreviewSide - m_prew) / 2, (kCmPreviewSide - m_preh) / 2, m_prew, m_preh};
  TMTC whole(sw, sh);
  if (view) {
    for (Integer y = 0; y < sh; ++y) {
      std::memcpy(whole.seekPixel(0, y), vram->seekPixel(0, y), std::size_t(sw) * 4);
      psBGRA p = whole.seekPixel(0, y);
      // The displayed image counts as opaque: pickColour refuses pixels of alpha 0, and compose
      // weighs colours by alpha.
      for (Integer x = 0; x < sw; ++x) p[x].a = 0xFF;
    }
  } else {
    const CBlockVMTC* img = m_ld->Image();
    for (Integer y = 0; y < sh; ++y) {
      psBGRA p = whole.seekPixel(0, y);
      for (Integer x = 0; x < sw; ++x) p[x].setWord(img->getColor(x, y));
    }
    // A text layer's first text image is laid over the layer's own pixels at the text box's
    // origin, so its colours can be picked and masked too.
    if (m_ld->isTextLayer() && m_ld->TextImages(0) != nullptr) {
      const TMTC* text = m_ld->TextImages(0);
      CBlockVMTC withText(sw, sh);
      TPoint at{0, 0};
      sBox all{0, 0, sw, sh};
      withText.bltFrom(&whole, &at, &all, 255);
      TPoint tat = m_ld->textBoxOrg();
      sBox tbox{0, 0, text->Width(), text->Height()};
      withText.bltFrom(text, &tat, &tbox, 255);
      for (Integer y = 0; y < sh; ++y) {
        psBGRA p = whole.seekPixel(0, y);
        for (Integer x = 0; x < sw; ++x) p[x].setWord(withText.getColor(x, y));
      }
    }
  }
  TMTC reduced(m_prew, m_preh);
  scaleImageToTMTC(&reduced, &whole, false, 0);
  m_SrcVMTC = std::make_unique<CBlockVMTC>(m_prew, m_preh);
  TPoint at{0, 0};
  sBox all{0, 0, m_prew, m_preh};
  m_SrcVMTC->bltFrom(&reduced, &at, &all, 255);
  m_alphaCh = std::make_unique<TChannel>(m_prew, m_preh);
  m_alphaCh->PixelFill(0);
  m_SrcTC = std::make_unique<TMTC>(m_prew, m_preh);
  for (Integer y = 0; y < m_preh; ++y) {
    psBGRA d = m_SrcTC->seekPixel(0, y);
    const sBGRA* s = reduced.seekPixel(0, y);
    // This copy is blended over white for display; picks read m_SrcVMTC, which keeps the colour
    // and alpha unblended.
    for (Integer x = 0; x < m_prew; ++x) {
      d[x] = {colorMaskMix(255, s[x].b, s[x].a), colorMaskMix(255, s[x].g, s[x].a),
              colorMaskMix(255, s[x].r, s[x].a), 255};
    }
  }
  // The buffers m_cm was given before have just been replaced and freed, so it needs the new
  // pointers here.
  m_cm.setParam(m_param, m_SrcVMTC.get(), m_alphaCh.get(), nullptr, TPoint{0, 0});
}

void TFormColorMask::resetPicks() {
  // The mode follows the checked button, so a caller that wants another mode must check its button
  // first. With the move button checked, the mode becomes modeNomal.
  setPickMode(RadioM[1]->isChecked() ? modePlus : RadioM[2]->isChecked() ? modeMinus : modeNomal);
  std::memset(static_cast<void*>(m_picCol.get()), 0, sizeof(SPicCol) * kMaxPickedColors);
  m_param.cnt = 0;
  TPaper* paper = m_dw != nullptr ? m_dw->filterPaper() : nullptr;
  const TStroke* stroke = paper != nullptr ? paper->getActiveStroke() : nullptr;
  // The list starts with the active stroke's drawing colour, or opaque black without a stroke, so
  // there is a selection to show before the first click.
  FCurColor = stroke != nullptr ? stroke->DrawColor() : 0xFF000000u;
  SPicCol& p = m_picCol[0];
  p.col = sBGRA::fromWord(FCurColor);
  p.sign = 1;
  p.range = Byte(std::clamp<Integer>(Integer(NumR.Value()), 1, 255));
  m_param.cnt = 1;
  if (m_alphaCh != nullptr) m_alphaCh->PixelFill(0);
  showSwatch();
  m_updateAll = m_update = true;
}

void TFormColorMask::setPickMode(ePicMode AMode) {
  m_PicMode = AMode;
  LabelV->setText(QString::fromUtf8(AMode == modePlus    ? kCmPickAdd
                                    : AMode == modeMinus ? kCmPickRemove
                                                         : kCmPickNew));
}

void TFormColorMask::GetParameter(SColorMask& AParam, const SPicCol*& APicCol) const {
  AParam = m_param;
  // The list stays owned by the form, so the pointer is valid only as long as the form lives.
  APicCol = m_picCol.get();
}

void TFormColorMask::pickColour(const sBGRA& APixel) {
  // A fully transparent pixel has no colour to pick, so the click changes nothing.
  if (APixel.a == 0) return;
  const Byte sign = m_PicMode == modeMinus ? 0 : 1;
  const Byte range = Byte(std::clamp<Integer>(Integer(NumR.Value()), 1, 255));
  SPicCol pick{};
  pick.col = APixel;
  pick.sign = sign;
  pick.range = range;
  Integer& cnt = m_param.cnt;
  if (m_PicMode == modeNomal) {
    // A pick in the new mode replaces the whole list, added and removed colours alike.
    std::memset(static_cast<void*>(m_picCol.get()), 0, sizeof(SPicCol) * kMaxPickedColors);
    m_picCol[0] = pick;
    cnt = 1;
  } else {
    for (Integer i = 0; i < cnt; ++i) {
      const SPicCol& q = m_picCol[std::size_t(i)];
      // A colour picked again with the same sign is taken out here and appended below with the
      // present range; alpha is not compared. With three picks and a match at 0, two entries move
      // down, cnt becomes 2 and the new pick goes to index 2.
      if (q.sign == sign && q.col.b == APixel.b && q.col.g == APixel.g && q.col.r == APixel.r) {
        std::memmove(static_cast<void*>(&m_picCol[std::size_t(i)]), &m_picCol[std::size_t(i) + 1],
                     sizeof(SPicCol) * std::size_t(cnt - i - 1));
        --cnt;
        // Taking an entry out changes the order of the list, so rendering only the last pick would
        // no longer do.
        m_updateAll = true;
        break;
      }
    }
    // Tested after the duplicate is taken out, so a colour already in a full list can still be
    // picked again. A refused pick leaves the list, the swatch and the update flags alone.
    if (cnt >= kMaxPickedColors) {
      QString text = QString::fromUtf8(kCmNoMore);
      text.replace(QStringLiteral("%s"), QString::fromUtf8(kCmColour));
      showWarning(text.toStdU16String());
      return;
    }
    m_picCol[std::size_t(cnt++)] = pick;
  }
  FCurColor = APixel.word();
  showSwatch();
  m_update = true;
}

void TFormColorMask::showSwatch() {
  // The two outer pixels on each side stay black as a frame around the colour.
  m_PicTC->fillAll(0xFF000000u);
  const sBGRA c = sBGRA::fromWord(FCurColor);
  for (Integer y = 2; y < kCmSwatchSide - 2; ++y) {
    psBGRA p = m_PicTC->seekPixel(0, y);
    for (Integer x = 2; x < kCmSwatchSide - 2; ++x) p[x] = {c.b, c.g, c.r, 255};
  }
  _PreviewC->update();
}

void TFormColorMask::UpdatePreview() {
  if (!m_update && !m_updateAll) return;
  if (m_alphaCh != nullptr && m_SrcVMTC != nullptr && m_param.cnt > 0) {
    // The count, the target flag and the buffers may have changed since the last rendering, so
    // they are passed on each time.
    m_cm.setParam(m_param, m_SrcVMTC.get(), m_alphaCh.get(), nullptr, TPoint{0, 0});
    if (m_updateAll) {
      m_alphaCh->PixelFill(0);
      m_cm.Rendering(m_picCol.get(), m_param.cnt);
    } else {
      // A single pick is rendered onto the mask left by the earlier ones. In the new mode those
      // picks are gone, so the mask is cleared first.
      if (m_PicMode == modeNomal) m_alphaCh->PixelFill(0);
      m_cm.Rendering(&m_picCol[std::size_t(m_param.cnt - 1)], 1);
    }
  } else if (m_alphaCh != nullptr) {
    m_alphaCh->PixelFill(0);
  }
  // Both flags fall once the mask matches the list; until one is raised again, further calls
  // return at the top.
  m_update = m_updateAll = false;
  compose();
}

// Redraws from the finished mask without rendering it, which is why changing the display item
// needs nothing else.
void TFormColorMask::compose() {
  m_PreTC->fillAll(0xFFC0C0C0u);
  if (m_alphaCh == nullptr || m_SrcVMTC == nullptr || m_prew <= 0) {
    _PreviewS->update();
    return;
  }
  const Integer display = ComboBoxS->currentIndex();
  const Byte back = display == 2 ? 0 : 255;
  for (Integer y = 0; y < m_preh; ++y) {
    psBGRA d = m_PreTC->seekPixel(m_box.x, m_box.y + y);
    for (Integer x = 0; x < m_prew; ++x) {
      const Byte v = Byte(m_alphaCh->getColor(x, y));
      if (display == 0) {
        d[x] = {v, v, v, 255};
      } else {
        const sBGRA s = sBGRA::fromWord(m_SrcVMTC->getColor(x, y));
        // The mask is weighed by the source's own alpha: a mask value of 128 on alpha 128 gives
        // 128 * 128 / 255 = 64, so half-transparent pixels show more of the background.
        const Cardinal w = Cardinal(v) * s.a / 255;
        d[x] = {colorMaskMix(back, s.b, w), colorMaskMix(back, s.g, w), colorMaskMix(back, s.r, w),
                255};
      }
    }
  }
  _PreviewS->update();
}

void TFormColorMask::RadioGroupMClick(Integer AItem) {
  // Needed for calls from code, such as ButtonResetClick; after a user's click the button is
  // already checked.
  if (AItem >= 0 && AItem < 4 && !RadioM[AItem]->isChecked()) RadioM[AItem]->setChecked(true);
  // The cast needs ePicMode numbered in the order of the first three buttons. The fourth, move,
  // leaves the pick mode as it was.
  if (AItem >= 0 && AItem <= 2) setPickMode(static_cast<ePicMode>(AItem));
  isMoveMode = AItem == 3;
  updateCursor();
}

void TFormColorMask::ComboBoxSChange() { compose(); }

void TFormColorMask::PreviewLayer1ComboBox1Change() {
  PreviewLayer1->DrawViewTC();
  // The flag must change before buildSourcePreview reads it. The picks are kept and rendered anew
  // on the other source.
  m_param.isVRAM = Byte(PreviewLayer1->ComboBox1->currentIndex() == 1 ? 1 : 0);
  buildSourcePreview();
  m_updateAll = m_update = true;
  UpdatePreview();
}

void TFormColorMask::ValueChange(const void* ASender) {
  if (UpdateValue) return;
  // Setting one control may report back here; the flag ends that second call, so the number and
  // the trackbar do not set each other in turn.
  UpdateValue = true;
  if (ASender == TrackR)
    NumR.SetPosition(TrackR->GetPosition());
  else
    TrackR->SetPosition(NumR.Position());
  UpdateValue = false;
  // The range belongs to the last pick alone; earlier picks keep the range they were made with.
  if (m_param.cnt > 0)
    m_picCol[std::size_t(m_param.cnt - 1)].range =
        Byte(std::clamp<Integer>(Integer(NumR.Value()), 1, 255));
  LastTime = ui::timeGetTime();
  Timer1.SetEnabled(true);
}

void TFormColorMask::Timer1Timer() {
  // A tick that finds the last change only 200 ms old returns and leaves the timer running, so
  // dragging the trackbar does not render the mask at each step.
  if (ui::timeGetTime() - LastTime < Timer1.Interval()) return;
  // The whole list is rendered, since the mask already holds the last pick at its former range and
  // cannot simply be added to.
  m_updateAll = m_update = true;
  UpdatePreview();
  Timer1.SetEnabled(false);
}

void TFormColorMask::KeysChanged(Qt::KeyboardModifiers AKeys) {
  // With the move button checked the form stays in move mode, whatever keys are held.
  if (RadioM[3]->isChecked()) return;
  const bool shift = AKeys.testFlag(Qt::ShiftModifier);
  const bool ctrl = AKeys.testFlag(Qt::ControlModifier);
  isMoveMode = shift && ctrl;
  // Shift and Ctrl change the pick mode only under the new button, and releasing them brings
  // modeNomal back. With both held the mode is modePlus, but isMoveMode stops picks.
  if (RadioM[0]->isChecked()) setPickMode(shift ? modePlus : ctrl ? modeMinus : modeNomal);
  updateCursor();
}

void TFormColorMask::keyPressEvent(QKeyEvent* event) {
  KeysChanged(event->modifiers());
  ui::TDialogBaseForm::keyPressEvent(event);
}

void TFormColorMask::keyReleaseEvent(QKeyEvent* event) {
  KeysChanged(event->modifiers());
  ui::TDialogBaseForm::keyReleaseEvent(event);
}

Integer TFormColorMask::PickCursorId() const {
  if (isMoveMode) return -1;
  return m_PicMode == modePlus ? kCursorAdd : m_PicMode == modeMinus ? kCursorRemove : kCursorNew;
}

void TFormColorMask::updateCursor() {
  const Integer id = PickCursorId();
  QCursor c = id < 0 ? QCursor(Qt::OpenHandCursor) : QCursor(Qt::CrossCursor);
  // Without a cursor source the cross stands for all three pick modes; the move hand never comes
  // from the source.
  if (id >= 0 && colorMaskCursorSource()) c = colorMaskCursorSource()(id);
  _PreviewS->setCursor(c);
  PreviewLayer1->PaintBox1->setCursor(c);
}

// Differs from pickColour by its capital letter and by the rendering: the lower-case method only
// changes the list and the flags.
void TFormColorMask::PickColour(const sBGRA& APixel) {
  pickColour(APixel);
  UpdatePreview();
}

void TFormColorMask::PreviewSMouseDown(Integer X, Integer Y) {
  if (isMoveMode || m_SrcVMTC == nullptr) return;
  // The reduced image is centred in the box, so its offset is taken off first; clicks on the grey
  // margin are ignored.
  const Integer x = X - m_box.x, y = Y - m_box.y;
  if (x < 0 || y < 0 || x >= m_prew || y >= m_preh) return;
  PickColour(sBGRA::fromWord(m_SrcVMTC->getColor(x, y)));
}

void TFormColorMask::PreviewLayer1PaintBox1MouseDown(Qt::MouseButton AButton, Integer X,
                                                     Integer Y) {
  if (isMoveMode) {
    PreviewLayer1->PaintBox1MouseDown(AButton, X, Y);
    return;
  }
  const Integer dw = PreviewLayer1->DstWidth(), dh = PreviewLayer1->DstHeight();
  const TMTC* src = PreviewLayer1->SrcTC();
  if (src == nullptr || dw <= 0 || dh <= 0) return;
  const Integer dx = X - PreviewLayer1->DstLeft(), dy = Y - PreviewLayer1->DstTop();
  if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) return;
  // Scales the click from the shown area to the source: at dx = 50 in a width of 200 that shows
  // 1000 source pixels, sx = 50 * 1000 / 200 = 250. The 64-bit product cannot overflow, and the
  // check below covers areas larger than the image.
  const Integer sx = Integer(std::int64_t(dx) * PreviewLayer1->SrcAdjWidth() / dw);
  const Integer sy = Integer(std::int64_t(dy) * PreviewLayer1->SrcAdjHeight() / dh);
  if (sx < 0 || sy < 0 || sx >= src->Width() || sy >= src->Height()) return;
  PickColour(*src->seekPixel(sx, sy));
}

void TFormColorMask::ButtonResetClick() {
  // The button and the range must be set before resetPicks, which reads the mode from the buttons
  // and the range from NumR.
  RadioGroupMClick(0);
  UpdateValue = true;
  NumR.SetValue(Single(kCmDefaultRange));
  TrackR->SetPosition(NumR.Position());
  UpdateValue = false;
  resetPicks();
  UpdatePreview();
}

void TFormColorMask::ButtonOKClick() {
  // Stored before the base handler is called, so the choices are kept by the time it acts on the
  // OK.
  colorMaskRemembered().range = Integer(NumR.Value());
  colorMaskRemembered().display = ComboBoxS->currentIndex();
  colorMaskRemembered().target = PreviewLayer1->ComboBox1->currentIndex();
  ui::TDialogBaseForm::ButtonOKClick();
}

bool execColorRangeSelection(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayer) {
  if (AWindow == nullptr || !AWindow->filterCanAcceptEdit(false, false, false, true)) return false;
  TPaper* paper = AWindow->filterPaper();
  CLayerData* ld = paper != nullptr ? paper->getLayerData(ALayer) : nullptr;
  if (ld == nullptr || ld->Image() == nullptr || AFlow == nullptr) return false;
  sRect work;
  // Only the result counts here: the rectangle in work is not used further, and an empty one ends
  // the command before the dialog opens.
  if (!getLayerMaskedRect(ld, paper->getActiveMaskData(), work)) {
    showWarning(colorMaskText(kCmNoSelection));
    return false;
  }
  bool ok = false;
  try {
    TFormColorMask form;
    struct Ants {
      IFilterWindow* w;
      // The destructor redraws the view however the block is left: after OK, after Cancel or by an
      // exception.
      ~Ants() { w->filterRedrawView(); }
    } ants{AWindow};
    form.SetParams(AWindow, AFlow, ALayer, ld);
    form.FilterBegin();
    const int result = colorMaskShow() ? colorMaskShow()(form) : form.exec();
    if (result != QDialog::Accepted) return false;
    SColorMask param{};
    const SPicCol* picks = nullptr;
    form.GetParameter(param, picks);
    // Must run while the form is alive, because picks points into its list. The number of picks in
    // use travels in param.cnt, while kMaxPickedColors is the list's capacity.
    ok = makeColorRangeSelection(*paper, AFlow, ALayer, -1, param, picks, kMaxPickedColors, true);
  } catch (const std::bad_alloc&) {
    // Lack of memory gets its own message; this handler must stand before the general one, which
    // catches everything else.
    showWarning(colorMaskText(kCmNoMemory));
    return false;
  } catch (...) {
    showWarning(colorMaskText(kCmException));
    return false;
  }
  return ok;
}

}  // namespace vg::filterui
