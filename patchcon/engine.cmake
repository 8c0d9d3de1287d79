# Patch engine libraries: the engine DELTAENG (deltaeng/) and the test
# engines of patchcon's own tests are all built with add_patch_engine, so
# that each is the file that patchcon loads and exports what it imports.
#
#   add_patch_engine(<target> SOURCES <files>... [LIBS <libs>...]
#                    [OUTPUT_DIRECTORY <dir>])
#
# The library file is DELTAENG.dll on Windows, libDELTAENG.so on Linux, and
# is written to OUTPUT_DIRECTORY: by default the folder of the patchcon
# program in the build tree, which loads it from its own folder. Only the
# entry of patchcon/engine.h is exported: on Windows by ordinal 1 without a
# name (from a module definition file), on Linux as the C symbol
# EngineEntry (through a version script).
include_guard(GLOBAL)

function(add_patch_engine target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/patchcon)
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME DELTAENG
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    ARCHIVE_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  if(WIN32)
    # __stdcall decorates the i686 symbol with its 12 bytes of arguments.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(entry_symbol EngineEntry@12)
    else()
      set(entry_symbol EngineEntry)
    endif()
    set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${def_file}
         CONTENT "LIBRARY DELTAENG.dll\nEXPORTS\n  ${entry_symbol} @1 NONAME\n")
    target_sources(${target} PRIVATE ${def_file})
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${version_script}
         CONTENT "{\n  global: EngineEntry;\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${version_script} -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${version_script})
  endif()
endfunction()
