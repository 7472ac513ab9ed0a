// Under the address sanitizer this program checks memory errors but not leaks: SDL's
// session-bus connection and the software renderer's present path keep allocations in
// system libraries for the whole process, and some of them sit in the graphics driver,
// which is unloaded before the leak report and so cannot be told apart from our own. Our
// own image, font and codec code is leak-checked by the main test program.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
