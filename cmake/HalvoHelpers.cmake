# One static library per folder, made of every source file in it (and its sub-folders).
function(halvo_folder_library target)
  cmake_parse_arguments(ARG "EXACT_FP" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A sub-folder with a CMakeLists.txt of its own builds its own library.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${own_lists})
    get_filename_component(folder ${list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${folder}/")
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${target} ${scope} ${ARG_DEPENDS})
  endif()
  if(ARG_EXACT_FP AND srcs)
    # Value texts and reference comparisons rely on unfused, unreordered float arithmetic.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
  endif()
endfunction()

# One GoogleTest executable per test folder, registered with CTest under the given labels.
# PARSER and RACE are GoogleTest filters of the tests that read outside data or
# race threads; those tests also carry the label parser or race, which the
# sanitizer pass runs a second time. LABELS parser or race mark every test of
# the program. PROPERTIES are handed to every test.
function(halvo_test_folder target)
  cmake_parse_arguments(ARG "" "PARSER;RACE" "DEPENDS;LABELS;PROPERTIES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  list(JOIN ARG_LABELS "-" labels)
  if((HALVO_SANITIZE OR HALVO_TSAN) AND NOT labels MATCHES "(^|-)(parser|race)(-|$)" AND (ARG_PARSER OR ARG_RACE))
    # The sanitizer builds run only the parser and race tests of this program:
    # compile the files that hold them and the files without tests.
    halvo_sources_of_tests(srcs "${ARG_PARSER}:${ARG_RACE}" ${srcs})
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} halvo_test_support GTest::gtest GTest::gtest_main)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  halvo_discover_tests(${target} LABELS ${ARG_LABELS} PARSER "${ARG_PARSER}" RACE "${ARG_RACE}"
    PROPERTIES ${ARG_PROPERTIES})
endfunction()

