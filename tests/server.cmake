# The score server's tests: its checks and its database in-process (label unit), and the real
# vornic-scored on a loopback port, alone or several on one PostgreSQL database (label server).
add_executable(server_unit_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/server/protocol_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/store_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/limits_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/http_head_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/event_loop_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/verify_unit_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/pages_test.cpp)
# The replay checks run side by side on true replays of scripted games.
target_link_libraries(server_unit_tests PRIVATE vornic_server vornic_server_testkit
                      vornic_server_true_replays GTest::gtest GTest::gtest_main)
gtest_discover_tests(server_unit_tests TEST_FILTER "-Postgres/*" DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 300 LABELS unit)
# The same store cases on a PostgreSQL server of each test's own (a second or so to make):
# with the real server's tests, out of the sanitizer run of the unit tests.
gtest_discover_tests(server_unit_tests TEST_FILTER "Postgres/*" DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 300 LABELS server)

add_executable(server_process_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/server/admin_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/endpoints_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/crash_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/daily_tables_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/attack_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/shared_postgres_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/verify_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/verified_tables_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/server/web_test.cpp)
# The attack tests also lay out a database as an older server left it; the verified uploads
# play their games through the replay check.
target_link_libraries(server_process_tests PRIVATE vornic_server vornic_server_testkit
                      vornic_server_true_replays GTest::gtest GTest::gtest_main)
target_compile_definitions(server_process_tests PRIVATE VORNIC_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           VORNIC_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(server_process_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS server)

# The game's whole run against the real server (tests/online_run_test.cpp).
target_link_libraries(vornic_tests PRIVATE vornic_server_testkit)
