# What tavrel.exe needs beside it on Windows: the Qt libraries and plugins of the SDK it was
# built against, libjpeg-turbo, and mingw-w64's runtime. windeployqt is not part of the SDK,
# so the list is kept here, the one place the install rules and the Wine test runner read.
#   TAVREL_WINDOWS_DLLS          the libraries that go beside the executable
#   TAVREL_WINDOWS_PLUGINS       <folder>/<file> of the Qt plugins, in folders beside it
#   TAVREL_WINDOWS_DLL_FOLDERS   the folders all of these come from (for Wine's search path)

get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)

set(TAVREL_WINDOWS_DLLS)
foreach(module Core Gui Widgets)
    list(APPEND TAVREL_WINDOWS_DLLS "${qt_prefix}/bin/Qt6${module}.dll")
endforeach()
# libjpeg's import library sits in lib/, its DLL in bin/.
get_filename_component(jpeg_prefix "${JPEG_INCLUDE_DIR}/.." ABSOLUTE)
file(GLOB jpeg_dll "${jpeg_prefix}/bin/libjpeg-*.dll")
list(APPEND TAVREL_WINDOWS_DLLS ${jpeg_dll})
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found "${found}" REALPATH)
    list(APPEND TAVREL_WINDOWS_DLLS "${found}")
endforeach()
foreach(dll IN LISTS TAVREL_WINDOWS_DLLS)
    if(NOT EXISTS "${dll}")
        message(FATAL_ERROR "A library the Windows program needs is missing: ${dll}")
    endif()
endforeach()

set(TAVREL_WINDOWS_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
set(TAVREL_WINDOWS_DLL_FOLDERS)
foreach(dll IN LISTS TAVREL_WINDOWS_DLLS)
    get_filename_component(folder "${dll}" DIRECTORY)
    list(APPEND TAVREL_WINDOWS_DLL_FOLDERS "${folder}")
endforeach()
list(REMOVE_DUPLICATES TAVREL_WINDOWS_DLL_FOLDERS)
set(TAVREL_WINDOWS_PLUGIN_FOLDER "${qt_prefix}/plugins")
