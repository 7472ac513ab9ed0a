# The screens a player reads in the real game under Xvfb at the smallest, a middle and the
# largest window size: pictures kept in build/test-artefacts/layout-*.png.
add_executable(make_scores ${CMAKE_CURRENT_SOURCE_DIR}/real/make_scores.cpp)
target_include_directories(make_scores PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_scores PRIVATE vornic_main vornic_platform_headless)

foreach(size 640x480 800x600 1920x1080)
  add_test(NAME RealLayout.${size}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/layout.sh ${VORNIC_GAME_DIR} ${size}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>
                   $<TARGET_FILE:make_scores>)
  set_tests_properties(RealLayout.${size} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
