// The document's command families of the main window: the layer, selection and filter
// commands with their menus. Each family adds its actions to the action table and builds its
// menu from a list of action names (the helpers the handlers share are in actionRows.h).
#pragma once

#include <QString>

#include <span>
#include <vector>

#include "app/actionRows.h"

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

}  // namespace vg::app
