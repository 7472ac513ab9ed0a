# The real game under Xvfb with damaged assets: it plays and closes cleanly, and Debug.txt
# names each damaged file with its reason. Screenshots go to build/test-artefacts/.
add_test(NAME RealGame.DamagedAssets
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/damaged_assets.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/huge-icons.png ${CMAKE_BINARY_DIR}/test-artefacts)
set_tests_properties(RealGame.DamagedAssets PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)
