# The Win32 target's artifact: a zip (cpack -G ZIP) with the four programs and a README
# saying how to install them.
install(FILES ${PROJECT_SOURCE_DIR}/platform/win32/README-windows.txt DESTINATION . RENAME README.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME winhost-programs)
set(CPACK_SYSTEM_NAME win-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
