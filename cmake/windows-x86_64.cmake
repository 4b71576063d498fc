# Cross-building for 64-bit Windows with Debian's mingw-w64 (POSIX threads, for std::thread).
# Used for the Windows SDK (libjpeg-turbo, Qt) and for the program itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TAVREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVREL_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Headers and libraries come from the mingw sysroot and from the SDK prefix (CMAKE_PREFIX_PATH);
# programs (moc, rcc, uic, nasm) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Windows SDK of scripts/windows-sdk (Qt and libjpeg-turbo built for Windows), searched
# like the sysroot: -DTAVREL_WINDOWS_SDK=<folder>.
if(TAVREL_WINDOWS_SDK)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TAVREL_WINDOWS_SDK})
    list(APPEND CMAKE_PREFIX_PATH ${TAVREL_WINDOWS_SDK})
endif()
