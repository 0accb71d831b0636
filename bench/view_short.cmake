# A short run of the view benchmark on a freshly generated data set.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EMULATOR} ${ZXDATA} data WORKING_DIRECTORY ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zxdata failed (${result})")
endif()
execute_process(COMMAND ${EMULATOR} ${BENCH} data 5 WORKING_DIRECTORY ${OUT} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "view slowest layout")
  message(FATAL_ERROR "zxbench_view failed (${result}): ${out}${err}")
endif()
message(STATUS "${out}")
