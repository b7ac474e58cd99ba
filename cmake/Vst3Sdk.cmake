# The VST3 SDK subset that Debian's juce-modules-source carries for JUCE's VST3
# hosting (format_types/VST3_SDK of juce_audio_processors), compiled once into a
# static, position-independent library with hidden visibility. The two bridge
# bundles and the tests' VST3 host share it; JUCE's own VST3 hosting compiles
# its own copy, so the two never meet in one executable.
function(halvo_vst3_sdk_library)
  if(TARGET halvo_vst3_sdk)
    return()
  endif()
  # JUCE's package defines global targets and refuses to be found twice.
  if(NOT COMMAND juce_add_module)
    find_package(JUCE CONFIG REQUIRED)
  endif()
  set(sdk ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
  if(NOT EXISTS ${sdk}/pluginterfaces/base/funknown.h)
    message(FATAL_ERROR "No VST3 SDK subset under ${sdk} (package juce-modules-source)")
  endif()
  add_library(halvo_vst3_sdk STATIC
    ${sdk}/base/source/baseiids.cpp
    ${sdk}/base/source/fbuffer.cpp
    ${sdk}/base/source/fdebug.cpp
    ${sdk}/base/source/fobject.cpp
    ${sdk}/base/source/fstreamer.cpp
    ${sdk}/base/source/fstring.cpp
    ${sdk}/base/source/updatehandler.cpp
    ${sdk}/base/thread/source/flock.cpp
    ${sdk}/pluginterfaces/base/conststringtable.cpp
    ${sdk}/pluginterfaces/base/coreiids.cpp
    ${sdk}/pluginterfaces/base/funknown.cpp
    ${sdk}/pluginterfaces/base/ustring.cpp
    ${sdk}/public.sdk/source/common/memorystream.cpp
    ${sdk}/public.sdk/source/common/pluginview.cpp
    ${sdk}/public.sdk/source/vst/vstbus.cpp
    ${sdk}/public.sdk/source/vst/vstcomponent.cpp
    ${sdk}/public.sdk/source/vst/vstcomponentbase.cpp
    ${sdk}/public.sdk/source/vst/vsteditcontroller.cpp
    ${sdk}/public.sdk/source/vst/vstinitiids.cpp
    ${sdk}/public.sdk/source/vst/vstparameters.cpp
    ${sdk}/public.sdk/source/vst/hosting/hostclasses.cpp
    ${sdk}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp
    # The interface IDs of the plug-in view that the subset declares but never defines.
    ${CMAKE_SOURCE_DIR}/VST3Wrapper/sdk/PlugViewIids.cpp)
  target_include_directories(halvo_vst3_sdk SYSTEM PUBLIC ${sdk})
  target_compile_definitions(halvo_vst3_sdk PUBLIC "$<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>")
  set_target_properties(halvo_vst3_sdk PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Third-party sources: their warnings are not ours to fix.
  target_compile_options(halvo_vst3_sdk PRIVATE -w)
  find_package(Threads REQUIRED)
  target_link_libraries(halvo_vst3_sdk PUBLIC Threads::Threads)
endfunction()
