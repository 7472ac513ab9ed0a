// Under the leak checker: SDL's session-bus connection (used for input methods and the
// screen saver) is a system library's own allocation, kept until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libubsan.so\n";
}
