# Helpers shared by every folder's CMakeLists.txt.

# Warnings as errors on the project's own code only (never on Qt's or gtest's headers,
# which come in as system includes).
function(ym_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A shared library's export macro: <TARGET>_EXPORT from <target>_export.h (ymrt:
# YMRT_EXPORT in ymrt_export.h), on each of its public classes. It exports them from
# the DLL that builds them and imports them into the programs and DLLs that use them.
include(GenerateExportHeader)
function(ym_export_header target)
  string(TOUPPER ${target} upper)
  string(TOLOWER ${target} lower)
  generate_export_header(${target} BASE_NAME ${upper}
                         EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/include/${lower}_export.h)
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include)
  if(WIN32 AND NOT target STREQUAL "ymrt")
    ym_windows_export_all(${target})
  endif()
endfunction()

# A test binary of one layer: GoogleTest, discovered into CTest case by case.
function(ym_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  ym_project_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # Widget tests bring their own main (a QApplication): a main.cpp of their own, or the
  # shared one in tests/support (ymtestmain).
  if(NOT ARG_SOURCES MATCHES "main\\.cpp" AND NOT "ymtestmain" IN_LIST ARG_LIBS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The test presets give every test its environment (offscreen platform, leak
  # suppressions); widget test mains default to offscreen themselves for direct runs.
  if(CMAKE_CROSSCOMPILING)
    # Under Wine every process start costs: one test per binary, whose own output
    # names the failing cases.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# A Google Benchmark binary; benchmarks are built, never run by CTest.
function(ym_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  ym_project_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# A folder of the plug-in library ymDovarn (defined in module/): every source of the
# folder joins it, so a new file needs no CMake edit.
function(ym_module_folder)
  if(NOT TARGET ymDovarn)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(sources)
    target_sources(ymDovarn PRIVATE ${sources})
  endif()
endfunction()
