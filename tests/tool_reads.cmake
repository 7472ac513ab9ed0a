# The maintenance tool refuses what the game would never read: a device that never ends
# must give a message at once, not fill the memory. Labelled apart from the unit tests, as
# the sanitizer build makes only those.
add_test(NAME ToolReads.EndlessDevice COMMAND vornic-tool scores /dev/zero)
set_tests_properties(ToolReads.EndlessDevice PROPERTIES TIMEOUT 20 LABELS tool
                     PASS_REGULAR_EXPRESSION "cannot read /dev/zero")

# Playing after the tests must not rebuild the game: the README's play command builds in the
# tree the tests just built, so it finds nothing to compile or link.
add_test(NAME Scripts.PlayAfterTestsBuildsNothing
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/build_game.sh ${CMAKE_BINARY_DIR})
set_tests_properties(Scripts.PlayAfterTestsBuildsNothing PROPERTIES TIMEOUT 300 LABELS tool
                     RUN_SERIAL TRUE FAIL_REGULAR_EXPRESSION "Building|Linking")
