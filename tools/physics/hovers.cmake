# Writes a data set and drops a skate on each generated field with zxphysics;
# fails unless the skate settles hovering upright (height above the ground
# 20 to 26, up axis pointing up, never flipped), and unless full thrust
# drives it on while it keeps hovering.
#   cmake -DZXDATA=... -DZXPHYSICS=... -DEMULATOR=... -DOUT=... -P hovers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../fresh_data.cmake)

# Runs zxphysics and sets ROW and FIRST to the columns of its last and first
# rows (tick x y z height speed up.x up.y up.z fwd.x fwd.y fwd.z flip).
function(last_row field skate ticks thrust)
  execute_process(COMMAND ${EMULATOR} ${ZXPHYSICS} ${OUT} ${field} ${skate} ${ticks} 60 ${thrust}
                  RESULT_VARIABLE result OUTPUT_VARIABLE shown ERROR_VARIABLE failed)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zxphysics ${field} ${skate} failed (${result}): ${failed}\n${shown}")
  endif()
  string(REGEX MATCH "\n *${ticks} [^\r\n]*" row "${shown}")
  if(row STREQUAL "")
    message(FATAL_ERROR "no row for tick ${ticks}:\n${shown}")
  endif()
  string(STRIP "${row}" row)
  string(REGEX REPLACE " +" ";" row "${row}")
  string(REGEX MATCH "\n *0 [^\r\n]*" first "${shown}")
  string(STRIP "${first}" first)
  string(REGEX REPLACE " +" ";" first "${first}")
  set(ROW "${row}" PARENT_SCOPE)
  set(FIRST "${first}" PARENT_SCOPE)
  set(SHOWN "${shown}" PARENT_SCOPE)
endfunction()

foreach(field ice.fld meadow.fld)
  last_row(${field} Beginner.skt 600 0)
  list(GET ROW 4 height)
  list(GET ROW 8 upz)
  list(GET ROW 12 flips)
  if(height LESS 20 OR height GREATER 26 OR upz GREATER -0.99 OR NOT flips EQUAL 0)
    message(FATAL_ERROR "${field}: the skate does not settle hovering upright:\n${SHOWN}")
  endif()

  last_row(${field} Tank.skt 300 128)
  list(GET FIRST 2 started)
  list(GET ROW 2 driven)
  list(GET ROW 4 height)
  list(GET ROW 12 flips)
  if(height LESS 15 OR height GREATER 30 OR NOT flips EQUAL 0)
    message(FATAL_ERROR "${field}: a driven skate leaves its hover:\n${SHOWN}")
  endif()
  if(driven STREQUAL started)
    message(FATAL_ERROR "${field}: full thrust does not move the skate:\n${SHOWN}")
  endif()
endforeach()
message(STATUS "a skate hovers on every generated field")
