// Linked into every test program: the system's font library keeps its caches to the end of the
// process once text has been measured; they are not ours, and the leak checker of the sanitizer
// build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
