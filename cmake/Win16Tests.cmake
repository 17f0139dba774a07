# Tests of the Win32 target: googletest built from the system's sources with the target's
# compiler, each test binary run through the toolchain's emulator (Wine) by CTest, in the
# Wine prefix WINHOST_WINEPREFIX (a folder of the build tree unless given).
set(WINHOST_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources to build for the target")
if(NOT EXISTS ${WINHOST_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "googletest sources not found in ${WINHOST_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${WINHOST_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

set(WINHOST_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")

# win16_add_test(<name> SOURCES <files...> [LIBS <targets...>])
function(win16_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest gtest_main)
  # The cases are listed when CTest runs, so that building needs no Wine. The listing runs
  # through the target's emulator, which is Wine in the tests' own prefix: a Wine started
  # without one would make and use the user's ~/.wine.
  if(WINHOST_WINE)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env "WINEPREFIX=${WINHOST_WINEPREFIX}" WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" ${WINHOST_WINE})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT
      "WINEPREFIX=${WINHOST_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
endfunction()
