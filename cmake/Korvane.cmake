# Helpers that keep the per-library CMake code to one line: each library is
# every .cpp below its folder, so adding a class never touches a build file.

set(KORVANE_ROOT ${CMAKE_SOURCE_DIR})

function(korvane_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${KORVANE_ROOT}/${dir}/*.cpp)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# korvane_library(name DIR folder DEPS libs...)
function(korvane_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  korvane_glob(srcs ${A_DIR})
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KORVANE_ROOT})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${KORVANE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# Every folder under platform/ is a library named platform_<folder>.
macro(korvane_platform_libraries)
  set(KORVANE_PLATFORM_LIBS "")
  file(GLOB dirs LIST_DIRECTORIES true ${KORVANE_ROOT}/platform/*)
  foreach(d ${dirs})
    if(IS_DIRECTORY ${d})
      get_filename_component(n ${d} NAME)
      file(GLOB_RECURSE psrcs CONFIGURE_DEPENDS ${d}/*.cpp)
      if(psrcs)
        add_library(platform_${n} STATIC ${psrcs})
        target_include_directories(platform_${n} PUBLIC ${KORVANE_ROOT})
        # Stand-ins may use the base library's types; CMake resolves the
        # cycle between static libraries.
        target_link_libraries(platform_${n} PUBLIC Threads::Threads gp)
        list(APPEND KORVANE_PLATFORM_LIBS platform_${n})
      endif()
    endif()
  endforeach()
endmacro()

# korvane_tests(folder DEPS libs...): tests/<folder>/**.cpp -> <folder>_tests.
# Test files named *_threads_test.cpp are also built into the ThreadSanitizer
# run. Every test executable shares the main in tests/support.
function(korvane_tests folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  korvane_glob(srcs tests/${folder})
  if(KORVANE_TSAN)
    list(FILTER srcs INCLUDE REGEX "_threads_test\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  korvane_glob(support tests/support)
  add_executable(${folder}_tests ${srcs} ${support})
  target_include_directories(${folder}_tests PRIVATE ${KORVANE_ROOT} ${KORVANE_ROOT}/tests)
  target_link_libraries(${folder}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KORVANE_TEST_DATA=${KORVANE_ROOT}/tests/data")
endfunction()

function(korvane_benchmarks)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  korvane_glob(srcs bench)
  if(NOT srcs)
    return()
  endif()
  add_executable(korvane_bench ${srcs})
  target_link_libraries(korvane_bench PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
