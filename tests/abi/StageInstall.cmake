# Installs the build tree afresh into a staging prefix, so the tests that
# need it see exactly the installed layout.
#   cmake -DBUILD_DIR=<build> -DSTAGE_DIR=<stage> -P StageInstall.cmake
if(NOT BUILD_DIR OR NOT STAGE_DIR)
  message(FATAL_ERROR "BUILD_DIR and STAGE_DIR are required")
endif()
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE_DIR}"
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing ${BUILD_DIR} into ${STAGE_DIR} failed (${result})")
endif()
