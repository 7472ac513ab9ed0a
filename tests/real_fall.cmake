# A crumbling tile and a fall into a hole, watching a game's replay from the Hiscore tab, a
# first game's ghost racing the next one, and the daily run (its title entry, today's first
# level, the day's table), in the real game under Xvfb, at the smallest and the largest window
# the options offer (the fall also at 800x600); pictures in build/test-artefacts/.
foreach(size "640 480" "1920 1080")
  separate_arguments(wh UNIX_COMMAND "${size}")
  list(GET wh 0 w)
  list(GET wh 1 h)
  foreach(test Fall:fall WatchReplay:watch Ghost:ghost Daily:daily)
    string(REPLACE ":" ";" names "${test}")
    list(GET names 0 name)
    list(GET names 1 script)
    add_test(NAME RealGame.${name}${w}x${h}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/${script}.sh ${VORNIC_GAME_DIR}
                     ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> ${w} ${h})
    set_tests_properties(RealGame.${name}${w}x${h} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
  endforeach()
endforeach()

# The watched replay's banner and tally at the default window too.
add_test(NAME RealGame.WatchReplay800x600
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/watch.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> 800 600)
set_tests_properties(RealGame.WatchReplay800x600 PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
# The card and the name entry at the size players meet most, too.
add_test(NAME RealGame.Fall800x600
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/fall.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> 800 600)
set_tests_properties(RealGame.Fall800x600 PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
