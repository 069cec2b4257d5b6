/*
 * Runs the form that asks for a new document's name, pixel size, resolution and background. The
 * constructor takes checked working copies of the size slots, edits update them, and the
 * destructor writes them back through the caller's pointers. Changes of size, unit, resolution and
 * orientation meet in one handler, which learns its sender, adjusts the dependent controls and
 * stores the result in the selected row's slot. Each length is kept with its own unit, apart from
 * the number on show, and the pixel results come from that pair. List rows and size types are
 * numbered differently, because separator rows lie between the groups.
 */
#include "dialogs/dlgNew.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

#include "dialogs/fileNameFilter.h"
#include "dialogs/formControls.h"
#include "dialogs/unitList.h"

namespace vg::dialogs {

// clang-format off
const SDocumentSizeDef DocumentSizeTable[kDocumentSizeTypeCount] = {
  {utpixel, 72, 0, 0},                                            // custom
  {utpixel, 72, 0, 0}, {utpixel, 72, 0, 0}, {utpixel, 72, 0, 0},  // user slots
  {utpixel, 72, 0, 0}, {utpixel, 72, 0, 0},
  {utpixel, 72, 320, 240},   {utpixel, 72, 640, 480},   {utpixel, 72, 800, 600},
  {utpixel, 72, 1024, 768},  {utpixel, 72, 1280, 1024}, {utpixel, 72, 1600, 1200},
  {utpixel, 72, 1920, 1200}, {utpixel, 72, 2560, 1600}, {utpixel, 72, 3840, 2160},
  {utmm, 150, 148, 105}, {utmm, 150, 210, 148}, {utmm, 150, 297, 210},  // A
  {utmm, 150, 176, 125}, {utmm, 150, 250, 176}, {utmm, 150, 353, 250},  // B
  {utmm, 150, 182, 128}, {utmm, 150, 257, 182}, {utmm, 150, 364, 257},  // B JIS
  {utmm, 150, 180, 140}, {utmm, 150, 240, 190}, {utmm, 150, 333, 242},  // F
  {utmm, 150, 180, 120}, {utmm, 150, 240, 160}, {utmm, 150, 333, 220},  // M
  {utmm, 150, 180, 100}, {utmm, 150, 240, 140}, {utmm, 150, 333, 190},  // P
  {utmm, 150, 148, 100}, {utinch, 150, 11, 8.5f}, {utinch, 150, 14, 8.5f},
  {utmm, 150, 127, 89},  {utmm, 150, 165, 120},   {utmm, 150, 178, 127},
  {utinch, 150, 8, 6},   {utinch, 150, 10, 8},    {utinch, 150, 12, 10},
  {utinch, 150, 14, 11},
};

// The order must follow TDocumentSizeType, because the list is filled by type number. No name may
// be empty: the delegate takes an empty text for a separator row.
const char* const DocumentSizeStr[kDocumentSizeTypeCount] = {
  "カスタム", "1", "2", "3", "4", "5",
  "QVGA", "VGA", "SVGA", "XGA", "SXGA", "UXGA", "WUXGA", "WQXGA", "QFHD",
  "A6", "A5", "A4", "B6", "B5", "B4", "B6 JIS", "B5 JIS", "B4 JIS",
  "F0", "F2", "F4", "M0", "M2", "M4", "P0", "P2", "P4",
  "はがきサイズ", "レターサイズ", "リーガルサイズ",
  "L判", "キャビネ", "2L判", "八切り", "六切り", "四切り", "大四切り",
};

// The types in each group of the list; a separator row follows every group but the last.
constexpr Integer kGroupSizes[11] = {1, 5, 9, 3, 3, 3, 3, 3, 3, 3, 7};
// clang-format on

namespace {

// The separator rows s1..s11 (s11 is the end of the list).
struct SSeparatorRows {
  Integer s[11];
  constexpr SSeparatorRows() : s{} {
    // Each entry is the one before plus the group's size plus one for the separator itself: 1,
    // then 1 + 5 + 1 = 7, then 7 + 9 + 1 = 17, and so on up to 53.
    s[0] = 1;
    for (Integer k = 1; k < 11; ++k) s[k] = s[k - 1] + kGroupSizes[k] + 1;
  }
};
constexpr SSeparatorRows kSeparators;
// 43 types and 10 separators make 53 rows; a group size changed without the row count stops the
// build here.
static_assert(kSeparators.s[10] == kDocumentSizeRowCount);

// These two rows are written by hand and must agree with kGroupSizes: row 0 is the custom size and
// row 1 a separator, so the five user slots take rows 2 to 6.
constexpr Integer kUser1Row = 2;
constexpr Integer kUser5Row = 6;

// The same kind must go to makeUnitList, unitOfRow and selectUnitRow, since a row number means a
// unit only within one kind of list.
constexpr auto kPixelList = TUnitListKind::PixelFirst;

bool isFixedRow(Integer row) { return row > kUser5Row; }

// A slot as the dialog may use it: a known unit, a resolution within the limits, a size that
// is a positive number.
SPaperDef checkedSlot(const SPaperDef& d) {
  // The unit is checked first because the rest of the dialog casts it straight to TUnitType. A bad
  // width or height replaces both, together with the unit, by 640 × 480 pixels, while the clamped
  // resolution and the background are kept.
  SPaperDef r = d;
  if (r.unitType < Integer(utpixel) || r.unitType > Integer(utmm)) r.unitType = utpixel;
  r.dpi = std::clamp(r.dpi, kUnitResolutionMin, kUnitResolutionMax);
  // The finite test is needed besides the comparison, because a NaN compares false with everything
  // and would pass r.w <= 0.
  if (!std::isfinite(r.w) || !std::isfinite(r.h) || r.w <= 0 || r.h <= 0) {
    r.unitType = utpixel;
    r.w = 640;
    r.h = 480;
  }
  return r;
}

SPresetPaperSizeInfo checkedPreset(const SPresetPaperSizeInfo& d) {
  SPresetPaperSizeInfo r = d;
  // 1 is landscape and 0 portrait. The handler tests for exactly these two values when it sets the
  // radio buttons, so any other number would leave both unchecked.
  if (r.orientation != 0) r.orientation = 1;
  r.dpi = std::clamp(r.dpi, kUnitResolutionMin, kUnitResolutionMax);
  return r;
}

QString sizeNumber(Single v) { return QString::asprintf("%0.5g", double(v)); }

// Separator rows as a line across the middle; other rows with the name on the left and the
// slot's size on the right.
class TSizeTypeDelegate final : public QStyledItemDelegate {
 public:
  TSizeTypeDelegate(const TFormNew* form, QObject* parent)
      : QStyledItemDelegate(parent), FForm(form) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The view uses one painter for all the rows, so the pen set here has to be undone at the end.
    p->save();
    if (text.isEmpty()) {
      p->fillRect(r, option.palette.color(QPalette::Base));
      p->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
      const int y = r.top() + r.height() / 2;
      p->drawLine(r.left() + 4, y, r.right() - 4, y);
    } else {
      const bool selected = option.state & QStyle::State_Selected;
      p->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
      p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      const QRect inner = r.adjusted(4, 0, -4, 0);
      p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      // The size is asked from the form at paint time instead of being stored in the item, so the
      // row shows the slot as it stands after the last edit.
      p->drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                  FForm->RowSizeText(index.row()));
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(18);
    return s;
  }

