# localhost and the machine's own name must resolve for the network tests;
# tests that need them require this check (zx_needs_host_names), so that
# they are not run, with the check's reason, where the names do not resolve.
add_test(NAME host_names_resolve COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/host-names.sh)
set_tests_properties(host_names_resolve PROPERTIES FIXTURES_SETUP zx_host_names TIMEOUT 60)
function(zx_needs_host_names)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED zx_host_names)
endfunction()

# zx_add_gtest(NAME SOURCES files... LIBS libs... [NEEDS_HOST_NAMES])
# Builds one GoogleTest program and registers it with ctest; in the Windows
# tree ctest runs it under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
# The test runs in its own working folder, so tests that write files do not
# meet each other. NEEDS_HOST_NAMES: the program resolves localhost or the
# host name.
function(zx_add_gtest name)
  cmake_parse_arguments(ZX "NEEDS_HOST_NAMES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZX_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZX_LIBS} gtest_main)
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${workdir})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ZX_NEEDS_HOST_NAMES)
    zx_needs_host_names(${name})
  endif()
endfunction()
