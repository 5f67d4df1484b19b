# cmake/TrainProfile.cmake against stand-ins for the training's programs:
# the counts a training build writes reach the shipped copies' names and no
# older counts survive; a failed run, or a training without counts, fails
# with its reason and leaves no stamp; counts no shipped copy reads are a
# warning; the runs see the training's own folders, never a user's.
#
#   cmake -DSOURCE=<source folder> -DWORK=<an empty folder of the build> -P TrainProfile_test.cmake
cmake_minimum_required(VERSION 3.20)

# expect(what condition...): the condition as if() takes it.
function(expect what)
  if(NOT (${ARGN}))
    message(SEND_ERROR "FAILED: ${what}")
  endif()
endfunction()

# One case: stand-in programs in a fresh folder; the renderer's behaviour
# from MODE (counts, none, stray, fail).
function(train_case MODE out_status out_output root)
  file(REMOVE_RECURSE ${root})
  set(profile ${root}/build/profile)
  set(shipped ${root}/build/lv2/korvane.lv2)
  set(bundle ${root}/build/lv2-train/korvane.lv2)
  file(MAKE_DIRECTORY ${shipped}/Presets ${shipped}/Resources ${bundle} ${profile}/run ${profile}/use
       ${root}/build/CMakeFiles/gp_lto.dir/Unity)
  file(WRITE ${shipped}/korvane.ttl "shipped\n")
  file(WRITE ${bundle}/korvane.so "module\n")
  # What an earlier training left.
  file(WRITE ${profile}/run/stale.gcda "")
  file(WRITE ${profile}/use/stale.gcda "")
  file(WRITE ${profile}/use.stamp "")
  string(REPLACE "/" "#" mangled "${root}/build/CMakeFiles/gp_train.dir/Unity/unity_0_cxx.cxx.gcda")
  file(WRITE ${root}/render.sh "#!/bin/sh
echo \"$XDG_CONFIG_HOME $XDG_DATA_HOME $HOME $*\" >> '${root}/runs.txt'
case \"$*\" in *--program\\ 2*) [ ${MODE} = fail ] && exit 3 ;; esac
[ ${MODE} = none ] || : > '${profile}/run/${mangled}'
[ ${MODE} = stray ] && : > '${profile}/run/#no#such#folder#x.gcda'
exit 0
")
  file(WRITE ${root}/ttl.sh "#!/bin/sh\necho \"$*\" > '${root}/ttl.txt'\n")
  file(CHMOD ${root}/render.sh ${root}/ttl.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROFILE=${profile} -DBUNDLE=${bundle} -DSHIPPED=${shipped}
            -DMODULE=${bundle}/korvane.so -DTTL_TOOL=${root}/ttl.sh -DRENDER=${root}/render.sh
            -P ${SOURCE}/cmake/TrainProfile.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # (CMake wraps its messages' lines.)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(root ${WORK}/counts)
set(profile ${root}/build/profile)
string(REPLACE "/" "#" shipped_name "${root}/build/CMakeFiles/gp_lto.dir/Unity/unity_0_cxx.cxx.gcda")
train_case(counts status output ${root})
expect("a whole training succeeds (${output})" status EQUAL 0)
expect("the counts carry the shipped copy's name" EXISTS ${profile}/use/${shipped_name})
file(GLOB left ${profile}/run/*.gcda)
expect("no counts are left where the training build writes them" NOT left)
expect("an earlier training's counts are gone" NOT EXISTS ${profile}/use/stale.gcda)
expect("a whole training writes the stamp" EXISTS ${profile}/use.stamp)
expect("the training bundle links the shipped presets" IS_SYMLINK ${root}/build/lv2-train/korvane.lv2/Presets)
expect("the training's folders are removed" NOT EXISTS ${profile}/home)
expect("no warning when every count has its copy" NOT output MATCHES "belong to no shipped copy")
file(READ ${root}/ttl.txt ttl)
expect("the Turtle files are written for the training bundle" ttl MATCHES "korvane.so ${root}/build/lv2-train/korvane.lv2")
file(STRINGS ${root}/runs.txt runs)
foreach(run IN LISTS runs)
  string(FIND "${run}" "${profile}/home/config ${profile}/home/data ${profile}/home " at)
  expect("every run has the training's preferences and data folders (${run})" at EQUAL 0)
endforeach()

train_case(fail status output ${WORK}/fail)
expect("a failed run fails the training" NOT status EQUAL 0)
expect("the failure names the run (${output})" output MATCHES "program 2 at 32 failed")
expect("a failed training leaves no stamp" NOT EXISTS ${WORK}/fail/build/profile/use.stamp)

train_case(none status output ${WORK}/none)
expect("a training without counts fails" NOT status EQUAL 0)
expect("the failure says there were no counts (${output})" output MATCHES "wrote no counts")
expect("a training without counts leaves no stamp" NOT EXISTS ${WORK}/none/build/profile/use.stamp)

train_case(stray status output ${WORK}/stray)
expect("counts without a copy do not fail the training (${output})" status EQUAL 0)
expect("they are warned of (${output})" output MATCHES "1 of the counts belong to no shipped copy's folder")
string(REPLACE "/" "#" stray_name "${WORK}/stray/build/CMakeFiles/gp_lto.dir/Unity/unity_0_cxx.cxx.gcda")
expect("the other counts are kept" EXISTS ${WORK}/stray/build/profile/use/${stray_name})
