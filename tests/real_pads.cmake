# The real game under Xvfb with a damaged pad-mapping file; picture in build/test-artefacts/.
add_test(NAME RealGame.DamagedPadMappings
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/pad_mappings.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>)
set_tests_properties(RealGame.DamagedPadMappings PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
