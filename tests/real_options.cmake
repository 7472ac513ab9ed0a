# The options panel in the real game under Xvfb: Apply at a new resolution (keeping a
# screenshot of the open panel in build/test-artefacts/), the master volume dragged to 0, and
# the panel over a game at the smallest, a middle and the largest window (pictures kept too).
find_package(X11 REQUIRED)
add_executable(grab_screen ${CMAKE_CURRENT_SOURCE_DIR}/real/grab_screen.cpp)
target_include_directories(grab_screen PRIVATE ${CMAKE_SOURCE_DIR} ${X11_INCLUDE_DIR})
target_link_libraries(grab_screen PRIVATE vornic_platform ${X11_LIBRARIES})
add_executable(picture_region ${CMAKE_CURRENT_SOURCE_DIR}/real/picture_region.cpp)
target_include_directories(picture_region PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(picture_region PRIVATE vornic_platform)

foreach(case apply volume)
  add_test(NAME RealOptions.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/options_panel.sh ${VORNIC_GAME_DIR} ${case}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>)
  set_tests_properties(RealOptions.${case} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()

foreach(size "640 480" "800 600" "1920 1080")
  separate_arguments(wh UNIX_COMMAND "${size}")
  list(GET wh 0 w)
  list(GET wh 1 h)
  add_test(NAME RealOptions.OverGame${w}x${h}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/options_panel.sh ${VORNIC_GAME_DIR} game
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> ${w} ${h}
                   $<TARGET_FILE:picture_region>)
  set_tests_properties(RealOptions.OverGame${w}x${h} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
