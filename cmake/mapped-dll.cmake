# DLLs that the in-memory loader maps: the skin library and the loader's test
# libraries. They are built with the win32-threads compiler, not the posix one
# the rest of the project uses: the posix runtime links winpthread, whose TLS
# machinery expects the system loader, and these images never meet it. Each
# links src/pe/mapped_dll_tls_win.cpp in place of the runtime's TLS support:
# a TLS directory that declares callbacks alone, as the loader asks
# (src/pe/pe_image.h), with no template and no index.
find_program(YZ_WIN32THREADS_CXX ${YZ_TRIPLE}-g++-win32 REQUIRED)
find_program(YZ_DLLTOOL ${YZ_TRIPLE}-dlltool REQUIRED)

# yz_mapped_dll(NAME SOURCES files... [DEPENDS files...] [FLAGS flags...] [LIBS libs...])
# builds NAME.dll in the current binary directory, and a target NAME for it.
# Sources and dependencies are relative to the current source directory.
function(yz_mapped_dll name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS;FLAGS;LIBS" ${ARGN})
  set(dll ${CMAKE_CURRENT_BINARY_DIR}/${name}.dll)
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(APPEND arg_SOURCES ${PROJECT_SOURCE_DIR}/src/pe/mapped_dll_tls_win.cpp)
  list(TRANSFORM arg_DEPENDS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  # No link time, no build folder and no base hashed from the output path in
  # the image: the exe that carries the skin library must come out the same
  # from every build of a commit.
  set(flags -std=c++20 -Wall -Wextra -shared -s -static-libgcc -static-libstdc++ -I${PROJECT_SOURCE_DIR}/src
            -Wl,--no-insert-timestamp -Wl,--disable-auto-image-base -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  if(YZ_WERROR)
    list(APPEND flags -Werror)
  endif()
  # Undecorated names for the __stdcall exports (SkinH_SetAero, not _SkinH_SetAero@4).
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    list(APPEND flags -Wl,--kill-at)
  endif()
  add_custom_command(OUTPUT ${dll}
    COMMAND ${YZ_WIN32THREADS_CXX} ${flags} ${arg_FLAGS} -o ${dll} ${arg_SOURCES} ${arg_LIBS}
    DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
    COMMENT "Building ${name}.dll (win32 threads)"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${dll})
endfunction()

# yz_import_library(NAME DEF) makes libNAME.a from a module-definition file,
# for a DLL that imports what no real library exports.
function(yz_import_library name def)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${YZ_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/${def} -l ${lib}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${def}
    VERBATIM)
  add_custom_target(${name} DEPENDS ${lib})
endfunction()
