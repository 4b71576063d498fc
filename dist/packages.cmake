# What a user downloads, made by cpack in the build folder (see README.md):
#   <package>-<version>-linux-<processor>.tar.gz  the program's folder, to unpack anywhere;
#       add-menu-entry in it puts the program into its user's menu
#   <package>_<version>_<architecture>.deb  the same folder in TAVREL_SYSTEM_FOLDER, with the
#       desktop entry, icons and metainfo for every user, and the libraries it needs as
#       dependencies
if(APPLE)
    return()
endif()

string(TOLOWER ${PROJECT_NAME} package)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME ${package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${TAVREL_DEVELOPERS})
# Debian wants an address beside the name; the project has none yet (see tests/install/lintian.sh).
set(CPACK_PACKAGE_CONTACT ${TAVREL_DEVELOPERS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${TAVREL_SUMMARY})
# One line each, as the package's description shows them: under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "A player for clips stored as folders of numbered JPEG frames. Pick a clip"
    "from the tree of folders below its folder save, step through it frame by"
    "frame or in 20-second jumps, mark a first frame and play 500 frames from it"
    "at 25 frames per second.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVREL_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Takes the library's folders away on purge once they are empty (dist/debian/postrm.in).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the window is laid out with (app/layoutfonts.cpp): Liberation Sans has Arial's
# metrics, where the system's default face overruns the group boxes' captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's Wayland plugin: without it the player runs through XWayland, where the compositor
# cannot match its window to the desktop entry by the application ID.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Read by cpack for each generator (packagelayout.cmake).
set(CPACK_TAVREL_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_TAVREL_PROJECT ${PROJECT_NAME})
set(CPACK_TAVREL_SYSTEM_FOLDER ${TAVREL_SYSTEM_FOLDER})
set(CPACK_TAVREL_ARCHIVE_NAME ${package}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packagelayout.cmake)
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/packages.cmake)
endif()

include(CPack)
