# Music in the real game under Xvfb: the title's and a game's songs start where they should.
add_test(NAME RealGame.Music
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/music.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_BINARY_DIR}/test-artefacts)
set_tests_properties(RealGame.Music PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
