# The Windows cross build: what Debian ships as Linux libraries is built here from its
# sources with the cross compiler, and the compiler's runtime DLLs sit beside the
# programs so that they start from bin/ (under Wine too).

# DLLs named as Windows names them ("ymrt.dll", not "libymrt.dll"): the host finds its
# DLLs and the module by their base names.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# pugixml from its source tree (scripts/windows-tests.sh fetches Debian's source
# package), as the static library the PkgConfig target stands for on Linux.
set(YM_PUGIXML_SOURCE_DIR "" CACHE PATH "pugixml source tree (with src/pugixml.cpp)")
if(NOT EXISTS "${YM_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  message(FATAL_ERROR "pugixml sources not found in '${YM_PUGIXML_SOURCE_DIR}': "
                      "run scripts/windows-tests.sh, which fetches them")
endif()
add_library(ym_pugixml STATIC ${YM_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(ym_pugixml SYSTEM PUBLIC ${YM_PUGIXML_SOURCE_DIR}/src)
add_library(PkgConfig::PUGIXML ALIAS ym_pugixml)

# GoogleTest from the sources libgtest-dev installs; its targets come with the
# GTest:: names find_package gives on Linux.
set(YM_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(YM_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${YM_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# libstdc++, libgcc and winpthread as DLLs beside the programs.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
  endif()
  file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()
