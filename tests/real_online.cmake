# The Online tab in the real game under Xvfb against a scripted score server: log in
# through the form, see the fetched table, keep a screenshot in build/test-artefacts/.
add_executable(score_server ${CMAKE_CURRENT_SOURCE_DIR}/real/score_server.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/support/script_server.cpp)
target_include_directories(score_server PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(score_server PRIVATE vornic_state Threads::Threads)

add_test(NAME RealOnline.login_and_table
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/online.sh ${VORNIC_GAME_DIR}
                 ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>
                 $<TARGET_FILE:score_server>)
set_tests_properties(RealOnline.login_and_table PROPERTIES TIMEOUT 300 LABELS xvfb PROCESSORS 3)

# The account names the online score (our own server), and a refused upload shows its reply:
# at the smallest window, the default one and large ones.
foreach(size 640x480 800x600 1600x1200 1920x1080)
  string(REPLACE "x" ";" wh ${size})
  add_test(NAME RealOnline.account_names_the_score_${size}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/online_account.sh ${VORNIC_GAME_DIR}
                   ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>
                   $<TARGET_FILE:vornic-scored> $<TARGET_FILE:score_server> ${wh})
  set_tests_properties(RealOnline.account_names_the_score_${size} PROPERTIES TIMEOUT 300
                       LABELS xvfb PROCESSORS 3)
endforeach()

# Against our own server at the smallest window and the largest: an account banned by the
# operator while its player plays (the panel shows the server's refusal with the reason), and
# the daily run online (the day's table on the Hiscore and Online tabs, its upload with the
# replay, and the next run racing the day's leader).
foreach(size 640x480 1920x1080)
  string(REPLACE "x" ";" wh ${size})
  foreach(test banned_account_sees_the_reason:online_ban daily_run_and_its_leader:daily_online)
    string(REPLACE ":" ";" names "${test}")
    list(GET names 0 name)
    list(GET names 1 script)
    add_test(NAME RealOnline.${name}_${size}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/real/${script}.sh ${VORNIC_GAME_DIR}
                     ${CMAKE_BINARY_DIR}/test-artefacts $<TARGET_FILE:grab_screen>
                     $<TARGET_FILE:vornic-scored> ${wh})
    set_tests_properties(RealOnline.${name}_${size} PROPERTIES TIMEOUT 300 LABELS xvfb
                         PROCESSORS 3)
  endforeach()
endforeach()