 private:
  const TFormNew* FForm;
};

}  // namespace

Integer SizeTypeToItemIndex(Integer AType) {
  Integer r = AType;
  // r grows as separators are passed, so each test compares a real row number. Type 6 becomes 7 at
  // the first separator (row 1) and 8 at the second (row 7); 8 is below 17, so the result is row
  // 8.
  for (Integer k = 0; k < 11; ++k)
    if (r >= kSeparators.s[k]) ++r;
  return r;
}

Integer ItemIndexToSizeType(Integer ARow) {
  Integer r = ARow;
  // By step k, k separators have already been taken off r, so the limit is lowered by k as well.
  // Row 8 gives 7, then 7 >= 7 - 1 gives 6, and 6 is below 17 - 2, so the type is 6. Separator row
  // 7 ends at type 5.
  for (Integer k = 0; k < 11; ++k)
    if (r >= kSeparators.s[k] - k) --r;
  return r;
}

bool IsSeparatorRow(Integer ARow) {
  // Ten only: the eleventh entry is the row count, not a row.
  for (Integer k = 0; k < 10; ++k)
    if (ARow == kSeparators.s[k]) return true;
  return false;
}

bool IsSameSize(Single a, TUnitType ua, Single da, Single b, TUnitType ub, Single r) {
  const Single pa = ConvertUnit(a, da, ua, utpixel);
  // A physical size goes through the table's unit, so the dialog's resolution drops out. A4's 210
  // mm side is 1240.16, so 1240 pixels at 150 dpi; 2480 pixels at 300 dpi are 209.97 mm, which is
  // again 1240 at 150 dpi. A pixel size is compared with the dialog's own pixel count.
  const Single pb = ua == utpixel ? ConvertUnit(b, r, ub, utpixel)
                                  : ConvertUnit(ConvertUnit(b, r, ub, ua), da, ua, utpixel);
  return Integer(pa + 0.5f) == Integer(pb + 0.5f);
}

