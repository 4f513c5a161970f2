# The tests of the Windows build (included by tests/CMakeLists.txt).
set(GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the cross build")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(testsupport STATIC support_common.cpp support_win.cpp)
target_link_libraries(testsupport PUBLIC mepcore gtest)
target_compile_definitions(testsupport PUBLIC
  EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
  FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

foreach(suite base sheet output)
  add_executable(${suite}_test ${suite}_test.cpp)
  target_link_libraries(${suite}_test PRIVATE testsupport gtest_main)
  gtest_discover_tests(${suite}_test DISCOVERY_MODE PRE_TEST TEST_PREFIX "Windows.")
endforeach()
