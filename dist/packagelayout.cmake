# Read by cpack for each generator: the install components a package holds (see
# dist/CMakeLists.txt) and the folder each one goes to.
function(tavrel_package_parts)
    set(projects)
    foreach(part IN LISTS ARGN)
        string(REPLACE ":" ";" part ${part})
        list(GET part 0 component)
        list(GET part 1 folder)
        list(APPEND projects ${CPACK_TAVREL_BUILD_DIR} ${CPACK_TAVREL_PROJECT} ${component} ${folder})
    endforeach()
    set(CPACK_INSTALL_CMAKE_PROJECTS ${projects} PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "ZIP" OR CPACK_GENERATOR STREQUAL "NSIS")
    tavrel_package_parts(program:/)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
    tavrel_package_parts(
        program:${CPACK_TAVREL_SYSTEM_FOLDER}
        shared:${CPACK_TAVREL_SYSTEM_FOLDER}
        menu:/usr
        system:/usr)
else()
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_TAVREL_ARCHIVE_NAME})
    tavrel_package_parts(program:/ menu:/ portable:/)
endif()
