# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZX_MINGW i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZX_MINGW}-gcc-posix ${ZX_MINGW}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZX_MINGW}-g++-posix ${ZX_MINGW}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZX_MINGW}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${ZX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run under Wine through a wrapper that the configure step writes
# into the build folder (it holds the path of the project's own Wine prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