// The slots point into the profile, which must therefore outlive any dialog using them.
// ClipboardSize stays empty here, and the dialog then skips the clipboard.
SNewDocumentSlots newDocumentSlots(CAppProfile& AProfile) {
  SNewDocumentSlots s;
  s.Custom = &AProfile.paperCustomSizeTbl;
  s.User = AProfile.paperSizeTbl;
  s.Preset = AProfile.FPresetPaperSizeInfo;
  s.ActiveIndex = &AProfile.NewDlgActiveIndex;
  return s;
}

TFormNew::TFormNew(const SNewDocumentSlots& ASlots, QWidget* parent)
    : ui::TDialogBaseForm(parent), FSlots(ASlots) {
  setWindowTitle(QString::fromUtf8("新規作成"));
  NumWidth.SetValues(nullptr, 1, 0.1f, 10000);
  NumHeight.SetValues(nullptr, 1, 0.1f, 10000);
  for (ui::TNumMngr* m : {&NumWidth, &NumHeight}) {
    m->SetValueDefault(1);
    m->SetWrapMax(10000);
  }
  NumResolution.SetValues(nullptr, 72, 72, 600);
  NumResolution.SetValueDefault(72);

  auto* ln = placeLabel("ファイル名(&N)", this, 12, 10, 84);
  EdtFileName = new QLineEdit(this);
  EdtFileName->setGeometry(100, 8, 220, 22);
  setFileNameFilter(EdtFileName);
  ln->setBuddy(EdtFileName);

  GrpImage = new QGroupBox(QString::fromUtf8("画像サイズ"), this);
  GrpImage->setGeometry(8, 38, 320, 196);
  auto* lt = placeLabel("種類(&P)", GrpImage, 12, 24);
  CmbType = new QComboBox(GrpImage);
  CmbType->setGeometry(88, 22, 220, 22);
  CmbType->setItemDelegate(new TSizeTypeDelegate(this, CmbType));
  CmbType->setMaxVisibleItems(16);
  for (Integer t = 0, k = 0; t < kDocumentSizeTypeCount; ++t) {
    CmbType->addItem(QString::fromUtf8(DocumentSizeStr[t]));
    // The count is the number of the next row, so a separator goes in exactly when that row is
    // one. After the tenth, k stays at 10, a valid index whose row ends the list, and k < 10 keeps
    // a separator from following the last group.
    if (CmbType->count() == kSeparators.s[k] && k < 10) {
      CmbType->addItem(QString());
      ++k;
    }
  }
  lt->setBuddy(CmbType);

  auto* lw = placeLabel("幅(&W)", GrpImage, 12, 54);
  EdtWidth = placeNumEdit(NumWidth, "%1.0f", GrpImage, 88, 52, 90);
  CmbWidth = makeUnitList(GrpImage, kPixelList);
  CmbWidth->setGeometry(186, 52, 80, 22);
  auto* lh = placeLabel("高さ(&H)", GrpImage, 12, 82);
  EdtHeight = placeNumEdit(NumHeight, "%1.0f", GrpImage, 88, 80, 90);
  CmbHeight = makeUnitList(GrpImage, kPixelList);
  CmbHeight->setGeometry(186, 80, 80, 22);
  auto* lr = placeLabel("解像度(&R)", GrpImage, 12, 110);
  EdtResolution = placeNumEdit(NumResolution, "%1.0f", GrpImage, 88, 108, 90);
  placeLabel("pixels/inch", GrpImage, 186, 110, 100);
  lw->setBuddy(EdtWidth);
  lh->setBuddy(EdtHeight);
  lr->setBuddy(EdtResolution);
  RadHorizontal = new QRadioButton(QString::fromUtf8("横位置(&L)"), GrpImage);
  RadHorizontal->setGeometry(88, 140, 110, 20);
  RadVertical = new QRadioButton(QString::fromUtf8("縦位置(&O)"), GrpImage);
  RadVertical->setGeometry(88, 164, 110, 20);
  RadHorizontal->setChecked(true);
  RadHorizontal->setEnabled(false);
  RadVertical->setEnabled(false);

  auto* grpBack = new QGroupBox(QString::fromUtf8("背景"), this);
  grpBack->setGeometry(8, 240, 320, 50);
  RadWhite = new QRadioButton(QString::fromUtf8("白(&I)"), grpBack);
  RadWhite->setGeometry(16, 22, 100, 20);
  RadTransparent = new QRadioButton(QString::fromUtf8("透明(&T)"), grpBack);
  RadTransparent->setGeometry(130, 22, 100, 20);
  RadWhite->setChecked(true);
  resize(440, 300);

  // The slots, made safe to use.
  FCustomSetting = checkedSlot(*FSlots.Custom);
  for (Integer i = 0; i < kUserSlotCount; ++i) FUserSettings[i] = checkedSlot(FSlots.User[i]);
  for (Integer i = 0; i < kFixedSizeCount; ++i)
    FPresetSettings[i] = checkedPreset(FSlots.Preset[i]);

  // Set before the handlers are connected, so that filling the list and choosing its first row
  // start no size change.
  CmbType->setCurrentIndex(0);
  FTypeIndex = 0;
  connect(CmbType, &QComboBox::currentIndexChanged, this, [this] { CmbTypeChange(); });
  for (ui::TNumMngr* m : {&NumWidth, &NumHeight, &NumResolution})
    m->SetOnChange([this](ui::TNumMngr* s) { DocumentSizeChange(s); });
  connect(CmbWidth, &QComboBox::currentIndexChanged, this,
          [this] { DocumentSizeChange(CmbWidth); });
  connect(CmbHeight, &QComboBox::currentIndexChanged, this,
          [this] { DocumentSizeChange(CmbHeight); });
  connect(RadHorizontal, &QRadioButton::clicked, this,
          [this] { DocumentSizeChange(RadHorizontal); });
  connect(RadVertical, &QRadioButton::clicked, this, [this] { DocumentSizeChange(RadVertical); });
  connect(RadWhite, &QRadioButton::clicked, this, [this] { UpdateUserSettings(); });
  connect(RadTransparent, &QRadioButton::clicked, this, [this] { UpdateUserSettings(); });
  // The existing click handlers are taken off because OKClick calls ButtonOKClick itself; with
  // both connected, the confirmation would run twice.
  disconnect(ButtonOK, &QPushButton::clicked, nullptr, nullptr);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { OKClick(); });

  sSize clip;
  // A picture on the clipboard takes precedence over the remembered row; its size is entered with
  // the list still on the custom row.
  if (FSlots.ClipboardSize && FSlots.ClipboardSize(clip) && clip.x > 0 && clip.y > 0) {
    NumWidth.SetValue(Single(clip.x));
    NumHeight.SetValue(Single(clip.y));
  } else {
    Integer row = FSlots.ActiveIndex != nullptr ? *FSlots.ActiveIndex : -1;
    // The remembered row comes from outside and may be -1, beyond the list or on a separator; the
    // first user slot is used then.
    if (row < 0 || row >= kDocumentSizeRowCount || IsSeparatorRow(row)) row = kUser1Row;
    // Setting the remembered row first makes CmbTypeChange return at once, and the direct call
    // below loads the slot. That call is also needed for row 0, where the index does not change
    // and no event comes.
    FTypeIndex = row;
    CmbType->setCurrentIndex(row);
    DocumentSizeChange(CmbType);
  }
}

