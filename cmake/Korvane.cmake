# Helpers that keep the per-library CMake code to one line: each library is
# every .cpp below its folder, so adding a class never touches a build file.

set(KORVANE_ROOT ${CMAKE_SOURCE_DIR})

function(korvane_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${KORVANE_ROOT}/${dir}/*.cpp)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Unity builds keep a cold build on a small CI machine short: sources are
# compiled in batches, so file-local names must be unique within a target.
option(KORVANE_UNITY "Compile each target as unity batches" ON)
function(korvane_unity target)
  if(KORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# Batches of test files that include the same set of their folder's own
# headers (up to 16 files each): every file in a batch sees exactly the
# overloads it sees when compiled alone.
function(korvane_unity_by_local_headers target folder srcs)
  if(NOT KORVANE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  file(GLOB headers RELATIVE ${KORVANE_ROOT}/tests/${folder} ${KORVANE_ROOT}/tests/${folder}/*.h)
  set(keys "")
  foreach(src ${srcs})
    file(STRINGS ${src} lines REGEX "^#include \"")
    set(key "")
    foreach(header ${headers})
      string(FIND "${lines}" "\"${header}\"" plain)
      string(FIND "${lines}" "/${header}\"" pathed)
      if(plain GREATER -1 OR pathed GREATER -1)
        string(APPEND key "${header}+")
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "g_${key}" key)
    list(FIND keys ${key} known)
    if(known EQUAL -1)
      list(APPEND keys ${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / 16")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${batch})
  endforeach()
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
  korvane_unity(${name})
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

# How test code is compiled (every test executable, and the shared main).
function(korvane_test_options target)
  # Test code is compiled without optimisation: optimising gtest's macro
  # bodies costs far more compile time than the tests ever gain at run time.
  # The libraries under test keep the build's own flags.
  target_compile_options(${target} PRIVATE -O0)
  # UndefinedBehaviorSanitizer's null and alignment checks are left out of
  # the test code (not the libraries): at -O0 they guard every member call
  # and reference of gtest's macro bodies, about a third of a test batch's
  # compile time. A null dereference in a test still stops it with
  # AddressSanitizer's report, and the libraries under test keep both checks.
  if(KORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null)
  endif()
  # A test's class deriving from a fixture in its file's anonymous namespace
  # is what gtest makes of TEST_F; batched, GCC would warn about every one.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  target_include_directories(${target} PRIVATE ${KORVANE_ROOT} ${KORVANE_ROOT}/tests)
  target_compile_definitions(${target} PRIVATE KORVANE_TEST_DATA_DIR="${KORVANE_ROOT}/tests/data")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
endfunction()

# korvane_test_program(target): a test executable made of its own sources
# and the shared main in tests/support, compiled once for all of them
# together with the test framework's precompiled headers, which every test
# executable reuses (they are compiled with the same options).
function(korvane_test_program target)
  if(NOT TARGET korvane_test_main)
    korvane_glob(support tests/support)
    add_library(korvane_test_main OBJECT ${support})
    korvane_test_options(korvane_test_main)
    # Compiled as an executable's own code is (position-independent for an
    # executable): GCC takes precompiled headers only with the same setting.
    set_target_properties(korvane_test_main PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(korvane_test_main PRIVATE -fPIE)
    target_precompile_headers(korvane_test_main PRIVATE <gtest/gtest.h> <gmock/gmock.h>
      <string> <vector> <memory> <cstdint> <cmath>)
  endif()
  korvane_test_options(${target})
  target_link_libraries(${target} PRIVATE korvane_test_main)
  target_precompile_headers(${target} REUSE_FROM korvane_test_main)
endfunction()

# korvane_tests(folder [APART] DEPS libs...): tests/<folder>/**.cpp -> <folder>_tests,
# run by CTest in four shards. Test files named *_threads_test.cpp are also
# built into the ThreadSanitizer run.
function(korvane_tests folder)
  cmake_parse_arguments(A "APART" "" "DEPS" ${ARGN})
  korvane_glob(srcs tests/${folder})
  if(KORVANE_TSAN)
    list(FILTER srcs INCLUDE REGEX "_threads_test\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${folder}_tests ${srcs})
  korvane_test_program(${folder}_tests)
  # Test files are batched like the libraries: each file's helpers and tests
  # live in a namespace named after the file, below its includes, so that
  # file-local names cannot meet in a batch. Sources that are not tests
  # (helpers, the heap counter's operators) are compiled apart. APART folders are
  # batched by the folder's headers they include: the kernel tests' support
  # headers each bring their own signal makers (sine, noise, impulse) with
  # their own argument orders, and in a mixed batch a call could pick
  # another header's overload.
  if(A_APART)
    korvane_unity_by_local_headers(${folder}_tests ${folder} "${srcs}")
  else()
    korvane_unity(${folder}_tests)
  endif()
  set(apart ${srcs})
  list(FILTER apart EXCLUDE REGEX "_test\\.cpp$")
  # Like the window layer's X11 sources, tests that include Xlib (whose
  # Window, Font, None ... meet ours) are compiled on their own.
  foreach(src ${srcs})
    file(STRINGS ${src} xlib REGEX "#include [<\"](X11/|.*X11Layer\\.h)" LIMIT_COUNT 1)
    if(xlib)
      list(APPEND apart ${src})
    endif()
  endforeach()
  set_source_files_properties(${apart} TARGET_DIRECTORY ${folder}_tests
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${folder}_tests PRIVATE ${A_DEPS})
  # One process per shard rather than per test: a sanitizer build spends
  # most of a short test's time starting up. The hosts a test starts load
  # this build's bundle, never one the user linked into ~/.lv2 (which the
  # tools prefer when LV2_PATH is unset).
  foreach(shard RANGE 0 3)
    add_test(NAME ${folder}_tests.${shard} COMMAND ${folder}_tests)
    set_tests_properties(${folder}_tests.${shard} PROPERTIES ENVIRONMENT
      "KORVANE_TEST_DATA=${KORVANE_ROOT}/tests/data;LV2_PATH=${CMAKE_BINARY_DIR}/lv2;GTEST_TOTAL_SHARDS=4;GTEST_SHARD_INDEX=${shard}")
  endforeach()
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

# korvane_object_copy(name copy): copy, an object library of the same
# sources, include folders and usage requirements as the library name,
# compiled for optimisation at the link (korvane.so's framework: see the top
# CMakeLists). The library itself stays as it is for every other program.
function(korvane_object_copy name copy)
  get_target_property(srcs ${name} SOURCES)
  get_target_property(deps ${name} LINK_LIBRARIES)
  get_target_property(unity ${name} UNITY_BUILD)
  add_library(${copy} OBJECT ${srcs})
  if(unity)
    korvane_unity(${copy})
  endif()
  target_include_directories(${copy} PRIVATE ${KORVANE_ROOT})
  target_link_libraries(${copy} PRIVATE ${deps})
  # Each routine starts a cache line of its own: a block runs through many
  # short ones once each, and a routine begun near the end of a line takes
  # a second line (and decode window) for its first few instructions.
  target_compile_options(${copy} PRIVATE -flto -fno-fat-lto-objects -falign-functions=64)
endfunction()

# korvane_link_time_copy(name): name_lto, the copy korvane.so is linked
# from, and with a profile (KORVANE_PROFILE_DIR) name_train, the copy its
# training build counts with; name_lto is then compiled after the training
# (target korvane_profile) with its counts.
function(korvane_link_time_copy name)
  korvane_object_copy(${name} ${name}_lto)
  if(KORVANE_PROFILE_DIR)
    korvane_object_copy(${name} ${name}_train)
    target_compile_options(${name}_train PRIVATE ${KORVANE_PROFILE_GENERATE})
    target_compile_options(${name}_lto PRIVATE ${KORVANE_PROFILE_USE})
    add_dependencies(${name}_lto korvane_profile)
  endif()
endfunction()
