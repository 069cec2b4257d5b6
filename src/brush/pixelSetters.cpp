#include "brush/pixelSetters.h"

#include "brush/airMap.h"
#include "brush/stroke.h"

namespace vg {

namespace {
IPaintWindow* g_window = nullptr;
bool g_locked = false;
}  // namespace

void setActiveDrawWindow(IPaintWindow* window) { g_window = window; }
IPaintWindow* activeDrawWindow() { return g_window; }

void setPixelSettersLock(bool locked) { g_locked = locked; }
bool pixelSettersLocked() { return g_locked; }

void selectPixelSetters(TStroke& stroke) { switchAirMap(&stroke.m_abMap, stroke.m_abMap, false); }

}  // namespace vg
