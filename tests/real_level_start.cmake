# A level's start with its overview, the status line with the arrow toward the exit, and an
# open exit, in the real game under Xvfb at the smallest, a middle and the largest window:
# pictures kept in build/test-artefacts/level-start-*.png.
foreach(size 640x480 800x600 1920x1080)
  add_test(NAME RealGame.LevelStart${size}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/level_start.sh ${VORNIC_GAME_DIR} ${size}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>)
  set_tests_properties(RealGame.LevelStart${size} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
