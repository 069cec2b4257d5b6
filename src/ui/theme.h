// The theme: colour globals read once from the application palette at start-up, the fixed
// colours, the user-interface font, bevels on a painter, the cursor position in a control and
// the placement of popups on the monitor.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>

#include "ui/memoryGraphic.h"

class QPainter;
class QWidget;

namespace vg::ui {

// The system colours, all zero until SetThemeColor32 fills them.
// clang-format off
extern TColor32 cl3DDkShadow32, clBtnFace32, clBtnHighlight32, cl3DLight32, clBtnShadow32,
    clActiveBorder32, clActiveCaption32, clAppWorkSpace32, clBackground32, clBtnText32,
    clCaptionText32, clGradientActiveCaption32, clGradientInactiveCaption32, clHighlight32,
    clHotLight32, clInactiveBorder32, clInactiveCaption32, clInactiveCaptionText32, clInfoBk32,
    clInfoText32, clMenu32, clMenuText32, clScrollBar32, clWindow32, clWindowFrame32,
    clWindowText32, clGrayText32, clHighlightText32;
// Derived from them.
extern TColor32 clHighlightHalf32, clGrayTextHalf32, clWindowDark32, clBtnFaceClear32,
    clBtnFaceHalf32, clBtnFaceThird32, clBtnFaceTwoThirds32;
// clang-format on

// Fixed colours.
inline constexpr TColor32 clBlack32 = TColor32::fromBgra(0xFF000000);
inline constexpr TColor32 clBlue32 = TColor32::fromBgra(0xFF0000FF);
inline constexpr TColor32 clRed32 = TColor32::fromBgra(0xFFFF0000);
inline constexpr TColor32 clLime32 = TColor32::fromBgra(0xFF00FF00);
inline constexpr TColor32 clWhite32 = TColor32::fromBgra(0xFFFFFFFF);
inline constexpr TColor32 clGray32 = TColor32::fromBgra(0xFF808080);
inline constexpr TColor32 clTransparent32 = TColor32::fromBgra(0x00000000);
inline constexpr TColor32 clTransparentWhite32 = TColor32::fromBgra(0x00FFFFFF);
// The colour marks 1 to 7 a layer can carry, in this order.
inline constexpr TColor32 clSheetRed32 = TColor32::fromBgra(0xFFFF8080);
inline constexpr TColor32 clSheetOrange32 = TColor32::fromBgra(0xFFFF8000);
inline constexpr TColor32 clSheetYellow32 = TColor32::fromBgra(0xFFFFFF80);
inline constexpr TColor32 clSheetGreen32 = TColor32::fromBgra(0xFF80FF80);
inline constexpr TColor32 clSheetBlue32 = TColor32::fromBgra(0xFF8080FF);
inline constexpr TColor32 clSheetViolet32 = TColor32::fromBgra(0xFFFF80FF);
inline constexpr TColor32 clSheetGray32 = TColor32::fromBgra(0xFF808080);

// The Windows system-colour indexes the theme reads (COLOR_*).
enum SystemColor : Integer {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
};

// A system colour as the palette gives it: the role (and group) that stands for it.
QColor SystemColorOf(const QPalette& palette, SystemColor index);
// The same as a toolkit colour 0x00BBGGRR.
Cardinal GetSysColor(const QPalette& palette, SystemColor index);

// Fills the theme globals from the palette (the application's by default) and derives the
// second set from them.
void SetThemeColor32(const QPalette& palette);
void SetThemeColor32();

// --- the user-interface font
// The font families installed for a character set (128 = Japanese); tests replace the lister.
using FontFamilyLister = QStringList (*)(Byte charset);
FontFamilyLister SetFontFamilyLister(FontFamilyLister lister);  // nullptr: the font database
// A family of that name (compared case-insensitively) is installed for the charset.
bool FontExists(const QString& faceName, Byte charset);
// The charset FontExists takes for the writing system; -1 for one it names by no charset.
Integer CharsetOfWritingSystem(QFontDatabase::WritingSystem system);
// Gives font the first installed face of the program's list with its pixel height; False, and
// the font unchanged, when none is installed.
bool SetUIFont(QFont& font, Byte charset);

// --- bevels on a painter (the exact pixels of a one-pixel pen that leaves out each polyline's
// last point); an invalid fill colour fills nothing
void DrawBevelRect(QPainter& canvas, const TRect& rect, const QColor& topLeft,
                   const QColor& bottomRight, const QColor& fill);
void DrawDoubleBevelRect(QPainter& canvas, const TRect& rect, const QColor& outerTopLeft,
                         const QColor& innerTopLeft, const QColor& innerBottomRight,
                         const QColor& outerBottomRight, const QColor& fill);
void DrawSunkenBevelRect(QPainter& canvas, const TRect& rect, const QColor& fill);
void DrawRaisedBevelRect(QPainter& canvas, const TRect& rect, const QColor& fill);

// The mouse position in the control's own coordinates (screen coordinates for a top-level
// window).
TPoint GetCursorPosInControl(const QWidget* control);

// --- popup placement on the monitor nearest a point (its full geometry)
TRect MonitorRectNear(TPoint pt);
bool CalcMonitorShift(TPoint& shift, const TRect& rect, TPoint pt);
bool FitRectToMonitor(TRect& rect, TPoint pt);
void PlacePopupRect(TRect& rect, TPoint pt, const TRect& anchor);

}  // namespace vg::ui
