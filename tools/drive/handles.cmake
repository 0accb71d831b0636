# Writes a data set and drives every generated skate along the sandbox's key
# script; fails unless each reaches 90 percent of its top speed, turns 180
# degrees and stops drifting within the limits that make it feel controlled.
#   cmake -DZXDATA=... -DZXDRIVE=... -DEMULATOR=... -DOUT=... -P handles.cmake
set(top_speed_ticks 75)  # 1.25 s
set(half_turn_ticks 75)
set(stop_ticks 180)      # 3 s
include(${CMAKE_CURRENT_LIST_DIR}/../fresh_data.cmake)
foreach(skate Beginner Racer Tank Glider)
  execute_process(COMMAND ${EMULATOR} ${ZXDRIVE} ${OUT} ice.fld ${skate}.skt 60
                  RESULT_VARIABLE result OUTPUT_VARIABLE drove ERROR_VARIABLE failed)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zxdrive ${skate} failed (${result}): ${failed}\n${drove}")
  endif()
  foreach(figure "90 percent of it" "turn 180 degrees" "stop drifting")
    if(NOT drove MATCHES "ticks to ${figure}: ([0-9-]+)")
      message(FATAL_ERROR "${skate}: no figure '${figure}' in\n${drove}")
    endif()
    set(ticks ${CMAKE_MATCH_1})
    if(figure STREQUAL "90 percent of it")
      set(limit ${top_speed_ticks})
    elseif(figure STREQUAL "turn 180 degrees")
      set(limit ${half_turn_ticks})
    else()
      set(limit ${stop_ticks})
    endif()
    if(ticks LESS 1 OR ticks GREATER limit)
      message(FATAL_ERROR "${skate}: ticks to ${figure} ${ticks}, wanted 1 .. ${limit}\n${drove}")
    endif()
  endforeach()
  message(STATUS "${skate} handles")
endforeach()
