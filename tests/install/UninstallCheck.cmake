# Installs the build into a fresh prefix that already holds another package's
# plug-in, removes the install with scripts/uninstall.sh and the manifest the
# install wrote, and checks that no installed file or link is left (so the
# manifest lists everything the install makes), that no folder of Halvo's own
# is left, and that the other package's plug-in and the shared folders stay;
# then runs it again, which finds nothing left to remove and says so.
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DWORK_DIR=<scratch>
#         -DSHARED_DIRS=<bin|share|lib/vst|lib/vst3> -DFOREIGN_FILE=<lib/vst/Other.so> -P UninstallCheck.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix "${WORK_DIR}/prefix")
set(manifest "${WORK_DIR}/install_manifest.txt")
# Runs scripts/uninstall.sh on the manifest; it must succeed and say what `expected` matches.
function(uninstall which expected)
  execute_process(COMMAND sh "${SOURCE_DIR}/scripts/uninstall.sh" "${manifest}"
    RESULT_VARIABLE result OUTPUT_VARIABLE said)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/uninstall.sh failed ${which} (${result})")
  endif()
  if(NOT said MATCHES "${expected}")
    message(FATAL_ERROR "The uninstall ${which} said: ${said}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${BUILD_DIR} -DSTAGE_DIR=${prefix} -DMANIFEST_COPY=${manifest}
          -P "${SOURCE_DIR}/tests/abi/StageInstall.cmake"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The install failed (${result})")
endif()
file(WRITE "${prefix}/${FOREIGN_FILE}" "another package's plug-in\n")

file(STRINGS "${manifest}" listed REGEX ".")
list(LENGTH listed listed)
uninstall("the first time" "^Removed the ${listed} files and links ")

# What may stay: the other package's file and the shared folders above it and
# above the install folders.
set(allowed "${FOREIGN_FILE}")
string(REPLACE "|" ";" shared_dirs "${SHARED_DIRS}")
foreach(dir ${shared_dirs})
  while(NOT dir STREQUAL "")
    list(APPEND allowed "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
file(GLOB_RECURSE left RELATIVE "${prefix}" LIST_DIRECTORIES true "${prefix}/*")
set(unexpected "")
foreach(entry ${left})
  if(NOT entry IN_LIST allowed)
    list(APPEND unexpected "${entry}")
  endif()
endforeach()
if(unexpected)
  list(JOIN unexpected "\n  " text)
  message(FATAL_ERROR "Left in ${prefix} after the uninstall:\n  ${text}")
endif()
if(NOT EXISTS "${prefix}/${FOREIGN_FILE}")
  message(FATAL_ERROR "The uninstall removed ${FOREIGN_FILE}, which it did not install")
endif()

# Run again on the same manifest, it finds nothing of the install and says so.
uninstall("the second time, on the same manifest" "^Nothing was left to remove")
if(NOT EXISTS "${prefix}/${FOREIGN_FILE}")
  message(FATAL_ERROR "The second uninstall removed ${FOREIGN_FILE}, which it did not install")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
