# A game walked with SDL's virtual joysticks through the real input back-end (no display
# needed: the clock, drawing and sound are headless).
add_executable(pads_play_test ${CMAKE_CURRENT_SOURCE_DIR}/pads_play/pads_play.cpp)
target_include_directories(pads_play_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pads_play_test PRIVATE vornic_main vornic_platform_sdl vornic_platform_headless
                                             GTest::gtest GTest::gtest_main)
add_test(NAME PadsPlay COMMAND pads_play_test)
set_tests_properties(PadsPlay PROPERTIES TIMEOUT 120 LABELS sdl)
