# The real game under Xvfb on each engine: start, title screen, screenshot, Escape, closing
# screen, a key, exit 0. The screenshots are kept in build/test-artefacts/.
foreach(engine OpenGL DX9 DX7)
  add_test(NAME RealGame.${engine}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/run_game.sh ${VORNIC_GAME_DIR} ${engine}
                   ${CMAKE_BINARY_DIR}/test-artefacts)
  set_tests_properties(RealGame.${engine} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
endforeach()
