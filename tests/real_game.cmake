# The real game under Xvfb: start, title screen, Escape, closing screen, a key, exit 0.
add_test(NAME RealGame.StartsAndClosesUnderXvfb
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/run_game.sh ${VORNIC_GAME_DIR})
set_tests_properties(RealGame.StartsAndClosesUnderXvfb PROPERTIES TIMEOUT 300 LABELS xvfb RUN_SERIAL TRUE)
