# The tests of the Windows build (included by tests/CMakeLists.txt).
set(GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the cross build")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(testsupport STATIC support_common.cpp support_win.cpp)
target_link_libraries(testsupport PUBLIC mepcore gtest)
target_compile_options(testsupport PUBLIC -include ${CMAKE_CURRENT_SOURCE_DIR}/windows_env.h)
target_compile_definitions(testsupport PUBLIC
  EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
  FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

foreach(suite base sheet output)
  add_executable(${suite}_test ${suite}_test.cpp)
  target_link_libraries(${suite}_test PRIVATE testsupport gtest_main)
  # The first run under Wine makes its prefix, which takes some seconds.
  gtest_discover_tests(${suite}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "Windows.")
endforeach()
# The JSON writer's test compares it with the JSON library, whose headers
# come with mecdumpcore.
target_link_libraries(base_test PRIVATE mecdumpcore)

# Whole runs of the programs under Wine, beside the Linux build's programs
# (make test-windows builds both).
set(MEP2MEC_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "The Linux build the Windows programs are compared with")
set(runs bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_test.sh)
set(where ${CMAKE_BINARY_DIR} ${MEP2MEC_LINUX_BUILD} ${PROJECT_SOURCE_DIR})
add_test(NAME Windows.Prefix COMMAND ${runs} prefix ${where})
set_tests_properties(Windows.Prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wine)
foreach(group example differential names replace unicode interrupt console start)
  add_test(NAME Windows.Runs.${group} COMMAND ${runs} ${group} ${where})
  set_tests_properties(Windows.Runs.${group} PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wine)
endforeach()

# Ctrl-C and Ctrl-Break sent to a run held with its temporary file open.
add_executable(interrupt_win interrupt_win.cpp)

# The surroundings a Windows user gives a program: a file held open, a
# console with lines scrolled out of its window, and the program's resources.
add_executable(start_win start_win.cpp)
target_link_libraries(start_win PRIVATE version shell32)
