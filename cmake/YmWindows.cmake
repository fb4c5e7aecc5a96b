# The Windows cross build: Qt and the C libraries that Debian ships for Linux come from
# the cache of scripts/windows-deps.sh (built from Debian's sources with the cross
# compiler), and every DLL a program needs sits beside it in bin/, so that the programs
# start from there (under Wine too) as they do from an installed folder.

# DLLs named as Windows names them ("ymrt.dll", not "libymrt.dll"): the host finds its
# DLLs and the module by their base names.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# The cache of Qt and the C libraries. Its folder name carries a key of the versions,
# which the script computes; it answers only for a complete cache.
set(YM_WINDOWS_DEPS "" CACHE PATH "Qt and C libraries for Windows (scripts/windows-deps.sh)")
if(NOT YM_WINDOWS_DEPS)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows-deps.sh --print-prefix
                  OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE missing)
  if(missing)
    message(FATAL_ERROR "Qt and the C libraries for Windows are not built yet: "
                        "run scripts/windows-deps.sh (or scripts/windows-tests.sh)")
  endif()
  set(YM_WINDOWS_DEPS ${deps})
endif()
message(STATUS "Windows libraries: ${YM_WINDOWS_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH ${YM_WINDOWS_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${YM_WINDOWS_DEPS})
# Qt's build tools (moc, rcc, uic) are the host's, of the same version.
execute_process(COMMAND gcc -dumpmachine OUTPUT_VARIABLE host_triple OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_triple}/cmake CACHE PATH "")
# pkg-config reads the cache's .pc files only, never the Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} ${YM_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# GoogleTest from the sources libgtest-dev installs; its targets come with the
# GTest:: names find_package gives on Linux.
set(YM_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(YM_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${YM_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# A library of the Qt layers exports its classes with its export macro (so that a
# program imports them, and a signal's address is the same in the DLL and in the
# program that connects to it) and everything else as well, as on Linux.
function(ym_windows_export_all target)
  target_link_options(${target} PRIVATE -Wl,--export-all-symbols)
endfunction()

# libstdc++, libgcc and winpthread as DLLs beside the programs, zlib for the
# workbooks.
set(runtime_dlls libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
foreach(dll IN LISTS runtime_dlls)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
  endif()
  file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

if(YM_WITH_QT)
  # Qt's DLLs, the plug-ins the programs use, the C libraries' DLLs and Qt's Chinese
  # translations. qt.conf tells Qt that its plug-ins sit beside the programs.
  set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  file(GLOB dlls ${YM_WINDOWS_DEPS}/bin/*.dll)
  file(COPY ${dlls} /usr/${YM_MINGW_TRIPLE}/lib/zlib1.dll DESTINATION ${bin})
  foreach(plugins platforms sqldrivers styles imageformats)
    file(COPY ${YM_WINDOWS_DEPS}/plugins/${plugins} DESTINATION ${bin})
  endforeach()
  file(COPY ${YM_WINDOWS_DEPS}/translations DESTINATION ${bin})
  file(WRITE ${bin}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
endif()
