# One static library per leaf folder, named after its path (zo/core -> zo_core).
# Sources are the folder's *.cpp files; platform halves follow the naming rule
# *_linux.cpp / *_x11.cpp and are simply part of the folder on this platform.
# Tests are the folder's tests/*.cpp, one GoogleTest executable per library.
#
#   zo_library(DEPS <targets...> [SYSTEM_LIBS <libs...>] [TEST_LABEL unit|x11|pulse] [TEST_DEPS <targets...>])
function(zo_library)
  cmake_parse_arguments(ARG "" "TEST_LABEL" "DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZO_LIBRARIES ${name})
  if(ZO_BUILD_TESTS AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      if(NOT ARG_TEST_LABEL)
        set(ARG_TEST_LABEL unit)
      endif()
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      gtest_discover_tests(${name}_tests
        PROPERTIES LABELS ${ARG_TEST_LABEL} ENVIRONMENT "TZ=UTC"
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