TFormNew::~TFormNew() {
  *FSlots.Custom = FCustomSetting;
  // Runs on every way of closing, so the slots must still exist when the form is destroyed. The
  // checked values go back even if nothing was edited.
  for (Integer i = 0; i < kUserSlotCount; ++i) FSlots.User[i] = FUserSettings[i];
  for (Integer i = 0; i < kFixedSizeCount; ++i) FSlots.Preset[i] = FPresetSettings[i];
}

Integer TFormNew::ResultWidth() const {
  // Adding 0.5 before the cut to an integer rounds to the nearest pixel: 210 mm at 150 dpi is
  // 1240.16 and gives 1240.
  return Integer(ConvertUnit(FWidth, resolution(), FWidthUnitIndex, utpixel) + 0.5f);
}

Integer TFormNew::ResultHeight() const {
  return Integer(ConvertUnit(FHeight, resolution(), FHeightUnitIndex, utpixel) + 0.5f);
}

Integer TFormNew::ResultDPI() const { return Integer(resolution() + 0.5f); }

QString TFormNew::RowSizeText(Integer ARow) const {
  if (ARow < 0 || ARow >= kDocumentSizeRowCount || IsSeparatorRow(ARow)) return {};
  const Integer t = ItemIndexToSizeType(ARow);
  Single w = 0, h = 0;
  TUnitType u = utpixel;
  if (t == dstCustom || t <= dstUser5) {
    const SPaperDef& d = t == dstCustom ? FCustomSetting : FUserSettings[t - dstUser1];
    w = d.w;
    h = d.h;
    u = TUnitType(d.unitType);
  } else {
    const SDocumentSizeDef& d = DocumentSizeTable[t];
    w = d.w;
    h = d.h;
    u = d.unitType;
    // The table has the longer side first, so portrait swaps the two: A4 is listed as 210 × 297.
    if (FPresetSettings[t - dstQVGA].orientation == 0) std::swap(w, h);
  }
  return QStringLiteral("%1 %2 %3 %4")
      .arg(sizeNumber(w), QString::fromUtf8("×"), sizeNumber(h),
           QString::fromLatin1(UnitShortName(u)));
}

