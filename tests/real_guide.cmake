# How to play in the real game under Xvfb: the first start's offer, the instructions and the
# guided level's hints, at the smallest, a middle and the largest window; pictures in
# build/test-artefacts/.
foreach(size "640 480" "800 600" "1920 1080")
  separate_arguments(wh UNIX_COMMAND "${size}")
  list(GET wh 0 w)
  list(GET wh 1 h)
  add_test(NAME RealGame.Guide${w}x${h}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/guide.sh ${VORNIC_GAME_DIR}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> ${w} ${h})
  set_tests_properties(RealGame.Guide${w}x${h} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
