# The real game under Xvfb: what it prints when started from a terminal.
add_test(NAME RealGame.Console
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/console.sh ${VORNIC_GAME_DIR})
set_tests_properties(RealGame.Console PROPERTIES TIMEOUT 300 LABELS xvfb RUN_SERIAL TRUE)