// Tries each fixed size in table order, upright first, and returns the first match. AVertical is
// written only on a match, so the caller has to initialise it.
TDocumentSizeType TFormNew::FindPresetSize(bool& AVertical) const {
  const Single r = resolution();
  for (Integer t = dstQVGA; t <= dst11x14; ++t) {
    const SDocumentSizeDef& d = DocumentSizeTable[t];
    const Single da = Single(d.dpi);
    if (IsSameSize(d.w, d.unitType, da, FHeight, FHeightUnitIndex, r) &&
        IsSameSize(d.h, d.unitType, da, FWidth, FWidthUnitIndex, r)) {
      AVertical = true;
      return TDocumentSizeType(t);
    }
    if (IsSameSize(d.w, d.unitType, da, FWidth, FWidthUnitIndex, r) &&
        IsSameSize(d.h, d.unitType, da, FHeight, FHeightUnitIndex, r)) {
      AVertical = false;
      return TDocumentSizeType(t);
    }
  }
  return dstCustom;
}

void TFormNew::CmbTypeChange() {
  const Integer row = CmbType->currentIndex();
  if (row == FTypeIndex || row < 0) return;
  if (IsSeparatorRow(row)) {
    // Past the separator in the direction of travel; the move comes back here.
    CmbType->setCurrentIndex(row < FTypeIndex ? row - 1 : row + 1);
    return;
  }
  FTypeIndex = row;
  DocumentSizeChange(CmbType);
}

void TFormNew::setEditFormats(TUnitType AUnit) {
  const QString f = AUnit == utpixel ? QStringLiteral("%1.0f") : QStringLiteral("%1.6g");
  EdtWidth->SetFormatString(f);
  EdtHeight->SetFormatString(f);
}

