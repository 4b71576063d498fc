# What a Windows user downloads, made by cpack in the build folder:
#   <package>-<version>-windows-x86_64.zip  the program's folder, to unpack anywhere and run
#   <package>-<version>-windows-x86_64.exe  an installer for the user who runs it, with a
#       Start-menu shortcut and an uninstaller that leaves the clips in save\ alone
# Both hold the same folder: tavrel.exe with the DLLs and Qt plugins it needs, save\ and
# temp\, tavrel-makedemo.exe, the README and the licence. The installer's component "Demo
# clips", checked by default, has tavrel-makedemo lay the demo clips into save\ at install
# time; like every clip there, the uninstaller leaves them.

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_TAVREL_ARCHIVE_NAME ${package}-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_TAVREL_ARCHIVE_NAME})
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
# The Start-menu shortcut: tavrel.exe, shown as Tavrel, with the executable's own icon.
set(CPACK_PACKAGE_EXECUTABLES ${package} ${PROJECT_NAME})

set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_NSIS_DISPLAY_NAME "${PROJECT_NAME} - ${PROJECT_DESCRIPTION}")
set(CPACK_NSIS_MUI_ICON ${TAVREL_ICON_FOLDER}/tavrel.ico)
set(CPACK_NSIS_MUI_UNIICON ${TAVREL_ICON_FOLDER}/tavrel.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME ${package}.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# For the user who installs it, where save\ beside the program is theirs to write to
# without administrator rights.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")

# CMake's own installer script asks for administrator rights and installs for every user
# when it gets them; ours is the same script, made per-user and 64-bit (Wine and 64-bit
# Windows run it without the 32-bit subsystem).
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
# The demo clips are made in a folder of the installer's own and only its save\ is copied,
# so that temp\ stays as installed.
set(demo_section [=[
Section "Demo clips" DemoClips
  InitPluginsDir
  DetailPrint "Laying the demo clips into $INSTDIR\save"
  nsExec::ExecToLog '"$INSTDIR\tavrel-makedemo.exe" "$PLUGINSDIR\demo"'
  Pop $0
  StrCmp $0 0 demo_made
    MessageBox MB_ICONEXCLAMATION|MB_OK "The demo clips could not be made (tavrel-makedemo: $0)." /SD IDOK
    Goto demo_done
  demo_made:
  CopyFiles /SILENT "$PLUGINSDIR\demo\save\*.*" "$INSTDIR\save"
  demo_done:
  RMDir /r "$PLUGINSDIR\demo"
SectionEnd

Section "-Add to path"]=])
set(edits
    "RequestExecutionLevel admin" "RequestExecutionLevel user"
    "SetShellVarContext all" "SetShellVarContext current"
    "  !define VERSION " "  Target amd64-unicode\n  !define VERSION "
    "@CPACK_NSIS_PAGE_COMPONENTS@" "!insertmacro MUI_PAGE_COMPONENTS"
    "Section \"-Add to path\"" "${demo_section}")
while(edits)
    list(POP_FRONT edits from to)
    string(FIND "${template}" "${from}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "CMake's NSIS template has no \"${from}\" to change")
    endif()
    string(REPLACE "${from}" "${to}" template "${template}")
endwhile()
file(WRITE ${CMAKE_BINARY_DIR}/dist/nsis/NSIS.template.in "${template}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/dist/nsis)
