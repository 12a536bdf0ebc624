# Cross-compiles for 64-bit Windows with MinGW-w64 (posix thread model).
#
# The DLL and its test program link the GCC runtime, libstdc++ and
# winpthread statically (see the top-level CMakeLists), so they need no MinGW
# DLLs on the machine that loads them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TQ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TQ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TQ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TQ_MINGW_PREFIX}-windres)

# Look for libraries and headers in the MinGW sysroot only, programs on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TQ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine, wherever this machine has it, through
# tools/wine-launch.sh: it starts a program once more when Wine failed to
# start it at all (an error without a byte on its standard output).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(TQ_WINE NAMES wine64 wine)
    if(TQ_WINE)
        get_filename_component(TQ_WINE_LAUNCH ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-launch.sh ABSOLUTE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${TQ_WINE_LAUNCH} ${TQ_WINE})
    endif()
endif()
