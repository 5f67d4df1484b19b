# The profile korvane.so's framework is optimised with: plays the training
# build of the plug-in (MODULE, counting what runs) through the offline host
# and leaves the counts where the shipped copies' compiler reads them.
#
#   cmake -DPROFILE=dir -DBUNDLE=dir -DSHIPPED=dir -DMODULE=file -DTTL_TOOL=file -DRENDER=file
#         -P TrainProfile.cmake
#
# PROFILE: the profile's folder (run/: the counts as written, use/: as read;
# home/: the runs' preferences, data and takes). BUNDLE: the training
# bundle's folder, which holds MODULE; it gets links to the shipped bundle's
# (SHIPPED) folders and Turtle files of its own. What is played: the
# synthesised demo take through the factory preset it plays, and that loud
# render once through the default rack, which saves the rack's state; the
# demo take through that state (the plucked take as the rack passes it on),
# then that take through the default rack and through each factory preset
# at blocks of 32 and 128 frames, the host's transport at 120 BPM for the
# presets: the rack's block as a bare plug-in and with amplifiers and
# effects, the start of an instance, a program change.
cmake_minimum_required(VERSION 3.20)

foreach(var PROFILE BUNDLE SHIPPED MODULE TTL_TOOL RENDER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TrainProfile.cmake: -D${var}=... is missing")
  endif()
endforeach()

# Counts add up over runs: every training starts from none (and without the
# stamp, which only a whole training writes).
set(home ${PROFILE}/home)
file(REMOVE ${PROFILE}/use.stamp)
file(REMOVE_RECURSE ${PROFILE}/run ${PROFILE}/use ${home})
file(MAKE_DIRECTORY ${PROFILE}/run ${PROFILE}/use ${home}/config ${home}/data ${home}/tmp)

# The shipped bundle's folders (presets, resources, clicks, templates), linked.
file(GLOB entries RELATIVE ${SHIPPED} ${SHIPPED}/*)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${SHIPPED}/${entry} AND NOT IS_SYMLINK ${SHIPPED}/${entry})
    file(REMOVE ${BUNDLE}/${entry})
    if(EXISTS ${BUNDLE}/${entry})
      file(REMOVE_RECURSE ${BUNDLE}/${entry})
    endif()
    file(CREATE_LINK ${SHIPPED}/${entry} ${BUNDLE}/${entry} SYMBOLIC)
  endif()
endforeach()

# Each run with the preferences and data folders of the training, never a
# user's; a failed run fails the build.
function(train what)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_CONFIG_HOME=${home}/config XDG_CONFIG_DIRS=${home}/config
            XDG_DATA_HOME=${home}/data XDG_DATA_DIRS=${home}/data TMPDIR=${home}/tmp LV2_PATH=${BUNDLE}/..
            ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Training the profile: ${what} failed (${status}):\n${output}")
  endif()
endfunction()

train("writing the training bundle's Turtle files" ${TTL_TOOL} ${MODULE} ${BUNDLE})
train("the demo take" ${RENDER} --block 32 --demo ${home}/crunch.wav)
train("the default rack's state" ${RENDER} --block 32 --save-state ${home}/default.ttl ${home}/crunch.wav ${home}/out.wav)
train("the demo take through the default rack" ${RENDER} --block 32 --state ${home}/default.ttl --demo ${home}/take.wav)
foreach(block 32 128)
  train("the default rack at ${block}" ${RENDER} --block ${block} ${home}/take.wav ${home}/out.wav)
  foreach(program 0 1 2 3)
    train("program ${program} at ${block}"
          ${RENDER} --program ${program} --tempo 120 --block ${block} ${home}/take.wav ${home}/out.wav)
  endforeach()
endforeach()

# GCC names each object's counts by the object's path: the training copy
# X_train's under CMakeFiles/X_train.dir, which the shipped copy X_lto reads
# under CMakeFiles/X_lto.dir.
file(GLOB counts RELATIVE ${PROFILE}/run ${PROFILE}/run/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "Training the profile: the training build wrote no counts in ${PROFILE}/run")
endif()
# The name is the path with its slashes as #: counts whose shipped copy's
# folder is not there are read by no compile (the bundle is then built as
# if without them). A warning, not an error: a folder whose path holds a #
# cannot be told apart, and a profile is an optimisation.
set(unread "")
foreach(file IN LISTS counts)
  string(REPLACE "_train.dir#" "_lto.dir#" renamed "${file}")
  string(REPLACE "#" "/" object "${renamed}")
  get_filename_component(folder "${object}" DIRECTORY)
  if(NOT IS_DIRECTORY "${folder}")
    list(APPEND unread "${file}")
  endif()
  file(RENAME ${PROFILE}/run/${file} ${PROFILE}/use/${renamed})
endforeach()
if(unread)
  list(LENGTH unread n)
  list(GET unread 0 first)
  message(WARNING "Training the profile: ${n} of the counts belong to no shipped copy's folder (the first: "
                  "${first}); korvane.so is built without them")
endif()
file(REMOVE_RECURSE ${home})
file(TOUCH ${PROFILE}/use.stamp)
