# The game's sound recorded from a PulseAudio null sink under Xvfb: the effects' peaks over the
# music's loud parts, the lost life's flash and the tally with its skip, at the smallest, a
# middle and the largest window; pictures and recordings in build/test-artefacts/.
foreach(size "640 480" "800 600" "1920 1080")
  separate_arguments(wh UNIX_COMMAND "${size}")
  list(GET wh 0 w)
  list(GET wh 1 h)
  add_test(NAME RealGame.EffectsSound${w}x${h}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/effects_sound.sh ${VORNIC_GAME_DIR}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen> ${w} ${h})
  set_tests_properties(RealGame.EffectsSound${w}x${h} PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3
                       SKIP_RETURN_CODE 77)
endforeach()
