# GoogleTest from the sources that Debian's googletest package installs, built
# by this tree with its own compiler (native or cross).
set(ZX_GTEST_SRC /usr/src/googletest/googletest)
if(NOT EXISTS ${ZX_GTEST_SRC}/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${ZX_GTEST_SRC}: run scripts/setup.sh")
endif()
add_library(gtest STATIC ${ZX_GTEST_SRC}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${ZX_GTEST_SRC}/include PRIVATE ${ZX_GTEST_SRC})
add_library(gtest_main STATIC ${ZX_GTEST_SRC}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Threads REQUIRED)
  target_link_libraries(gtest PUBLIC Threads::Threads)
endif()
