// The status bar's popup menus: the zoom and rotation of the active window, what the
// resolution panel shows, and the tablet's type and coordinate mode.
#include <QMenu>

#include "app/mainForm.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/viewTools.h"
#include "profile/appProfile.h"
#include "view/viewGeometry.h"

namespace vg::app {
namespace {

// clang-format off
constexpr const char* kZoomCaptions[] = {
  "3.1%", "4.1%", "6.3%", "8.3%", "12.5%", "16.7%", "25%", "33.3%", "50%", "66.6%", "75%",
  "100%", "133%", "150%", "200%", "300%", "400%", "600%", "800%", "1200%", "1600%", "2400%",
  "3200%",
};
// Index i must mean the same zoom here, in kZoomCaptions and in kZoomTable, since the menu is
// built by walking all three together.
constexpr const char* kZoomNames[] = {
  "MenuZoom01_32", "MenuZoom01_24", "MenuZoom01_16", "MenuZoom01_12", "MenuZoom01_08",
  "MenuZoom01_06", "MenuZoom01_04", "MenuZoom01_03", "MenuZoom01_02", "MenuZoom02_03",
  "MenuZoom03_04", "MenuZoom01_01", "MenuZoom04_03", "MenuZoom03_02", "MenuZoom02_01",
  "MenuZoom03_01", "MenuZoom04_01", "MenuZoom06_01", "MenuZoom08_01", "MenuZoom12_01",
  "MenuZoom16_01", "MenuZoom24_01", "MenuZoom_32_01",
};
// The view angle has the opposite sign to its caption, as in rotationText: choosing 90° sets -90,
// which the panel shows as 90.0.
constexpr Single kRotAngles[] = {0, -90, -180, -270};
constexpr const char16_t* kRotCaptions[] = {u"0°", u"90°", u"180°", u"270°"};
// In TStatusType order, because the entry's index is cast straight to that type.
constexpr const char16_t* kResoCaptions[] = {u"画像サイズ", u"全使用メモリ", u"レイヤ使用メモリ",
                                             u"アンドゥ使用メモリ"};
constexpr const char16_t* kTabletTypeCaptions[] = {u"タブレット 1 (Wintab)",
                                                   u"タブレット 2 (タブレットPC)"};
constexpr const char16_t* kTabletModeCaptions[] = {u"OS 座標モード", u"タブレット座標モード( 精細 )"};
// clang-format on
static_assert(std::size(kZoomCaptions) == kZoomTable.size());
// These checks compare lengths only; entries in a different order would still compile and put a
// caption on the wrong zoom.
static_assert(std::size(kZoomNames) == kZoomTable.size());

// The tag is the entry's table index, kept as the action's data so that the refresh loops in
// statusMenu can find the value it stands for. The menu owns the action.
QAction* item(QMenu* m, const QString& caption, const char* name, int tag) {
  QAction* a = m->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setData(tag);
  a->setCheckable(true);
  return a;
}

}  // namespace

// Builds a part's menu on first use, keeps it in FStatusMenus, and refreshes the enabled and
// checked marks on each call, so the marks are right as of that call and not while the menu stays
// open. Returns null for a part without a menu.
QMenu* TMainForm::statusMenu(Byte part) {
  if (part >= FStatusMenus.size()) return nullptr;
  // A reference into the cache, so assigning the new menu below also stores it for the next call.
  QMenu*& m = FStatusMenus[part];
  TDrawWindow* w = AC();
  const bool hasDocument = w != nullptr && w->Paper() != nullptr;
  const bool view = hasDocument && !w->FSavingToFile && !w->FLoadingFromFile;
  switch (part) {
    case stiZoom:
      if (m == nullptr) {
        m = new QMenu(this);
        m->setObjectName(QStringLiteral("PopZoom"));
        for (int i = 0; i < int(kZoomTable.size()); ++i) {
          QAction* a = item(m, QLatin1String(kZoomCaptions[i]), kZoomNames[i], i);
          connect(a, &QAction::triggered, this, [this, i] {
            // Looks up the active window again instead of capturing w: the menu is built once and
            // outlives this call, and the window may have changed or begun saving since the marks
            // were set.
            TDrawWindow* cw = AC();
            if (cw != nullptr && cw->Paper() != nullptr && !cw->FSavingToFile &&
                !cw->FLoadingFromFile)
              cw->ChangeZoom(kZoomTable[std::size_t(i)], true, true);
          });
        }
      }
      for (QAction* a : m->actions()) {
        a->setEnabled(view);
        // An exact comparison, so a zoom that is not in kZoomTable leaves all entries unchecked.
        // Testing hasDocument first keeps a null w from being read.
        a->setChecked(hasDocument &&
                      w->geometry().FViewScale == kZoomTable[std::size_t(a->data().toInt())]);
      }
      return m;
    case stiRot:
      if (m == nullptr) {
        m = new QMenu(this);
        m->setObjectName(QStringLiteral("PopRotate"));
        const char* names[] = {"MenuRot000", "MenuRot090", "MenuRot180", "MenuRot270"};
        for (int i = 0; i < 4; ++i) {
          QAction* a = item(m, QString::fromUtf16(kRotCaptions[i]), names[i], i);
          connect(a, &QAction::triggered, this, [this, i] {
            if (TDrawWindow* cw = AC(); cw != nullptr && cw->Paper() != nullptr)
              dispatchRotate(cw->input(), kRotAngles[i], true);
          });
        }
      }
      for (QAction* a : m->actions()) {
        a->setEnabled(hasDocument);
        // Also exact: a view at -90 checks the 90° entry, one at -45 checks none.
        a->setChecked(hasDocument && w->geometry().FViewDegree == kRotAngles[a->data().toInt()]);
      }
      return m;
    case stiReso:
      if (m == nullptr) {
        m = new QMenu(this);
        m->setObjectName(QStringLiteral("PopReso"));
        const char* names[] = {"MenuStatusSize", "MenuStatusAll", "MenuStatusLayer",
                               "MenuStatusUndo"};
        for (int i = 0; i < 4; ++i) {
          QAction* a = item(m, QString::fromUtf16(kResoCaptions[i]), names[i], i);
          connect(a, &QAction::triggered, this, [this, i] {
            FStatusType = TStatusType(i);
            outputStatus();
          });
        }
      }
      for (QAction* a : m->actions()) {
        a->setEnabled(hasDocument);
        // The mark follows FStatusType, which belongs to the main form and not to a window, so it
        // is set even when the entries are disabled for want of a document.
        a->setChecked(a->data().toInt() == int(FStatusType));
      }
      return m;
    case stiTabletType:
      if (m == nullptr) {
        m = new QMenu(this);
        m->setObjectName(QStringLiteral("PopTabletType"));
        const char* names[] = {"MenuTabletType1", "MenuTabletType2"};
        for (int i = 0; i < 2; ++i) {
          QAction* a = item(m, QString::fromUtf16(kTabletTypeCaptions[i]), names[i], i);
          connect(a, &QAction::triggered, this, [this, i] {
            appProfile().tabletType = i;
            outputStatusTabletType(i);
          });
        }
      }
      for (QAction* a : m->actions()) {
        a->setEnabled(true);
        // Any type other than 0 counts as the second entry: a stored 3 makes the test false for
        // index 0 and true for index 1.
        a->setChecked((a->data().toInt() == 0) == (appProfile().tabletType == 0));
      }
      return m;
    case stiTabletMode:
      if (m == nullptr) {
        m = new QMenu(this);
        m->setObjectName(QStringLiteral("PopTabletMode"));
        const char* names[] = {"MenuTabletMode1", "MenuTabletMode2"};
        for (int i = 0; i < 2; ++i) {
          QAction* a = item(m, QString::fromUtf16(kTabletModeCaptions[i]), names[i], i);
          connect(a, &QAction::triggered, this, [this, i] {
            appProfile().DrawToolMode = i == 1;
            outputStatusTabletMode(i == 1);
          });
        }
      }
      // The tablet-coordinate modes need the Wintab interface, which this platform lacks.
      for (QAction* a : m->actions()) {
        a->setEnabled(false);
        // The entries are disabled, but the mark still shows which mode the profile holds.
        a->setChecked((a->data().toInt() == 1) == appProfile().DrawToolMode);
      }
      return m;
    default:
      // The hint and tablet state panels end here; StatusBarMouseDown then opens nothing.
      return nullptr;
  }
}

// Takes a panel and an anchor in screen coordinates, the form in which TStatusBar reports a click
// through onPanelClick.
void TMainForm::StatusBarMouseDown(Byte part, QPoint anchor) {
  if (part == stiTabletEnabled) {
    // The tablet panel re-attaches the active window to the palette.
    if (TDrawWindow* w = AC()) palette().SetWindow(w);
    return;
  }
  // The zoom and rotation popups only while a drawing window is active.
  if ((part == stiZoom || part == stiRot) && AC() == nullptr) return;
  // popup returns at once without waiting for a choice; the choice arrives later through the
  // triggered handlers, which is why they check the window for themselves.
  if (QMenu* m = statusMenu(part)) m->popup(anchor);
}

}  // namespace vg::app
