# Quick taps on the real game under Xvfb: a press and release far shorter than a frame must
# still take a step. Run on the software engine, whose short frames leave the most time to
# the pacing wait. The screenshots before and after are kept in build/test-artefacts/.
add_test(NAME RealGame.QuickTaps
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/quick_taps.sh ${VORNIC_GAME_DIR} DX7
                 ${CMAKE_BINARY_DIR}/test-artefacts)
set_tests_properties(RealGame.QuickTaps PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