// ASender is only compared by address and tells which control changed. Callers must pass the
// control through the same pointer type as the comparisons use, since a cast to another base class
// can change the address.
void TFormNew::DocumentSizeChange(const void* ASender) {
  const Integer row = CmbType->currentIndex();
  const Integer t = row < 0 ? 255 : Byte(ItemIndexToSizeType(row));
  // Controls changed below report back to this handler, and the flag turns those calls away. It is
  // cleared only on the last line, so an early return added in between would leave the dialog deaf
  // to further changes.
  if (FDocumentSizeChanging || t > 42) return;
  FDocumentSizeChanging = true;
  const bool isFixed = isFixedRow(row);

  if (ASender == CmbWidth) CmbHeight->setCurrentIndex(CmbWidth->currentIndex());
  if (ASender == CmbHeight) CmbWidth->setCurrentIndex(CmbHeight->currentIndex());
  const TUnitType wUnit = unitOfRow(CmbWidth, kPixelList);
  const TUnitType hUnit = unitOfRow(CmbHeight, kPixelList);

  if (ASender == CmbType || ASender == RadHorizontal || ASender == RadVertical) {
    // The slot is read before any control changes: control events store into it.
    TUnitType unit = utpixel;
    Integer dpi = 72;
    Single w = 0, h = 0;
    bool transparent = false;
    if (!isFixed) {
      const SPaperDef& d = t == dstCustom ? FCustomSetting : FUserSettings[t - dstUser1];
      unit = TUnitType(d.unitType);
      dpi = d.dpi;
      w = d.w;
      h = d.h;
      transparent = d.transparent;
    } else {
      const SDocumentSizeDef& d = DocumentSizeTable[t];
      SPresetPaperSizeInfo& p = FPresetSettings[t - dstQVGA];
      unit = d.unitType;
      w = d.w;
      h = d.h;
      dpi = p.dpi;
      transparent = p.transparent;
      // Only a newly chosen row takes its orientation from the slot. After a click on a radio
      // button the buttons hold the new choice, which is stored into the slot further down.
      if (ASender == CmbType) {
        RadHorizontal->setChecked(p.orientation == 1);
        RadVertical->setChecked(p.orientation == 0);
      }
    }
    RadWhite->setChecked(!transparent);
    RadTransparent->setChecked(transparent);
    selectUnitRow(CmbWidth, kPixelList, unit);
    selectUnitRow(CmbHeight, kPixelList, unit);
    FWidthUnitIndex = FHeightUnitIndex = unit;
    setEditFormats(unit);
    Single lo = 0, hi = 0;
    // The limits depend on unit and resolution, so they are set for the new slot before its
    // lengths are entered.
    GetSizeRange(lo, hi, Single(dpi), unit);
    NumWidth.SetValues(nullptr, NumWidth.Value(), lo, hi);
    NumHeight.SetValues(nullptr, NumHeight.Value(), lo, hi);
    if (isFixed && !RadHorizontal->isChecked()) {
      NumWidth.SetValue(h);
      NumHeight.SetValue(w);
    } else {
      NumWidth.SetValue(w);
      NumHeight.SetValue(h);
    }
    if (isFixed) FPresetSettings[t - dstQVGA].orientation = RadHorizontal->isChecked() ? 1 : 0;
    // Read back from the editors and not copied from the slot, so that the stored lengths agree
    // with what the editors accepted.
    FWidth = NumWidth.Value();
    FHeight = NumHeight.Value();
    // The full range first, so that the slot's resolution is not cut by the last size's.
    NumResolution.SetValues(nullptr, Single(dpi), Single(kUnitResolutionMin),
                            Single(kUnitResolutionMax));
  } else {
    Single lo = 0, hi = 0;
    GetSizeRange(lo, hi, resolution(), wUnit);
    NumWidth.SetValues(nullptr, NumWidth.Value(), lo, hi);
    GetSizeRange(lo, hi, resolution(), hUnit);
    NumHeight.SetValues(nullptr, NumHeight.Value(), lo, hi);
  }

  const TUnitType wu = unitOfRow(CmbWidth, kPixelList);
  const TUnitType hu = unitOfRow(CmbHeight, kPixelList);
  const Single longSide = std::max(ConvertUnit(NumWidth.Value(), resolution(), wu, utinch),
                                   ConvertUnit(NumHeight.Value(), resolution(), hu, utinch));
  Single rlo = 0, rhi = 0;
  // The resolution limits depend on the longer side in inches, so they come after either branch
  // has set the lengths.
  GetResolutionRange(rlo, rhi, longSide, wu != utpixel);
  NumResolution.SetValues(nullptr, NumResolution.Value(), rlo, rhi);

  if ((ASender == RadHorizontal || ASender == RadVertical) && isFixed)
    FPresetSettings[t - dstQVGA].orientation = RadHorizontal->isChecked() ? 1 : 0;
  // The numbers on show become the new base: with a physical unit the paper size holds and the
  // pixels change, 210 mm going from 1240 to 2480 pixels between 150 and 300 dpi; with pixels the
  // count holds.
  if (ASender == &NumResolution) {
    FWidth = NumWidth.Value();
    FHeight = NumHeight.Value();
    FWidthUnitIndex = wu;
    FHeightUnitIndex = hu;
  }
  // Only the edited side is replaced. The other keeps its earlier value and unit, so the two
  // stored lengths may be in different units for a while.
  if (ASender == &NumWidth) {
    FWidth = NumWidth.Value();
    FWidthUnitIndex = wu;
  }
  if (ASender == &NumHeight) {
    FHeight = NumHeight.Value();
    FHeightUnitIndex = hu;
  }
  // The numbers on show are converted from the stored lengths, which stay as they are. 640 pixels
  // at 72 dpi show as 8.88889 inches and return to exactly 640, however often the unit is
  // switched.
  if (ASender == CmbWidth || ASender == CmbHeight) {
    setEditFormats(wu);
    NumWidth.SetValue(ConvertUnit(FWidth, resolution(), FWidthUnitIndex, wu));
    NumHeight.SetValue(ConvertUnit(FHeight, resolution(), FHeightUnitIndex, hu));
  }

  // User slots keep their row whatever is typed. From the custom row, 640 × 480 pixels moves the
  // list to VGA; changing the width to 641 finds no match and moves it back to custom.
  if (ASender != CmbType && (isFixed || t == dstCustom)) {
    bool vertical = false;
    const TDocumentSizeType m = FindPresetSize(vertical);
    const Integer mRow = SizeTypeToItemIndex(m);
    if (mRow != row) {
      // Selected without a change event; the remembered row follows.
      const QSignalBlocker block(CmbType);
      CmbType->setCurrentIndex(mRow);
      FTypeIndex = mRow;
      if (m != dstCustom) {
        RadVertical->setChecked(vertical);
        RadHorizontal->setChecked(!vertical);
      }
    }
  }
  // The row is read again because the match above may have moved it. Only fixed sizes have an
  // orientation to choose.
  const bool fixedNow = isFixedRow(CmbType->currentIndex());
  RadHorizontal->setEnabled(fixedNow);
  RadVertical->setEnabled(fixedNow);
  GrpImage->setTitle(
      QStringLiteral("画像サイズ ( %1 × %2 px )").arg(ResultWidth()).arg(ResultHeight()));
  // Stores into the row selected now, which after a match is not the row the change began on.
  UpdateUserSettings();
  FDocumentSizeChanging = false;
}

