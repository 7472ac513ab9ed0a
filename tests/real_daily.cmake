# The daily run in the real game under Xvfb at the smallest and the largest window the options
# offer: the title's entry, a run through today's first level and the day's table; pictures in
# build/test-artefacts/.
foreach(size "640 480" "1920 1080")
  separate_arguments(wh UNIX_COMMAND "${size}")
  list(GET wh 0 w)
  list(GET wh 1 h)
  add_test(NAME RealGame.Daily${w}x${h}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/daily.sh ${VORNIC_GAME_DIR}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> ${w} ${h})
  set_tests_properties(RealGame.Daily${w}x${h} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
