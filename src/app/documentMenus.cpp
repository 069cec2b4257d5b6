/*
 * Builds the layer, selection and filter menus from lists of action names, and holds helpers that
 * command handlers share for captions, the modal test and pane refreshes. The actions must be in
 * the table before the menus are built, because a name not found there is skipped silently.
 */
#include "app/documentMenus.h"

#include <QAction>
#include <QMenu>

#include "app/mainActions.h"
#include "app/mainForm.h"
#include "drawwindow/drawInput.h"

namespace vg::app {

void addDocumentActions(TActionTable& table) {
  addLayerActions(table);
  addSelectionActions(table);
  addFilterActions(table);
}

void fillMenu(QMenu& menu, const TActionTable& table, std::span<const char* const> items) {
  // The last entry is the menu being filled. For "a", ">More", "b", "<", "c", the submenu receives
  // b, and the outer menu receives a, More and c.
  std::vector<QMenu*> open{&menu};
  for (const char* item : items) {
    QMenu& m = *open.back();
    if (item[0] == '-' && item[1] == '\0') {
      m.addSeparator();
    } else if (item[0] == '>') {
      open.push_back(m.addMenu(QString::fromUtf8(item + 1)));
    } else if (item[0] == '<') {
      // The outermost menu is never popped, so a surplus "<" does nothing and back() always has an
      // element.
      if (open.size() > 1) open.pop_back();
    } else if (QAction* a = table.actionNamed(item)) {
      m.addAction(a);
    }
  }
}

std::vector<QMenu*> buildDocumentMenus(TActionTable& table, QWidget* parent) {
  struct SMenuOf {
    const char16_t* caption;
    std::span<const char* const> items;
  };
  const SMenuOf menus[] = {{u"レイヤー(&L)", layerMenuItems()},
                           {u"選択範囲(&S)", selectionMenuItems()},
                           {u"フィルタ(&T)", filterMenuItems()}};
  std::vector<QMenu*> result;
  for (const SMenuOf& m : menus) {
    // The Qt parent owns the menu; the returned vector only points to it.
    auto* menu = new QMenu(QString::fromUtf16(m.caption), parent);
    fillMenu(*menu, table, m.items);
    result.push_back(menu);
  }
  return result;
}

bool modalOk(const SWindowGateState& s, const QAction& a) {
  return canModalAction(s, commandOf(&a));
}

void setCaptionKeepingKey(QAction& a, const QString& text) {
  const QString old = a.text();
  const qsizetype tab = old.indexOf(u'\t');
  // "Undo\tCtrl+Z" given the text "Undo Stroke" becomes "Undo Stroke\tCtrl+Z".
  a.setText(tab < 0 ? text : text + old.mid(tab));
}

void setCaptionKeepingKey(QAction& a, const char16_t* text) {
  setCaptionKeepingKey(a, QString::fromUtf16(text));
}

void refreshPanes(TMainForm& f, TDrawWindow& w, unsigned panes) {
  IToolPalette& p = f.palette();
  if ((panes & prTool) != 0) p.UpdateToolView();
  if ((panes & prOption) != 0) p.UpdateOptionView(true);
  if ((panes & prPreviewImage) != 0) p.PreviewMakeImage();
  // The layer and mask panes are refreshed through the window's own input palette, the others
  // through the main form's.
  if ((panes & prLayer) != 0) w.input().palette().UpdateLayerView();
  if ((panes & prMask) != 0) w.input().palette().UpdateMaskView();
  if ((panes & prBrushes) != 0) p.UpdatePenMtdView();
  if ((panes & prNibs) != 0) p.UpdatePenNibView();
  if ((panes & prRuler) != 0) p.UpdateRulerView(false);
  if ((panes & prNavigator) != 0) p.UpdateNavigatorView();
}

}  // namespace vg::app
