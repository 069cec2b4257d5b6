// The palette's layout and settings in the profile: restoring the float forms, groups and panes
// as the artist left them (the default layout when the saved one does not hold), saving them,
// the default layout itself, and the tool variants kept as bits.
#include <QApplication>

#include <algorithm>

#include "toolpalette/toolForm.h"
#include "toolpalette/toolSubModeBits.h"
#include "ui/dockFloatManager.h"
#include "ui/dockViewManager.h"
#include "ui/glyphManager.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventListView.h"
#include "view/viewGeometry.h"
#include "ui/imageButtons.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"

namespace vg {
namespace {

// The saved place record of each pane, in the order of the pane fields.
TDockFloatViewParam& placeOf(CAppProfile& p, TPaletteView v) {
  // Hands out a reference into the profile, so SaveSettings writes a pane's record straight
  // through it. A new pane needs a case here, or it would share the option pane's record.
  switch (v) {
    case pvNavigator:
      return p.NavigatorViewParam;
    case pvLoupe:
      return p.LoupeViewParam;
    case pvInfomation:
      return p.InformationViewParam;
    case pvOption:
      return p.OptionViewParam;
    case pvColor:
      return p.ColorViewParam;
    case pvPenMtd:
      return p.BrushListViewParam;
    case pvPenNib:
      return p.PenNibListViewParam;
    case pvSwatch:
      return p.SwatchViewParam;
    case pvLayer:
      return p.LayerViewParam;
    case pvMask:
      return p.MaskViewParam;
    case pvRuler:
      return p.RulerViewParam;
    case pvEvent:
      return p.EventViewParam;
    case pvMaterial:
      return p.MaterialViewParam;
  }
  return p.OptionViewParam;
}

// The order in which the layout is checked, searched and docked.
constexpr TPaletteView kPlaceOrder[] = {pvOption, pvNavigator, pvInfomation, pvColor, pvSwatch,
                                        pvPenMtd, pvPenNib,    pvLayer,      pvMask,  pvRuler,
                                        pvEvent,  pvLoupe,     pvMaterial};

// Upper limits of what a saved layout may hold.
constexpr Integer kMaxSavedViews = kPaletteViewCount;

}  // namespace

// Checks the saved counts before LoadWindowSettings uses them as array bounds. It only reads the
// profile, and one bad record refuses the whole layout.
bool TToolForm::IsValidLayout() const {
  CAppProfile& p = appProfile();
  // A count of 0 is refused too, so a profile that holds no float forms leads to the default
  // layout.
  if (p.FloatFormCount <= 0 || p.FloatFormCount > kMaxFloatForms) return false;
  for (TPaletteView v : kPlaceOrder) {
    if (!IsValidViewParam(placeOf(p, v))) return false;
  }
  // The forms' group counts, and the group records they read, stay within the records.
  Integer groups = 0;
  // The groups of all forms lie one after another in a single array: if the first form has 2
  // groups, it uses records 0 and 1 and the second form starts at 2.
  for (Integer i = 0; i < p.FloatFormCount; ++i) {
    const Integer count = p.FloatForms[i].PaneCount;
    // Compared with the room that is left instead of adding first, so a huge saved count cannot
    // overflow the sum.
    if (count < 0 || count > kMaxFloatPanes - groups) return false;
    for (Integer j = 0; j < count; ++j) {
      const TDockFloatPaneParam& g = p.FloatPanes[groups + j];
      if (g.ViewCount < 0 || g.ViewCount > kMaxSavedViews) return false;
      // An empty group has no active tab, so its index is not checked.
      if (g.ViewCount > 0 && (g.ActiveIndex < 0 || g.ActiveIndex >= g.ViewCount)) return false;
    }
    groups += count;
  }
  return true;
}

// Finds the pane whose saved record names this form, group and tab. The first match in kPlaceOrder
// wins if two records claim one place; nullptr means that no pane can be docked there.
TkXDockView* TToolForm::FindViewByPlace(Integer form, Integer group, Integer tab) const {
  CAppProfile& p = appProfile();
  auto same = [&](const TDockFloatViewParam& r) {
    return r.ParentForm == form && r.ParentPane == group && r.ViewIndex == tab;
  };
  for (TPaletteView v : kPlaceOrder) {
    // The material pane comes last in the order, so the older record is asked only after the other
    // panes have failed to match.
    if (v == pvMaterial) {
      // The record of the older option pane claims its place for no pane.
      if (same(p.KX5OptionViewParam)) return nullptr;
    }
    if (same(placeOf(p, v))) return FViews[v];
  }
  return nullptr;
}

// A pane counts as docked only with its manager, form and group all set. Otherwise it is taken out
// of whatever still holds it and gets a float form of its own, so that it cannot get lost.
void TToolForm::EnsureViewDocked(TkXDockView* view) {
  if (view == nullptr) return;
  if (view->DockFloatManager() != nullptr && view->DockFloatForm() != nullptr &&
      view->DockViewManager() != nullptr)
    return;
  FPalMngr->RemoveView(view);
  ui::TDockFloatForm* form = FPalMngr->AddForm();
  form->DockView(0, view);
  form->AlignPanes(true);
  form->show();
}

// Rebuilds the float forms from the profile. With resetIfInvalid, a bad layout or a place without
// a free pane leads to the default layout and true; without it, a bad layout returns false with
// nothing changed, and single misfits are skipped. Panes should be undocked beforehand, since one
// that already has a form counts as a misfit.
bool TToolForm::LoadWindowSettings(bool resetIfInvalid) {
  CAppProfile& p = appProfile();
  if (!IsValidLayout()) {
    if (resetIfInvalid) {
      ResetPosition();
      return true;
    }
    return false;
  }
  move(p.ToolFormParam.X, p.ToolFormParam.Y);
  setVisible(p.ToolFormParam.Visible);
  bool reset = false;
  try {
    // Runs on through the group records across all forms, in step with the count in IsValidLayout.
    Integer next = 0;
    for (Integer i = 0; i < p.FloatFormCount && !reset; ++i) {
      const TDockFloatFormParam& fp = p.FloatForms[i];
      // A form without groups uses up no group record, and i still advances, so the form numbers
      // in the panes' records stay right.
      if (fp.PaneCount <= 0) continue;
      ui::TDockFloatForm* form = FPalMngr->AddForm();
      // A saved size of 0 or less is raised to 1.
      form->setGeometry(fp.X, fp.Y, std::max(fp.Width, 1), std::max(fp.Height, 1));
      for (Integer j = 0; j < fp.PaneCount && !reset; ++j) {
        const TDockFloatPaneParam& g = p.FloatPanes[next++];
        for (Integer k = 0; k < g.ViewCount; ++k) {
          TkXDockView* view = FindViewByPlace(i, j, k);
          // Either no record names this place or its pane is docked already. A reset gives up the
          // whole layout here, otherwise only this tab is left out.
          if (view == nullptr || view->DockFloatForm() != nullptr) {
            reset = resetIfInvalid;
            if (reset) break;
            continue;
          }
          form->DockView(j, view);
          form->ClearAligns();
          // The pane's position in FViews is its TPaletteView value, which leads back to its
          // record. The search always succeeds, as the pane came from FViews.
          view->SetViewParam(placeOf(
              p, TPaletteView(std::find(FViews.begin(), FViews.end(), view) - FViews.begin())));
          form->SetAligns(true);
        }
        if (reset) break;
        // Done after the tabs are docked, because the active index refers to them. The group can
        // be missing when all its tabs were skipped.
        if (ui::TDockViewManager* pane = form->GetPane(j)) {
          pane->SetActiveIndex(g.ActiveIndex);
          pane->SetCollapsed(g.Collapse);
        }
      }
      if (!reset) form->setVisible(fp.Visible);
    }
  } catch (...) {
    // Even if loading fails halfway, each pane ends up in some form before the exception goes on.
    for (TPaletteView v : kPlaceOrder) EnsureViewDocked(FViews[v]);
    throw;
  }
  if (reset) {
    // The half-built forms need no clearing here, because ResetPosition first takes every pane out
    // again.
    ResetPosition();
    return true;
  }
  // Picks up the panes that no restored group contained.
  for (TPaletteView v : kPlaceOrder) EnsureViewDocked(FViews[v]);
  return true;
}

bool TToolForm::LoadToolSettings() {
  const Cardinal bits = appProfile().ToolSubMode;
  for (const SToolKindBits& k : kToolKindBits) {
    const TToolDetail d = ToolDetailFromBits(bits, k.kind);
    // Kinds that already show the saved variant are skipped, but the pencil is applied even when
    // it is unchanged.
    if (d != FLastTools[k.kind] || k.kind == tkPencil) ShowToolDetail(k.kind, d);
  }
  CAppProfile& p = appProfile();
  // The navigator's forced size holds from 16 x 16 up.
  const bool force = p.NavigatorContains.cx >= 16 && p.NavigatorContains.cy >= 16;
  FPreview->SetUseForce(force);
  if (force) FPreview->SetForceSize({p.NavigatorContains.cx, p.NavigatorContains.cy});
  FPreview->SetCounterRotate(p.PreviewCounterRotate);
  // Both colours are read first: setting one stores the cell's pair back into the profile.
  const Cardinal fg = p.colorFG.word(), bg = p.colorBG.word();
  SetForegroundColor(fg);
  SetBackgroundColor(bg);
  if (!p.LastMaterialPath.isEmpty()) LoadMaterial(p.LastMaterialPath.toStdString());
  UpdateMaterialView();
  // A negative capacity becomes 5, while 0 is kept.
  FLstEvent->SetCapacity(p.EventCapacity < 0 ? 5 : p.EventCapacity);
  // The profile keeps the divisor: 4 gives a magnification of 0.25, and anything below 1 falls
  // back to 0.5.
  FLoupe->SetMagnification(p.LoupeMagnification < 1 ? 0.5f : 1.0f / Single(p.LoupeMagnification));
  FLoupe->SetGrid(p.LoupeCenter);
  return UpdateSettings();
}

bool TToolForm::UpdateSettings() { return true; }

void TToolForm::removeAllViews() {
  static constexpr TPaletteView kOrder[] = {pvOption, pvLayer,  pvMask,       pvColor,     pvSwatch,
                                            pvPenMtd, pvPenNib, pvInfomation, pvNavigator, pvEvent,
                                            pvLoupe,  pvRuler,  pvMaterial};
  for (TPaletteView v : kOrder) FPalMngr->RemoveView(FViews[v]);
  // Carries out pending deleteLater() calls at once, so objects waiting for deletion are gone
  // before a new layout is built. Pointers to such objects are invalid afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The panes must come out first, because LoadWindowSettings takes an already docked pane for a
// misfit and would reset the layout.
bool TToolForm::ReloadWindowSettings() {
  removeAllViews();
  return LoadWindowSettings(true);
}

// Writes the state that LoadWindowSettings and LoadToolSettings read back, into the profile object
// only. Form and group numbers have to follow the same counting as in the loader.
void TToolForm::SaveSettings() {
  CAppProfile& p = appProfile();
  p.ToolSubMode = ToolSubModeBits(FLastTools);
  // The layout: every float form after the palette, at most as many as the records hold.
  const Integer forms = std::min<Integer>(FPalMngr->GetCount() - 1, kMaxFloatForms);
  Integer groups = 0;
  Integer saved = 0;
  for (Integer i = 0; i < forms; ++i) {
    // Form 0 is the palette itself, so record i belongs to form i + 1.
    ui::TDockFloatForm* form = FPalMngr->GetForm(i + 1);
    // Limits the groups to the records still free. Once they run out, later forms are saved with 0
    // groups, and the loader skips them and gives their panes new forms.
    const Integer count = std::min(form->GetCount(), kMaxFloatPanes - groups);
    TDockFloatFormParam& fp = p.FloatForms[i];
    fp.PaneCount = count;
    fp.Visible = form->isVisible() || form->RestoreVisible();
    fp.X = form->x();
    fp.Y = form->y();
    fp.Width = form->width();
    fp.Height = form->height();
    for (Integer j = 0; j < count; ++j) {
      ui::TDockViewManager* pane = form->GetPane(j);
      // Taken in the same running order in which the loader reads the records.
      TDockFloatPaneParam& g = p.FloatPanes[groups++];
      g.Parent = i;
      g.Index = j;
      g.ViewCount = pane->GetCount();
      g.ActiveIndex = pane->ActiveIndex();
      g.Collapse = pane->GetCollapsed();
    }
    saved = i + 1;
  }
  // Records past this count keep old contents, which the loader does not read.
  p.FloatFormCount = saved;
  p.ToolFormParam.Visible = isVisible() || RestoreVisible();
  p.ToolFormParam.X = x();
  p.ToolFormParam.Y = y();
  p.ToolFormParam.Width = QWidget::width();
  p.ToolFormParam.Height = QWidget::height();
  for (TPaletteView v : kPlaceOrder) {
    // Stores the record that FindViewByPlace searches on the next load; a pane that was not
    // created keeps its old one.
    if (FViews[v] != nullptr) FViews[v]->GetViewParam(placeOf(p, v));
  }
  if (FPreview->UseForce()) {
    p.NavigatorContains = {SmallInt(FPreview->ForceSize().x), SmallInt(FPreview->ForceSize().y)};
  } else {
    // Fails the loader's test for at least 16 x 16, so no forced size is set next time.
    p.NavigatorContains = {-1, -1};
  }
  p.PreviewCounterRotate = FPreview->CounterRotate();
  p.EventCapacity = FLstEvent->Capacity();
  // Turns the magnification back into the divisor, with 0.5 added to round: 0.25 gives 4.5 and is
  // stored as 4.
  p.LoupeMagnification = Integer(1.0f / FLoupe->Magnification() + 0.5f);
  p.LoupeCenter = FLoupe->Grid();
  // The material window's view, or no material to load next time.
  if (FMaterialWindow != nullptr && FMaterialWindow->Paper() != nullptr) {
    const TViewGeometry& g = FMaterialWindow->geometry();
    p.LastMaterialScale = g.FViewScale;
    p.LastMaterialRotate = g.FViewDegree;
    const TPoint c = g.GetViewCenterPaperPos();
    p.LastMaterialCenterX = c.x;
    p.LastMaterialCenterY = c.y;
    p.LastMaterialFlipHorizontal = g.FViewFlipHorizontal;
  } else {
    p.LastMaterialPath.clear();
  }
}

// The default layout in the main window's client area (screen coordinates): the palette at the
// top left; along the right edge the navigator group, the colours, the rulers and the layers
// down to the bottom; left of them the brushes and the option pane down to the bottom; left of
// those the material pane.
void TToolForm::ResetPosition() {
  static constexpr TPaletteView kOrder[] = {pvLoupe,      pvEvent,     pvRuler,   pvMask,  pvLayer,
                                            pvPenMtd,     pvPenNib,    pvSwatch,  pvColor, pvOption,
                                            pvInfomation, pvNavigator, pvMaterial};
  // All panes must exist here, as each is used without a null test. They are undocked and set back
  // to their own size first, because the forms below take their widths from them.
  for (TPaletteView v : kOrder) {
    FPalMngr->RemoveView(FViews[v]);
    FViews[v]->ResetViewSize();
    // The loupe pane starts out square.
    if (v == pvLoupe) FViews[v]->resize(FViews[v]->width(), FViews[v]->width());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  hide();
  const QRect area = FHost->clientArea();
  // The edges are computed because QRect's right() and bottom() lie one pixel short: an area of
  // 1024 x 768 at 0, 0 gives R = 1024 and B = 768.
  const Integer L = area.left(), T = area.top(), R = area.left() + area.width(),
                B = area.top() + area.height();
  // The overlap of neighbouring forms; at 0 they touch edge to edge.
  const Integer dW = 0, dH = 0;
  move(L, T);
  show();

  // Docks all tabs into group 0, so a tab number passed to activate is the position in this list.
  // The list must not be empty, as its first pane is the one displayed.
  auto newForm = [this](std::initializer_list<TPaletteView> tabs) {
    ui::TDockFloatForm* form = FPalMngr->AddForm();
    for (TPaletteView v : tabs) form->DockView(0, FViews[v]);
    FViews[*tabs.begin()]->SetDisplay(true);
    return form;
  };
  // The height left over can be 0 or negative in a low client area, so it is kept at 1 or more.
  auto setHeight = [](ui::TDockFloatForm* form, Integer h) {
    form->resize(form->width(), std::max<Integer>(h, 1));
    form->AlignPanes(false);
  };
  auto activate = [](ui::TDockFloatForm* form, Integer tab) {
    if (ui::TDockViewManager* pane = form->GetPane(0)) pane->SetActiveIndex(tab);
  };

  // First column along the right edge.
  Integer y = T;
  ui::TDockFloatForm* f1 = newForm({pvNavigator, pvLoupe, pvInfomation, pvEvent});
  // The width is known only once the panes are docked, so the form is built before it is placed.
  const Integer x1 = R - f1->width();
  f1->move(x1, y);
  f1->show();
  // Each tab is brought to the front and given the height in turn. Counting down leaves the
  // navigator, tab 0, in front.
  for (Integer tab = 3; tab >= 0; --tab) {
    activate(f1, tab);
    setHeight(f1, 150);
  }
  // Uses the form's real height after sizing, which may differ from the one asked for.
  y += f1->height() - dH;

  ui::TDockFloatForm* f2 = newForm({pvColor, pvSwatch});
  f2->move(x1, y);
  f2->show();
  // The swatches are sized first, so that the colour tab ends up in front.
  activate(f2, 1);
  setHeight(f2, 150);
  activate(f2, 0);
  setHeight(f2, 150);
  y += f2->height() - dH;

  ui::TDockFloatForm* f3 = newForm({pvRuler});
  f3->move(x1, y);
  f3->show();
  setHeight(f3, 150);
  y += f3->height() - dH;

  ui::TDockFloatForm* f4 = newForm({pvLayer, pvMask});
  f4->move(x1, y);
  f4->show();
  activate(f4, 0);
  // Takes what the forms above have left down to the bottom edge.
  setHeight(f4, B - y);
  // Only the layer tab was in front while the form was sized, so the mask pane is given the same
  // height by hand.
  FViews[pvMask]->resize(FViews[pvMask]->width(), FViews[pvLayer]->height());

  // Second column.
  const Integer x2 = x1 + dW;
  y = T;
  ui::TDockFloatForm* f5 = newForm({pvPenMtd, pvPenNib});
  // Forms of this column are aligned by their right edge, so each subtracts its own width.
  f5->move(x2 - f5->width(), y);
  f5->show();
  activate(f5, 1);
  setHeight(f5, 200);
  activate(f5, 0);
  setHeight(f5, 200);
  y += f5->height() - dH;

  ui::TDockFloatForm* f6 = newForm({pvOption});
  f6->move(x2 - f6->width(), y);
  f6->show();
  setHeight(f6, B - y);

  // Third column.
  const Integer x3 = x2 - f6->width() + dW;
  ui::TDockFloatForm* f7 = newForm({pvMaterial});
  f7->move(x3 - f7->width(), T);
  f7->show();
  setHeight(f7, 200);

  // Comes last, since showing the forms can take the keyboard focus from the main window.
  FHost->focusMain();
}

}  // namespace vg
