/*
 * Keeps one unowned main window pointer, null until set, for other code.
 */
#include "app/mainWindowLink.h"

namespace vg::app {
namespace {
MainWindowLink* gMainWindow = nullptr;
}

MainWindowLink* mainWindow() { return gMainWindow; }
void setMainWindow(MainWindowLink* window) { gMainWindow = window; }

}  // namespace vg::app
