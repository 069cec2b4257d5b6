/*
 * Supplies the colours, font choice, bevel drawing and monitor placement shared by the controls.
 * SetThemeColor32 copies the palette into the global colours through one table and then derives
 * the lighter and darker variants, so it must run before those globals are read and again after a
 * palette change. The bevel helpers with fixed system colours ask the palette at the time of
 * drawing instead. Popup placement builds on CalcMonitorShift, which measures how far a rectangle
 * sticks out of the monitor nearest a point.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace vg::ui {

// Filled from kSysColors by SetThemeColor32.
TColor32 cl3DDkShadow32, clBtnFace32, clBtnHighlight32, cl3DLight32, clBtnShadow32,
    clActiveBorder32, clActiveCaption32, clAppWorkSpace32, clBackground32, clBtnText32,
    clCaptionText32, clGradientActiveCaption32, clGradientInactiveCaption32, clHighlight32,
    clHotLight32, clInactiveBorder32, clInactiveCaption32, clInactiveCaptionText32, clInfoBk32,
    clInfoText32, clMenu32, clMenuText32, clScrollBar32, clWindow32, clWindowFrame32,
    clWindowText32, clGrayText32, clHighlightText32;
// Computed from the colours above, so they are only as current as the last SetThemeColor32 call.
TColor32 clHighlightHalf32, clGrayTextHalf32, clWindowDark32, clBtnFaceClear32, clBtnFaceHalf32,
    clBtnFaceThird32, clBtnFaceTwoThirds32;

namespace {

// Which palette role stands for each system colour; colours without a role of their own take
// the nearest one.
struct SysColorRow {
  SystemColor index;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  // Where SetThemeColor32 stores the converted colour.
  TColor32* global;
};

// clang-format off
const SysColorRow kSysColors[] = {
  {COLOR_3DDKSHADOW,              QPalette::Active,   QPalette::Shadow,          &cl3DDkShadow32},
  {COLOR_BTNFACE,                 QPalette::Active,   QPalette::Button,          &clBtnFace32},
  {COLOR_BTNHIGHLIGHT,            QPalette::Active,   QPalette::Light,           &clBtnHighlight32},
  {COLOR_3DLIGHT,                 QPalette::Active,   QPalette::Midlight,        &cl3DLight32},
  {COLOR_BTNSHADOW,               QPalette::Active,   QPalette::Dark,            &clBtnShadow32},
  {COLOR_ACTIVEBORDER,            QPalette::Active,   QPalette::Window,          &clActiveBorder32},
  {COLOR_ACTIVECAPTION,           QPalette::Active,   QPalette::Highlight,       &clActiveCaption32},
  {COLOR_APPWORKSPACE,            QPalette::Active,   QPalette::Mid,             &clAppWorkSpace32},
  {COLOR_BACKGROUND,              QPalette::Active,   QPalette::Mid,             &clBackground32},
  {COLOR_BTNTEXT,                 QPalette::Active,   QPalette::ButtonText,      &clBtnText32},
  {COLOR_CAPTIONTEXT,             QPalette::Active,   QPalette::HighlightedText, &clCaptionText32},
  {COLOR_GRADIENTACTIVECAPTION,   QPalette::Active,   QPalette::Highlight,       &clGradientActiveCaption32},
  {COLOR_GRADIENTINACTIVECAPTION, QPalette::Active,   QPalette::Midlight,        &clGradientInactiveCaption32},
  {COLOR_HIGHLIGHT,               QPalette::Active,   QPalette::Highlight,       &clHighlight32},
  {COLOR_HOTLIGHT,                QPalette::Active,   QPalette::Link,            &clHotLight32},
  {COLOR_INACTIVEBORDER,          QPalette::Inactive, QPalette::Window,          &clInactiveBorder32},
  {COLOR_INACTIVECAPTION,         QPalette::Active,   QPalette::Mid,             &clInactiveCaption32},
  {COLOR_INACTIVECAPTIONTEXT,     QPalette::Disabled, QPalette::WindowText,      &clInactiveCaptionText32},
  {COLOR_INFOBK,                  QPalette::Active,   QPalette::ToolTipBase,     &clInfoBk32},
  {COLOR_INFOTEXT,                QPalette::Active,   QPalette::ToolTipText,     &clInfoText32},
  {COLOR_MENU,                    QPalette::Active,   QPalette::Window,          &clMenu32},
  {COLOR_MENUTEXT,                QPalette::Active,   QPalette::WindowText,      &clMenuText32},
  {COLOR_SCROLLBAR,               QPalette::Active,   QPalette::Midlight,        &clScrollBar32},
  {COLOR_WINDOW,                  QPalette::Active,   QPalette::Base,            &clWindow32},
  {COLOR_WINDOWFRAME,             QPalette::Active,   QPalette::Shadow,          &clWindowFrame32},
  {COLOR_WINDOWTEXT,              QPalette::Active,   QPalette::Text,            &clWindowText32},
  {COLOR_GRAYTEXT,                QPalette::Disabled, QPalette::Text,            &clGrayText32},
  {COLOR_HIGHLIGHTTEXT,           QPalette::Active,   QPalette::HighlightedText, &clHighlightText32},
};
// clang-format on

struct FaceRow {
  const char* face;  // UTF-8
  Integer height;    // negative: character height in pixels
};
// In order of preference: SetUIFont takes the first face that is installed.
constexpr FaceRow kUIFaces[] = {
    {"Tahoma", -11},
    {"Microsoft Sans Serif", -11},
    {"MS UI Gothic", -12},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", -12},
    {"Arial", -11},
};

// The charsets that name a writing system; every other charset stands for any.
struct CharsetWritingSystemRow {
  Byte charset;
  QFontDatabase::WritingSystem system;
};
constexpr CharsetWritingSystemRow kCharsetWritingSystems[] = {
    {128, QFontDatabase::Japanese},
    {0, QFontDatabase::Latin},
};

QStringList databaseFamilies(Byte charset) {
  for (const CharsetWritingSystemRow& row : kCharsetWritingSystems)
    if (row.charset == charset) return QFontDatabase::families(row.system);
  return QFontDatabase::families(QFontDatabase::Any);
}

// Never null, since SetFontFamilyLister puts databaseFamilies in place of a null lister;
// FontExists calls it without a test.
FontFamilyLister g_lister = databaseFamilies;

}  // namespace

QColor SystemColorOf(const QPalette& palette, SystemColor index) {
  for (const SysColorRow& row : kSysColors) {
    if (row.index == index) return palette.color(row.group, row.role);
  }
  // An index without a row gets the window background.
  return palette.color(QPalette::Active, QPalette::Window);
}

Cardinal GetSysColor(const QPalette& palette, SystemColor index) {
  const QColor c = SystemColorOf(palette, index);
  // Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 0x0080FF.
  return Cardinal(c.red()) | Cardinal(c.green()) << 8 | Cardinal(c.blue()) << 16;
}

void SetThemeColor32(const QPalette& palette) {
  for (const SysColorRow& row : kSysColors) {
    *row.global = ColorToColor32(GetSysColor(palette, row.index), 255);
  }
  // These follow the loop because they read colours it has just set. Only alpha changes: 128 is
  // about half of 255, 85 a third and 170 two thirds.
  clHighlightHalf32 = withAlpha(clHighlight32, 128);
  clGrayTextHalf32 = withAlpha(clGrayText32, 128);
  // Each channel drops by 30 and stops at 0, so 255 becomes 225 and 20 becomes 0. Without the
  // clamp the cast to Byte would wrap a dark channel round to a bright one.
  clWindowDark32 = {Byte(std::max(clWindow32.b - 30, 0)), Byte(std::max(clWindow32.g - 30, 0)),
                    Byte(std::max(clWindow32.r - 30, 0)), 255};
  clBtnFaceClear32 = withAlpha(clBtnFace32, 0);
  clBtnFaceHalf32 = withAlpha(clBtnFace32, 128);
  clBtnFaceThird32 = withAlpha(clBtnFace32, 85);
  clBtnFaceTwoThirds32 = withAlpha(clBtnFace32, 170);
}

void SetThemeColor32() {
  // Without an application object a default palette is used, so the colours can be set before one
  // exists.
  SetThemeColor32(QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette());
}

// Returns the previous lister so that a caller can put it back; null selects the font database
// again.
FontFamilyLister SetFontFamilyLister(FontFamilyLister lister) {
  const FontFamilyLister old = g_lister;
  g_lister = lister != nullptr ? lister : databaseFamilies;
  return old;
}

Integer CharsetOfWritingSystem(QFontDatabase::WritingSystem system) {
  for (const CharsetWritingSystemRow& row : kCharsetWritingSystems)
    if (row.system == system) return row.charset;
  // Outside the range of a Byte, so it cannot be mistaken for a charset.
  return -1;
}

bool FontExists(const QString& faceName, Byte charset) {
  const QLocale locale;
  // Both names are lowered with the same locale, so the comparison ignores case.
  const QString wanted = locale.toLower(faceName);
  const QStringList families = g_lister(charset);
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& f) { return locale.toLower(f) == wanted; });
}

bool SetUIFont(QFont& font, Byte charset) {
  // A QFont carries no character set; the charset only chooses the families asked about.
  for (const FaceRow& row : kUIFaces) {
    const QString face = QString::fromUtf8(row.face);
    if (FontExists(face, charset)) {
      font.setFamily(face);
      // The table's heights are negative, so -11 becomes 11 pixels. When no face is found the font
      // is left unchanged.
      font.setPixelSize(-row.height);
      return true;
    }
  }
  return false;
}

// Draws a one-pixel frame inside the half-open rectangle and fills the rest. For 10 x 6 at the
// origin the left edge covers column 0, the top row 0 from x 0 to 8, the right edge column 9 and
// the bottom row 5 from x 1 to 9. The bottom-left corner thus takes the topLeft colour and the
// top-right corner the bottomRight colour.
void DrawBevelRect(QPainter& canvas, const TRect& rect, const QColor& topLeft,
                   const QColor& bottomRight, const QColor& fill) {
  const Integer l = rect.x0, t = rect.y0, r = rect.x1, b = rect.y1;
  // (l, b-1) -> (l, t) -> (r-1, t), then (r-1, t) -> (r-1, b-1) -> (l, b-1), each without its
  // last point.
  canvas.fillRect(QRect(l, t, 1, b - t), topLeft);
  canvas.fillRect(QRect(l, t, r - 1 - l, 1), topLeft);
  canvas.fillRect(QRect(r - 1, t, 1, b - t), bottomRight);
  canvas.fillRect(QRect(l + 1, b - 1, r - 1 - l, 1), bottomRight);
  // An invalid colour leaves the interior as it was.
  if (fill.isValid()) canvas.fillRect(QRect(l + 1, t + 1, r - l - 2, b - t - 2), fill);
}

void DrawDoubleBevelRect(QPainter& canvas, const TRect& rect, const QColor& outerTopLeft,
                         const QColor& innerTopLeft, const QColor& innerBottomRight,
                         const QColor& outerBottomRight, const QColor& fill) {
  // No fill for the outer frame, because the inner one, a pixel further in on each side, does the
  // filling.
  DrawBevelRect(canvas, rect, outerTopLeft, outerBottomRight, QColor());
  DrawBevelRect(canvas, TRect{rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1}, innerTopLeft,
                innerBottomRight, fill);
}

namespace {
// Looks the colour up on each call, so it follows a palette change without SetThemeColor32.
QColor sysQColor(SystemColor index) {
  const QPalette palette =
      QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
  return SystemColorOf(palette, index);
}
}  // namespace

void DrawSunkenBevelRect(QPainter& canvas, const TRect& rect, const QColor& fill) {
  const QColor frame = sysQColor(COLOR_WINDOWFRAME);
  DrawDoubleBevelRect(canvas, rect, sysQColor(COLOR_BTNSHADOW), frame, frame,
                      sysQColor(COLOR_BTNHIGHLIGHT), fill);
}

void DrawRaisedBevelRect(QPainter& canvas, const TRect& rect, const QColor& fill) {
  DrawBevelRect(canvas, rect, sysQColor(COLOR_BTNHIGHLIGHT), sysQColor(COLOR_BTNSHADOW), fill);
}

// Gives control coordinates only for a control that has a parent; for null or a parentless control
// the result is in screen coordinates.
TPoint GetCursorPosInControl(const QWidget* control) {
  const QPoint global = QCursor::pos();
  if (control != nullptr && control->parentWidget() != nullptr) {
    const QPoint local = control->mapFromGlobal(global);
    return {local.x(), local.y()};
  }
  return {global.x(), global.y()};
}

TRect MonitorRectNear(TPoint pt) {
  const QPoint p(pt.x, pt.y);
  QScreen* best = QGuiApplication::screenAt(p);
  // The point lies on no screen, so the nearest one is chosen. Comparing squared distances is
  // enough for that.
  if (best == nullptr) {
    long long bestDist = LLONG_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      // Zero when the point is within the screen's width. QRect's right() is the last column
      // inside, so on a screen covering 0 to 1919 a point at 1950 is 31 away.
      const long long ddx = p.x() < g.left() ? g.left() - p.x() : std::max(0, p.x() - g.right());
      const long long ddy = p.y() < g.top() ? g.top() - p.y() : std::max(0, p.y() - g.bottom());
      const long long dist = ddx * ddx + ddy * ddy;
      if (dist < bestDist) {
        bestDist = dist;
        best = s;
      }
    }
  }
  // Without a screen the answer is an empty rectangle.
  if (best == nullptr) return {};
  const QRect g = best->geometry();
  // Built from width and height because right() and bottom() are one less than the half-open
  // edges.
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// Answers true when the rectangle already fits, with a shift of 0. On a monitor from 0 to 1920, a
// rectangle from 1800 to 2000 gets shift.x = 1920 - 2000 = -80.
bool CalcMonitorShift(TPoint& shift, const TRect& rect, TPoint pt) {
  const TRect m = MonitorRectNear(pt);
  shift.x = rect.x0 < m.x0 ? m.x0 - rect.x0 : m.x1 < rect.x1 ? m.x1 - rect.x1 : 0;
  shift.y = rect.y0 < m.y0 ? m.y0 - rect.y0 : m.y1 < rect.y1 ? m.y1 - rect.y1 : 0;
  return shift.x == 0 && shift.y == 0;
}

namespace {
bool isEmpty(const TRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
TRect moved(const TRect& r, Integer x, Integer y) {
  return {x, y, x + (r.x1 - r.x0), y + (r.y1 - r.y0)};
}
}  // namespace

// False means only that the rectangle was empty; true does not tell whether it was moved.
bool FitRectToMonitor(TRect& rect, TPoint pt) {
  if (isEmpty(rect)) return false;
  TPoint shift;
  if (!CalcMonitorShift(shift, rect, pt)) rect = moved(rect, rect.x0 + shift.x, rect.y0 + shift.y);
  return true;
}

// Keeps a popup on the monitor and, where possible, off its anchor. The popup is first moved onto
// the monitor and stays there if it misses the anchor.
void PlacePopupRect(TRect& rect, TPoint pt, const TRect& anchor) {
  if (isEmpty(rect)) return;
  FitRectToMonitor(rect, pt);
  // The comparisons are strict, so a popup that merely touches the anchor's edge does not overlap
  // it.
  const bool overlaps = std::max(rect.x0, anchor.x0) < std::min(rect.x1, anchor.x1) &&
                        std::max(rect.y0, anchor.y0) < std::min(rect.y1, anchor.y1);
  if (!overlaps) return;
  const Integer w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  const TRect tries[4] = {
      moved(rect, rect.x0, anchor.y1),      // below
      moved(rect, rect.x0, anchor.y0 - h),  // above
      moved(rect, anchor.x1, rect.y0),      // right
      moved(rect, anchor.x0 - w, rect.y0),  // left
  };
  // The first place that needs no shift wins. On a monitor 1080 high, with an anchor from 1040 to
  // 1060 and a popup 200 high, below would end at 1260, so above is tried, from 840 to 1040, and
  // fits vertically.
  for (const TRect& t : tries) {
    TPoint shift;
    if (CalcMonitorShift(shift, t, pt)) {
      rect = t;
      return;
    }
  }
  // When no place fits, the popup goes to the left of the anchor even though part of it lies off
  // the monitor.
  rect = tries[3];
}

}  // namespace vg::ui
