# Cross-builds the standard-C++ parts (the core, the simulator library and
# their tests) for Windows x86-64 with the mingw-w64 g++ of the build machine.
# The posix threads variant: std::thread and std::mutex need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELLATOR_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${PELLATOR_MINGW_PREFIX}-gcc-posix ${PELLATOR_MINGW_PREFIX}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PELLATOR_MINGW_PREFIX}-g++-posix ${PELLATOR_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PELLATOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELLATOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe each: no libstdc++, libgcc or winpthread DLL to
# carry beside it (or to find on a wine PATH).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The programs built here run under wine, in a prefix of the build's own so
# that nothing of the user's wine set-up is touched, and with wine's own
# diagnostics off so a test's output is the test's.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PELLATOR_WINE NAMES wine wine64)
  if(PELLATOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env -u DISPLAY WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all ${PELLATOR_WINE})
  endif()
endif()
