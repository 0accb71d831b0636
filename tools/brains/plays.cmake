# Writes a data set, plays the runner's table of ten five-minute matches
# and fails unless every match is a game (a goal, shared possession, the
# ball held and changing hands, nobody stuck or hogging the ball) and the
# debug log holds no "ERROR" line.
#   cmake -DZXDATA=... -DZXBRAINS=... -DEMULATOR=... -DOUT=... -P plays.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../fresh_data.cmake)
execute_process(COMMAND ${EMULATOR} ${ZXBRAINS} ${OUT} --table 18000 --check
                RESULT_VARIABLE result OUTPUT_VARIABLE played ERROR_VARIABLE failed)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zxbrains failed (${result}): ${failed}\n${played}")
endif()
file(READ ${OUT}/zintrix.log log)
if(log MATCHES "ERROR")
  message(FATAL_ERROR "ERROR in the debug log:\n${log}")
endif()
message(STATUS "${played}")
