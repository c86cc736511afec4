# GoogleTest for a cross build: Debian's sources (package googletest) built with
# the cross compiler, giving the same GTest::gtest and GTest::gtest_main targets
# that find_package(GTest) gives a native build.
#   include(cmake/mingw-googletest.cmake)  # instead of find_package(GTest)
set(TAVREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
if(NOT EXISTS ${TAVREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${TAVREL_GOOGLETEST_SOURCE} (apt-get install googletest)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAVREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The project's own warning flags are not GoogleTest's business.
foreach(target gtest gtest_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
  if(NOT TARGET GTest::${target})
    add_library(GTest::${target} ALIAS ${target})
  endif()
endforeach()
include(GoogleTest)

# A test's cases are listed by running it under Wine, whose first start in a new
# prefix takes half a minute: list them when ctest runs, not at every build,
# and give the listing that long.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
set(TAVREL_DISCOVERY_TIMEOUT 120)
