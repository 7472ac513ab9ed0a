# vornic_tests also runs the maintenance tool itself, so building the tests builds the tool.
add_dependencies(vornic_tests vornic-tool)
target_compile_definitions(vornic_tests PRIVATE VORNIC_TOOL="$<TARGET_FILE:vornic-tool>")
