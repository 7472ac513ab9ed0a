# The layer map as the build enforces it: each probe compiles one include with the include
# roots a library of that layer gets. Including downward builds; including upward must fail.
set(layer_probes
  "down_functions_state|vornic_functions|state/app.h|0"
  "down_main_platform|vornic_main|platform/platform.h|0"
  "up_state_functions|vornic_state|functions/draw.h|1"
  "up_functions_game|vornic_functions|game/play.h|1"
  "up_functions_main|vornic_functions|main/shell.h|1"
  "up_game_main|vornic_game|main/shell.h|1"
  "up_music_functions|vornic_music|functions/frame.h|1")
foreach(probe ${layer_probes})
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 name)
  list(GET fields 1 library)
  list(GET fields 2 header)
  list(GET fields 3 must_fail)
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/layers/probe.cpp)
  target_link_libraries(layer_probe_${name} PRIVATE ${library})
  target_compile_definitions(layer_probe_${name} PRIVATE PROBE_HEADER="${header}")
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  # Serial: each probe runs a build in this tree.
  set_tests_properties(Layers.${name} PROPERTIES WILL_FAIL ${must_fail} RUN_SERIAL TRUE LABELS layers)
endforeach()

add_test(NAME Layers.NoIncludeClimbsOutOfItsFolder
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/climbing_includes.cmake)
set_tests_properties(Layers.NoIncludeClimbsOutOfItsFolder PROPERTIES LABELS layers)

add_test(NAME Layers.PrivateHeadersStayInTheirFolder
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/private_headers.cmake)
set_tests_properties(Layers.PrivateHeadersStayInTheirFolder PROPERTIES LABELS layers)
