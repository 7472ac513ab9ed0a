# The real game under Xvfb: what it prints when started from a terminal, and how it ends
# when its display (the X server) goes away.
add_test(NAME RealGame.Console
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/console.sh ${VORNIC_GAME_DIR})
add_test(NAME RealGame.DisplayLost
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/display_lost.sh ${VORNIC_GAME_DIR}
                 $<TARGET_FILE:vornic-tool>)
set_tests_properties(RealGame.Console RealGame.DisplayLost
                     PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
