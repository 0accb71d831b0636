# Writes a data set and plays a one-minute period of each game size; fails
# unless each ends at tick 3630 with the last history record at 0 seconds
# left and no skate, ball or camera left afterwards. The ball's farthest
# distance beyond the field's boundary is printed with the play.
#   cmake -DZXDATA=... -DZXPERIOD=... -DEMULATOR=... -DOUT=... -P plays.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../fresh_data.cmake)
foreach(size 1 2 3)
  execute_process(COMMAND ${EMULATOR} ${ZXPERIOD} ${OUT} ice.fld ${size} 1
                  RESULT_VARIABLE result OUTPUT_VARIABLE played ERROR_VARIABLE failed)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zxperiod ${size} a side failed (${result}): ${failed}\n${played}")
  endif()
  foreach(line "period over at tick 3630 \\(game state 3\\), 0 seconds left"
               "last history record [0-9]+ : [0-9]+, 0 seconds left"
               "clock wave at 30 10 9 8 7 6 5 4 3 2 1 0\n"
               "skates, ball and camera left: 0")
    if(NOT played MATCHES "${line}")
      message(FATAL_ERROR "${size} a side: no '${line}' in:\n${played}")
    endif()
  endforeach()
  if(NOT played MATCHES "ball at most [0-9.]+ beyond the boundary")
    message(FATAL_ERROR "${size} a side: no distance beyond the boundary in:\n${played}")
  endif()
  message(STATUS "${size} a side:\n${played}")
endforeach()
