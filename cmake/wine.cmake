# The x86_64 Windows build runs its programs (test discovery and the tests)
# under wine64 through the wrapper wine-run, made in the build folder. The
# i686 build has no emulator: 32-bit programs cannot execute here.
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8
   AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(WINE64 AND WINESERVER)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in
                   ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                    GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  else()
    message(STATUS "wine64 not found: the Windows tests are built only")
  endif()
endif()
