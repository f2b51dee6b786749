# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt,
# so each module owns its own build file.
function(tt_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tt_add_test(name SOURCES... LIBS...): one GoogleTest executable registered with CTest.
function(tt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tt_core GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

# tt_add_bench(name SOURCES... LIBS...): one Google Benchmark program (not run by the tests).
function(tt_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE tt_core benchmark::benchmark ${B_LIBS})
endfunction()

# tt_link_for_fast_start(target): for a program started once per message (the browser's host, and
# the baseline beside it): the C++ runtime and SQLite linked in, relative relocations packed, so
# start-up loads no library beyond the C library and maps few pages.
function(tt_link_for_fast_start target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,-z,pack-relative-relocs)
  set_target_properties(${target} PROPERTIES TT_STATIC_SQLITE ON)
endfunction()
