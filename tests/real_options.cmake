# The options panel in the real game under Xvfb: Apply at a new resolution (keeping a
# screenshot of the open panel in build/test-artefacts/) and the master volume dragged to 0.
find_package(X11 REQUIRED)
add_executable(grab_screen ${CMAKE_CURRENT_SOURCE_DIR}/real/grab_screen.cpp)
target_include_directories(grab_screen PRIVATE ${CMAKE_SOURCE_DIR} ${X11_INCLUDE_DIR})
target_link_libraries(grab_screen PRIVATE vornic_platform ${X11_LIBRARIES})

foreach(case apply volume)
  add_test(NAME RealOptions.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/options_panel.sh ${VORNIC_GAME_DIR} ${case}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>)
  set_tests_properties(RealOptions.${case} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
