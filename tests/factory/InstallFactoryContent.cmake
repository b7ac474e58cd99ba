# Installs the factory content of a build tree afresh into a prefix, so that
# the tests reading it see exactly what the install step puts in place and
# nothing of an earlier build.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -P InstallFactoryContent.cmake
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "BUILD_DIR and PREFIX are required")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component factory_content
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing the factory content of ${BUILD_DIR} into ${PREFIX} failed (${result})")
endif()
