# zx_add_gtest(NAME SOURCES files... LIBS libs...)
# Builds one GoogleTest program and registers it with ctest; in the Windows
# tree ctest runs it under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
# The test runs in its own working folder, so tests that write files do not
# meet each other.
function(zx_add_gtest name)
  cmake_parse_arguments(ZX "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZX_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZX_LIBS} gtest_main)
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${workdir})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
