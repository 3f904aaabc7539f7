# One static library per leaf folder, named after its path (zo/core -> zo_core).
# Sources are the folder's *.cpp files; platform halves follow the naming rule
# *_linux.cpp / *_x11.cpp and are simply part of the folder on this platform.
#
# Tests are the folder's tests/*.cpp, one GoogleTest executable per library and
# label: tests/*_x11_test.cpp need an X server (label x11, executable
# <name>_x11_tests), tests/*_pulse_test.cpp need a sound server (label pulse,
# <name>_pulse_tests), everything else needs nothing running (label unit,
# <name>_tests).
#
#   zo_library(DEPS <targets...> [SYSTEM_LIBS <libs...>] [TEST_DEPS <targets...>])
function(zo_add_test_executable target label sources test_deps)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${test_deps} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests that share one X server or sound server run one at a time: windows
  # of parallel tests would steal each other's pointer, focus and grabs.
  set(lock "")
  if(NOT label STREQUAL "unit")
    set(lock RESOURCE_LOCK ${label}_server)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label} ENVIRONMENT "TZ=UTC" ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(zo_library)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZO_LIBRARIES ${name})
  if(NOT ZO_BUILD_TESTS OR NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    return()
  endif()
  file(GLOB all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set(unit_tests ${all_tests})
  list(FILTER unit_tests EXCLUDE REGEX "_(x11|pulse)_test\\.cpp$")
  set(x11_tests ${all_tests})
  list(FILTER x11_tests INCLUDE REGEX "_x11_test\\.cpp$")
  set(pulse_tests ${all_tests})
  list(FILTER pulse_tests INCLUDE REGEX "_pulse_test\\.cpp$")
  set(test_deps ${name} ${ARG_TEST_DEPS})
  if(unit_tests)
    zo_add_test_executable(${name}_tests unit "${unit_tests}" "${test_deps}")
  endif()
  if(x11_tests)
    zo_add_test_executable(${name}_x11_tests x11 "${x11_tests}" "${test_deps}")
  endif()
  if(pulse_tests)
    zo_add_test_executable(${name}_pulse_tests pulse "${pulse_tests}" "${test_deps}")
  endif()
endfunction()
