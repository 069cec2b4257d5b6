// The document's command families of the main window: the layer, selection and filter
// commands with their menus. Each family adds its actions to the action table and builds its
// menu from a list of action names; the helpers here are what the families' handlers share
// (the modal test, the one-layer test, the caption with its key text kept, the palette's
// refreshes).
#pragma once

#include <QString>

#include <span>
#include <vector>

#include "app/actionGates.h"

class QAction;
class QMenu;
class QWidget;

namespace vg {
class TDrawWindow;
}

namespace vg::app {

class TActionTable;
class TMainForm;

// The layer, selection and filter actions added to the table.
void addDocumentActions(TActionTable& table);
void addLayerActions(TActionTable& table);
void addSelectionActions(TActionTable& table);
void addFilterActions(TActionTable& table);
// The Layer, Selection and Filter menus, in that order, parented to the window.
std::vector<QMenu*> buildDocumentMenus(TActionTable& table, QWidget* parent);

// A menu from action names: "-" a separator, ">caption" opens a submenu (UTF-8), "<" closes it.
// A name the table does not hold is left out.
void fillMenu(QMenu& menu, const TActionTable& table, std::span<const char* const> items);
// The menus' lists.
std::span<const char* const> layerMenuItems();
std::span<const char* const> selectionMenuItems();
std::span<const char* const> filterMenuItems();

// C: the modal test with the action's command as the sender.
bool modalOk(const SWindowGateState& s, const QAction& a);
// one: not several layers selected.
inline bool oneLayer(const SWindowGateState& s) { return !s.multipleSelected; }
// The caption becomes the text followed by the old caption's key text (from its first tab on).
void setCaptionKeepingKey(QAction& a, const char16_t* text);
void setCaptionKeepingKey(QAction& a, const QString& text);

// The tool palette's panes to refresh after a command.
enum ePaneRefresh : unsigned {
  prLayer = 1u << 0,
  prNavigator = 1u << 1,
  prMask = 1u << 2,
  prOption = 1u << 3,
  prTool = 1u << 4,
  prBrushes = 1u << 5,
  prNibs = 1u << 6,
  prRuler = 1u << 7,
  prPreviewImage = 1u << 8,
};
void refreshPanes(TMainForm& f, TDrawWindow& w, unsigned panes);

}  // namespace vg::app
