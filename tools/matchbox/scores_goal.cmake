# Writes a data set, plays the sandbox with its skate files and fails
# unless the autopilot skate scores a goal.
#   cmake -DZXDATA=... -DZXMATCH=... -DEMULATOR=... -DOUT=... -P scores_goal.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../fresh_data.cmake)
execute_process(COMMAND ${EMULATOR} ${ZXMATCH} ${OUT} ice.fld Beginner.skt 600 Tank.skt
                RESULT_VARIABLE result OUTPUT_VARIABLE played ERROR_VARIABLE failed)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zxmatch failed (${result}): ${failed}\n${played}")
endif()
foreach(event "grabs the ball" "shoots \\(strength 30\\)" "red +GOAL, [0-9] point")
  if(NOT played MATCHES "${event}")
    message(FATAL_ERROR "no '${event}' in the play:\n${played}")
  endif()
endforeach()
message(STATUS "the sandbox skate scored")
