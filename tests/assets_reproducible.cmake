# The committed assets are what tools/assetgen makes from its fixed seeds: regenerated on a
# temporary copy, every file must come out byte for byte the same.
add_test(NAME Assets.Reproducible
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_assets.sh $<TARGET_FILE:assetgen>
                 ${CMAKE_SOURCE_DIR}/assets/Files ${CMAKE_SOURCE_DIR}/packaging/icons)
set_tests_properties(Assets.Reproducible PROPERTIES TIMEOUT 300 LABELS assets)
