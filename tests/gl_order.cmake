# The batch renderer's drawing order: pure arithmetic, no display needed.
add_executable(gl_order_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/tile_order_test.cpp)
target_link_libraries(gl_order_test PRIVATE vornic_platform_sdl GTest::gtest GTest::gtest_main)
gtest_discover_tests(gl_order_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS unit)
