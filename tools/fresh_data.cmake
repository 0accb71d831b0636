# Included by the sandbox checks run with cmake -P: writes a fresh data set
# into OUT with the generator ZXDATA (under EMULATOR in the Windows tree).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${EMULATOR} ${ZXDATA} ${OUT} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zxdata ${OUT} failed: ${result}")
endif()