# Sets out to the files of SOURCES that define no test or a test that the
# GoogleTest filter (positive patterns only) selects by its suite and name.
function(halvo_sources_of_tests out filter)
  string(REPLACE ":" ";" patterns "${filter}")
  set(regexes "")
  foreach(pattern IN LISTS patterns)
    if(pattern STREQUAL "")
      continue()
    endif()
    string(REPLACE "." "\\." regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    string(REPLACE "?" "." regex "${regex}")
    list(APPEND regexes "^${regex}$")
  endforeach()
  set(kept "")
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} tests REGEX "^TEST(_F|_P)?\\( *[A-Za-z0-9_]+, *[A-Za-z0-9_]+")
    if(NOT tests)
      list(APPEND kept ${src})
      continue()
    endif()
    foreach(test IN LISTS tests)
      string(REGEX REPLACE "^TEST(_F|_P)?\\( *([A-Za-z0-9_]+), *([A-Za-z0-9_]+).*" "\\2.\\3" name "${test}")
      set(selected FALSE)
      foreach(regex IN LISTS regexes)
        # A parameterized test's full name has an instantiation prefix and a
        # case suffix around the suite and name.
        if(name MATCHES "${regex}" OR "x/${name}/0" MATCHES "${regex}")
          set(selected TRUE)
          break()
        endif()
      endforeach()
      if(selected)
        list(APPEND kept ${src})
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Registers the tests of a GoogleTest program with CTest: every test under
# LABELS, those that PARSER or RACE select (GoogleTest filters) also under
# parser or race. PROPERTIES are handed to every test. A program with any
# parser or race test joins the sanitizer pass's programs.
function(halvo_discover_tests target)
  cmake_parse_arguments(ARG "" "PARSER;RACE" "LABELS;PROPERTIES" ${ARGN})
  # Test discovery splits every list it is handed, so several labels become one
  # ("unit-parser"); ctest -L matches labels as regular expressions, so
  # -L unit and -L parser both select it.
  list(JOIN ARG_LABELS "-" labels)
  if(labels MATCHES "(^|-)(parser|race)(-|$)" OR ARG_PARSER OR ARG_RACE)
    set_property(GLOBAL APPEND PROPERTY HALVO_SANITIZER_PROGRAMS ${target})
  endif()
  # Values of parameterized cases stay out of the test names: GoogleTest prints
  # them as raw bytes, addresses among them, so the names would change with
  # every build.
  set(discovery NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
  if(HALVO_SANITIZE)
    # fontconfig keeps its configuration until the process ends: without the
    # suppressions LeakSanitizer fails every test that drew text, however it is
    # started. Added to (not replacing) a test's own ENVIRONMENT.
    list(APPEND ARG_PROPERTIES ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp")
  endif()
  if(NOT ARG_PARSER AND NOT ARG_RACE)
    gtest_discover_tests(${target} PROPERTIES LABELS "${labels}" ${ARG_PROPERTIES} ${discovery})
    return()
  endif()
  # Three disjoint sets: the race tests, the parser tests that are not race
  # tests, and the rest.
  set(others "")
  if(ARG_RACE)
    gtest_discover_tests(${target} TEST_FILTER "${ARG_RACE}"
      PROPERTIES LABELS "${labels}-race" ${ARG_PROPERTIES} ${discovery})
    set(others "${ARG_RACE}")
  endif()
  if(ARG_PARSER)
    set(filter "${ARG_PARSER}")
    if(ARG_RACE)
      set(filter "${ARG_PARSER}-${ARG_RACE}")
    endif()
    gtest_discover_tests(${target} TEST_FILTER "${filter}"
      PROPERTIES LABELS "${labels}-parser" ${ARG_PROPERTIES} ${discovery})
    if(others)
      set(others "${others}:${ARG_PARSER}")
    else()
      set(others "${ARG_PARSER}")
    endif()
  endif()
  gtest_discover_tests(${target} TEST_FILTER "-${others}"
    PROPERTIES LABELS "${labels}" ${ARG_PROPERTIES} ${discovery})
endfunction()

# Debian's JUCE modules, compiled once into a static library and shared by every target that needs them.
function(halvo_juce_core_library)
  if(TARGET halvo_juce_core)
    return()
  endif()
  if(NOT TARGET juce::juce_core)
    find_package(JUCE CONFIG REQUIRED)
  endif()
  add_library(halvo_juce_core STATIC)
  target_link_libraries(halvo_juce_core PRIVATE juce::juce_core)
  target_compile_definitions(halvo_juce_core PUBLIC
    JUCE_STANDALONE_APPLICATION=0 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_MODULE_AVAILABLE_juce_core=1
    # JUCE on Linux reads only _DEBUG; every unit that includes it must agree.
    "$<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>")
  target_include_directories(halvo_juce_core PUBLIC
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
  # Line tables only: JUCE's full debug information costs more compile time than it is worth to us.
  target_compile_options(halvo_juce_core PRIVATE -w $<$<CONFIG:RelWithDebInfo>:-g1>)
  find_package(Threads REQUIRED)
  target_link_libraries(halvo_juce_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# The VST3 bridge and the standalone host load a VST 2.4 library from
# <Program Files>/Common Files/PELM/Tessary, where <Program Files> is the
# library folder of the prefix they were installed into. The install step
# links the installed library there (a relative link to its <prefix>/lib/vst
# copy), so both load what the user installed, wherever the prefix is. The
# link goes into the install manifest like every installed file (without
# DESTDIR, as file(INSTALL) records them), so removing what the manifest
# lists removes it too.
function(halvo_install_program_files_link target)
  include(GNUInstallDirs)
  set(module_dir ${HALVO_VST2_INSTALL_DIR})
  set(link_dir "${CMAKE_INSTALL_LIBDIR}/Common Files/PELM/Tessary")
  install(CODE "
    set(link_dir \"${link_dir}\")
    set(module_dir \"${module_dir}\")
    if(NOT IS_ABSOLUTE \"\${link_dir}\")
      set(link_dir \"\${CMAKE_INSTALL_PREFIX}/\${link_dir}\")
    endif()
    if(NOT IS_ABSOLUTE \"\${module_dir}\")
      set(module_dir \"\${CMAKE_INSTALL_PREFIX}/\${module_dir}\")
    endif()
    set(link \"\${link_dir}/$<TARGET_FILE_NAME:${target}>\")
    file(RELATIVE_PATH relative \"\${link_dir}\" \"\${module_dir}/$<TARGET_FILE_NAME:${target}>\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${link_dir}\")
    file(REMOVE \"\$ENV{DESTDIR}\${link}\")
    file(CREATE_LINK \"\${relative}\" \"\$ENV{DESTDIR}\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    message(STATUS \"Linking: \$ENV{DESTDIR}\${link} -> \${relative}\")"
    COMPONENT plugin)
endfunction()

# The host side of JUCE (application frame, windows, audio and MIDI devices,
# processor graph, VST3 hosting), compiled once into a static library for the
# standalone program and the JUCE-hosted checks. Never linked into a plug-in
# module: the plug-ins carry only halvo_juce_core. VST 2.4 plug-ins are hosted
# through our own declarations, so JUCE's VST 2.4 hosting stays off.
function(halvo_juce_host_library)
  if(TARGET halvo_juce_host)
    return()
  endif()
  if(NOT TARGET juce::juce_core)
    find_package(JUCE CONFIG REQUIRED)
  endif()
  set(modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
      juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils)
  add_library(halvo_juce_host STATIC)
  set(definitions
    JUCE_STANDALONE_APPLICATION=1 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0
    JUCE_USE_OGGVORBIS=0 JUCE_USE_FLAC=0 JUCE_USE_MP3AUDIOFORMAT=0 JUCE_ALSA=1 JUCE_JACK=1
    "JUCE_JACK_CLIENT_NAME=\"Halvo\"" JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_USE_XRANDR=1 JUCE_USE_XINERAMA=0 JUCE_USE_XSHM=1 JUCE_USE_XCURSOR=0
    "$<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>")
  foreach(module ${modules})
    target_link_libraries(halvo_juce_host PRIVATE juce::${module})
    list(APPEND definitions JUCE_MODULE_AVAILABLE_${module}=1)
    target_include_directories(halvo_juce_host PUBLIC
      $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(halvo_juce_host PUBLIC ${definitions} LINUX=1)
  target_compile_options(halvo_juce_host PRIVATE -w $<$<CONFIG:RelWithDebInfo>:-g1>)
  # The window and drawing modules are the host's user interface, never on the
  # audio path: -O1 takes them from the longest compiles of the build.
  foreach(module juce_graphics juce_gui_basics juce_gui_extra)
    get_target_property(module_srcs juce::${module} INTERFACE_SOURCES)
    set_property(SOURCE ${module_srcs} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O1>)
  endforeach()
  find_package(Threads REQUIRED)
  target_link_libraries(halvo_juce_host PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
  # Debian's JUCE reads PNG and JPEG images through the system libraries.
  target_link_libraries(halvo_juce_host PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endfunction()

# The effect-input edition (EFFECT_INPUT_EDITION) of a folder library: only its
# sources that read the switch, compiled again with it. Consumers link it with
# halvo_link_edition, whole and ahead of the base library, so these objects
# replace the base's and everything else is shared between the two modules.
# Configuring fails when a source of the folder reads the switch (matches the
# READERS pattern or names the switch) but is missing from SOURCES.
function(halvo_edition_library target)
  cmake_parse_arguments(ARG "" "BASE;READERS" "SOURCES" ${ARGN})
  file(GLOB_RECURSE folder_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${folder_srcs})
    file(STRINGS ${src} reads REGEX "EFFECT_INPUT_EDITION|${ARG_READERS}")
    get_filename_component(name ${src} NAME)
    if(reads AND NOT name IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "${src} reads the edition switch but is not a source of ${target}")
    endif()
  endforeach()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_definitions(${target} PRIVATE EFFECT_INPUT_EDITION)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  target_link_libraries(${target} PUBLIC ${ARG_BASE})
endfunction()

# Links the effect-input edition libraries into a module or test, whole and
# first, so that their objects win over the instrument's copies.
function(halvo_link_edition target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