void TFormNew::UpdateUserSettings() {
  const Integer row = CmbType->currentIndex();
  if (row < 0 || IsSeparatorRow(row)) return;
  const Integer t = ItemIndexToSizeType(row);
  const bool transparent = RadTransparent->isChecked();
  if (t <= dstUser5) {
    const TUnitType u = unitOfRow(CmbWidth, kPixelList);
    SPaperDef d;
    d.unitType = u;
    d.dpi = ResultDPI();
    // The stored length is converted to the unit on show, because a slot has one unit for both
    // sides.
    d.w = ConvertUnit(FWidth, resolution(), FWidthUnitIndex, u);
    d.h = ConvertUnit(FHeight, resolution(), FHeightUnitIndex, u);
    d.transparent = transparent;
    (t == dstCustom ? FCustomSetting : FUserSettings[t - dstUser1]) = d;
  } else {
    // A fixed size's lengths stay in the table, so only the resolution and background are stored;
    // its orientation is set in DocumentSizeChange.
    SPresetPaperSizeInfo& p = FPresetSettings[t - dstQVGA];
    p.dpi = ResultDPI();
    p.transparent = transparent;
  }
  // Repaints the list, whose size texts are read from the slots.
  CmbType->update();
}

void TFormNew::OKClick() {
  ButtonOKClick();
  // What is remembered is a list row, separators included, not a type, so a change to the groups
  // alters the meaning of saved values.
  if (FSlots.ActiveIndex != nullptr) *FSlots.ActiveIndex = CmbType->currentIndex();
}

bool ShowNewDocumentDialog(TNewDocumentValue& AValue, const SNewDocumentSlots& ASlots) {
  TFormNew form(ASlots);
  form.EdtFileName->setText(AValue.Name);
  // Cancel leaves AValue untouched, but the form is destroyed on both ways out, and that writes
  // the slots back.
  if (form.exec() != QDialog::Accepted) return false;
  AValue.Name = form.EdtFileName->text();
  AValue.Width = form.ResultWidth();
  AValue.Height = form.ResultHeight();
  AValue.DPI = form.ResultDPI();
  AValue.Transparent = form.RadTransparent->isChecked();
  return true;
}

}  // namespace vg::dialogs
