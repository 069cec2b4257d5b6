// Linked into every test program: Qt is not built with ThreadSanitizer, so the thread sanitizer
// build sees neither the locks of Qt's own thread pool and event queue nor its allocations in
// order. Reports that begin inside Qt, allocations Qt makes or frees, and the hand-over of a
// call queued from another thread to the user-interface thread (made and run under Qt's queue
// lock) are not ours; a race whose first frame is in our code is still reported unless its other
// side is one of those hand-overs.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         "race_top:libQt6Core.so.6\n"
         "race_top:libQt6Gui.so.6\n"
         "race_top:libQt6Widgets.so.6\n"
         "race:invokeMethod\n";
}
