# The maintenance tool refuses what the game would never read: a device that never ends
# must give a message at once, not fill the memory. Labelled apart from the unit tests, as
# the sanitizer build makes only those.
add_test(NAME ToolReads.EndlessDevice COMMAND vornic-tool scores /dev/zero)
set_tests_properties(ToolReads.EndlessDevice PROPERTIES TIMEOUT 20 LABELS tool
                     PASS_REGULAR_EXPRESSION "cannot read /dev/zero")
