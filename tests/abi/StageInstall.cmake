# Installs the build tree afresh into a staging prefix, so the tests that
# need it see exactly the installed layout.
#   cmake -DBUILD_DIR=<build> -DSTAGE_DIR=<stage> [-DMANIFEST_COPY=<file>] -P StageInstall.cmake
# `cmake --install` writes its manifest into the build tree, where the user's
# own install left one for scripts/uninstall.sh: that one is put back, and the
# stage's is kept in MANIFEST_COPY when asked for. The tests that run this
# share the resource lock halvo_install_manifest.
if(NOT BUILD_DIR OR NOT STAGE_DIR)
  message(FATAL_ERROR "BUILD_DIR and STAGE_DIR are required")
endif()
set(manifest "${BUILD_DIR}/install_manifest.txt")
set(kept "${BUILD_DIR}/install_manifest.txt.user")
if(EXISTS "${manifest}")
  file(COPY_FILE "${manifest}" "${kept}")
endif()
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE_DIR}"
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(MANIFEST_COPY AND EXISTS "${manifest}")
  file(COPY_FILE "${manifest}" "${MANIFEST_COPY}")
endif()
if(EXISTS "${kept}")
  file(RENAME "${kept}" "${manifest}")
else()
  file(REMOVE "${manifest}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing ${BUILD_DIR} into ${STAGE_DIR} failed (${result})")
endif()
