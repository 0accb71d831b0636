# zx_add_fuzz(NAME TARGET_SOURCE SEEDS_SOURCE [SOURCES files...] [LIBS libs...])
# One fuzz target (LLVMFuzzerTestOneInput in TARGET_SOURCE, its seeds made by
# FuzzSeeds in SEEDS_SOURCE, which may be the same file), linked with engine
# and zxwriters; SOURCES and LIBS join both the target and its seed writer.
# Inputs that once made it crash are kept in the folder regressions/NAME
# beside the sources, and every run replays them.
#  - host tree (g++): our own deterministic driver runs the seeds, the
#    regression inputs and a bounded number of seeded mutations (ctest
#    fuzz_NAME);
#  - fuzz tree (clang, ZX_FUZZER): libFuzzer drives the target for a bounded
#    time (ZX_FUZZ_SECONDS, default 20) from the seeds, written out by
#    fuzz_NAME_seeds, and the regression inputs (ctest libfuzzer_NAME, label
#    libfuzzer);
#  - Windows tree: nothing (the sanitizers run on the host).
function(zx_add_fuzz name target_source seeds_source)
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  cmake_parse_arguments(ZXF "" "" "SOURCES;LIBS" ${ARGN})
  set(extra_sources ${ZXF_SOURCES})
  if(NOT seeds_source STREQUAL target_source)
    list(APPEND extra_sources ${seeds_source})
  endif()
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  set(driver_dir ${CMAKE_SOURCE_DIR}/tests/fuzz)
  if(ZX_FUZZER)
    add_executable(fuzz_${name} ${target_source} ${ZXF_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE engine zxwriters ${ZXF_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_executable(fuzz_${name}_seeds ${driver_dir}/seed_writer.cpp ${seeds_source} ${ZXF_SOURCES})
    target_compile_definitions(fuzz_${name}_seeds PRIVATE ZX_FUZZ_TARGET="${name}")
    target_link_libraries(fuzz_${name}_seeds PRIVATE engine zxwriters ${ZXF_LIBS})
    add_dependencies(fuzz_all fuzz_${name} fuzz_${name}_seeds)
    add_test(NAME libfuzzer_${name}
             COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz-target.sh ${name} $<TARGET_FILE:fuzz_${name}>
                     $<TARGET_FILE:fuzz_${name}_seeds> ${regressions} ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer_${name})
    # The script bounds the run itself (ZX_FUZZ_SECONDS plus a margin).
    set_tests_properties(libfuzzer_${name} PROPERTIES LABELS libfuzzer TIMEOUT 0)
  else()
    add_executable(fuzz_${name} ${driver_dir}/driver.cpp ${target_source} ${extra_sources})
    target_compile_definitions(fuzz_${name} PRIVATE ZX_FUZZ_TARGET="${name}")
    target_link_libraries(fuzz_${name} PRIVATE engine zxwriters ${ZXF_LIBS})
    if(EXISTS ${regressions})
      add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${regressions})
    else()
      add_test(NAME fuzz_${name} COMMAND fuzz_${name})
    endif()
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()
