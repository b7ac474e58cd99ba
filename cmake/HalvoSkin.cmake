# The editor's skin: PNG images drawn by tools/skingen from
# resources/skin/manifest during the build, embedded as "PNG" resources.
#
#   halvo_embed_skin(<final binary>)   embeds every skin image (name in capitals,
#                                      "_2X" for the skin-resolution image)
#
# Targets: halvo_skin_images (the drawing step) and halvo_skin_tables (the
# generated glyph-width table, include <skin/SkinTables.h>).
include(HalvoResources)

set(HALVO_SKIN_MANIFEST ${CMAKE_SOURCE_DIR}/resources/skin/manifest)
set(HALVO_SKIN_DIR ${CMAKE_BINARY_DIR}/resources/skin)
set(HALVO_SKIN_TABLE ${CMAKE_BINARY_DIR}/generated/skin/SkinTables.h)
set(HALVO_SKIN_PREVIEW ${CMAKE_BINARY_DIR}/resources/skin-preview)

# The images each manifest row gives: the file list and the embedding triples.
function(halvo_skin_resource_list out_files out_triples)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HALVO_SKIN_MANIFEST})
  file(STRINGS ${HALVO_SKIN_MANIFEST} rows REGEX "^element[ \t]")
  set(files "")
  set(triples "")
  foreach(row IN LISTS rows)
    separate_arguments(words UNIX_COMMAND "${row}")
    list(GET words 1 name)
    list(GET words 2 res)
    string(TOUPPER "${name}" upper)
    if(res STREQUAL "both" OR res STREQUAL "2x")
      list(APPEND files ${HALVO_SKIN_DIR}/${name}_2X.png)
      list(APPEND triples PNG ${upper}_2X ${HALVO_SKIN_DIR}/${name}_2X.png)
    endif()
    if(res STREQUAL "both" OR res STREQUAL "1x")
      list(APPEND files ${HALVO_SKIN_DIR}/${name}.png)
      list(APPEND triples PNG ${upper} ${HALVO_SKIN_DIR}/${name}.png)
    endif()
  endforeach()
  set(${out_files} ${files} PARENT_SCOPE)
  set(${out_triples} ${triples} PARENT_SCOPE)
endfunction()

function(halvo_embed_skin target)
  halvo_skin_resource_list(files triples)
  halvo_embed_resources(${target} skin ${triples})
  add_dependencies(${target} halvo_skin_images)
endfunction()
