# winhost_add_resources(<target> <file.rc> <file.def>)
#
# Attaches a program's or library's resource script and module definition to a target:
# windres (with the C preprocessor, and winhost's headers on the include path so that the
# script can #include <win/styles.h>) compiles the .rc into the standard binary .res format,
# and winhost_defgen turns the .def and the .res into a source file that registers the
# module image before main runs. Give "" for the .rc of a module without resources.
#
# Works from this source tree and from an installed package (find_package(winhost)): the
# tool and the include folder come from the winhost targets either way.

# On the Win32 target the same files feed the system's own tools: windres compiles the .rc
# (with WINHOST_WIDE_DIALOGS defined: a dialog may give its fields the room a Windows user's
# long folder names need) into a COFF object linked into the module, and the .def, converted at build time to what a
# Win32 linker takes (Win16Def.cmake), gives the exports and their ordinals.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(WINHOST_DEF_CONVERTER "${CMAKE_CURRENT_LIST_DIR}/Win16Def.cmake")
  set(WINHOST_MANIFEST_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/program.manifest.in")

  # winhost_add_manifest(<target>): the program's manifest (program.manifest.in) as its
  # resource: number 1 for a program, which the system reads at its start, number 2 for a
  # library.
  function(winhost_add_manifest target)
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/winhost_resources/${target}")
    file(MAKE_DIRECTORY "${out_dir}")
    set(WINHOST_MANIFEST_NAME ${target})
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
      set(WINHOST_MANIFEST_ARCH amd64)
    else()
      set(WINHOST_MANIFEST_ARCH x86)
    endif()
    configure_file("${WINHOST_MANIFEST_TEMPLATE}" "${out_dir}/${target}.manifest" @ONLY)
    get_target_property(kind ${target} TYPE)
    set(number 1)
    if(kind STREQUAL "SHARED_LIBRARY" OR kind STREQUAL "MODULE_LIBRARY")
      set(number 2)
    endif()
    # RT_MANIFEST is resource type 24.
    file(WRITE "${out_dir}/${target}_manifest.rc" "${number} 24 \"${target}.manifest\"\n")
    set(res "${out_dir}/${target}_manifest.res.obj")
    add_custom_command(
      OUTPUT "${res}"
      COMMAND "${CMAKE_RC_COMPILER}" -O coff -i "${target}_manifest.rc" -o "${res}"
      WORKING_DIRECTORY "${out_dir}"
      DEPENDS "${out_dir}/${target}.manifest" "${out_dir}/${target}_manifest.rc"
      COMMENT "Compiling the manifest of ${target}"
      VERBATIM)
    set_source_files_properties("${res}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${target} PRIVATE "${res}")
  endfunction()
  function(winhost_add_resources target rc def)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "winhost_add_resources: ${target} is not a target")
    endif()
    get_filename_component(def_file "${def}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/winhost_resources/${target}")
    file(MAKE_DIRECTORY "${out_dir}")
    get_filename_component(def_name "${def_file}" NAME)
    set(win32_def "${out_dir}/${def_name}")
    add_custom_command(
      OUTPUT "${win32_def}"
      COMMAND ${CMAKE_COMMAND} -DIN=${def_file} -DOUT=${win32_def} -P ${WINHOST_DEF_CONVERTER}
      DEPENDS "${def_file}" "${WINHOST_DEF_CONVERTER}"
      COMMENT "Converting module definition ${def_name}"
      VERBATIM)
    # Given to the linker directly: CMake passes a .def source only for libraries.
    target_sources(${target} PRIVATE "${win32_def}")
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE "${win32_def}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${win32_def}")
    endif()
    # Exports keep their plain names: the .def names them without the stdcall suffix.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)

    if(NOT rc STREQUAL "")
      get_filename_component(rc_file "${rc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      get_filename_component(rc_dir "${rc_file}" DIRECTORY)
      get_filename_component(rc_name "${rc_file}" NAME_WE)
      set(res "${out_dir}/${rc_name}.res.obj")
      file(GLOB rc_data CONFIGURE_DEPENDS "${rc_dir}/*.ico" "${rc_dir}/*.cur" "${rc_dir}/*.bmp")
      set(includes "$<TARGET_PROPERTY:winhost::winhost,INTERFACE_INCLUDE_DIRECTORIES>")
      add_custom_command(
        OUTPUT "${res}"
        COMMAND "${CMAKE_RC_COMPILER}"
          "--preprocessor-arg=-MD" "--preprocessor-arg=-MF${res}.d" "--preprocessor-arg=-MT${res}"
          -DRC_INVOKED -DWINHOST_WIDE_DIALOGS -c 1252
          "-I${rc_dir}" "-I$<JOIN:${includes},;-I>"
          -O coff -i "${rc_file}" -o "${res}"
        WORKING_DIRECTORY "${rc_dir}"
        DEPENDS "${rc_file}" ${rc_data}
        DEPFILE "${res}.d"
        COMMAND_EXPAND_LISTS
        COMMENT "Compiling resources ${rc_name}.rc"
        VERBATIM)
      set_source_files_properties("${res}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
      target_sources(${target} PRIVATE "${res}")
    endif()
    winhost_add_manifest(${target})
    set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES winhost::winhost)
  endfunction()
  return()
endif()

find_program(WINHOST_WINDRES NAMES x86_64-w64-mingw32-windres windres
  DOC "Resource compiler for winhost resource scripts")
find_program(WINHOST_RC_PREPROCESSOR NAMES cpp
  DOC "C preprocessor windres runs over winhost resource scripts")

function(winhost_add_resources target rc def)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "winhost_add_resources: ${target} is not a target")
  endif()
  if(NOT TARGET winhost::defgen)
    message(FATAL_ERROR "winhost_add_resources: the winhost::defgen tool is not known; "
      "find_package(winhost) first")
  endif()
  get_filename_component(def_file "${def}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/winhost_resources/${target}")
  file(MAKE_DIRECTORY "${out_dir}")
  set(generated "${out_dir}/${target}_module.cpp")
  set(defgen_args --def "${def_file}" --name "${target}" --out "${generated}")
  set(defgen_depends "${def_file}" winhost::defgen)

  if(NOT rc STREQUAL "")
    if(NOT WINHOST_WINDRES OR NOT WINHOST_RC_PREPROCESSOR)
      message(FATAL_ERROR "winhost_add_resources: windres and cpp are needed "
        "(Debian packages binutils-mingw-w64-x86-64 and cpp)")
    endif()
    get_filename_component(rc_file "${rc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(rc_dir "${rc_file}" DIRECTORY)
    get_filename_component(rc_name "${rc_file}" NAME_WE)
    set(res "${out_dir}/${rc_name}.res")
    # Icons, cursors and bitmaps the script names are read by windres itself, not by the
    # preprocessor, so the depfile cannot list them: depend on those beside the script.
    file(GLOB rc_data CONFIGURE_DEPENDS "${rc_dir}/*.ico" "${rc_dir}/*.cur" "${rc_dir}/*.bmp")
    set(includes "$<TARGET_PROPERTY:winhost::winhost,INTERFACE_INCLUDE_DIRECTORIES>")
    add_custom_command(
      OUTPUT "${res}"
      COMMAND "${WINHOST_WINDRES}"
        "--preprocessor=${WINHOST_RC_PREPROCESSOR}"
        "--preprocessor-arg=-MD" "--preprocessor-arg=-MF${res}.d" "--preprocessor-arg=-MT${res}"
        -DRC_INVOKED -c 1252
        "-I${rc_dir}" "-I$<JOIN:${includes},;-I>"
        -O res -i "${rc_file}" -o "${res}"
      WORKING_DIRECTORY "${rc_dir}"
      DEPENDS "${rc_file}" ${rc_data}
      DEPFILE "${res}.d"
      COMMAND_EXPAND_LISTS
      COMMENT "Compiling resources ${rc_name}.rc"
      VERBATIM)
    list(APPEND defgen_args --res "${res}")
    list(APPEND defgen_depends "${res}")
  endif()

  add_custom_command(
    OUTPUT "${generated}"
    COMMAND winhost::defgen ${defgen_args}
    DEPENDS ${defgen_depends}
    COMMENT "Reading module definition ${def}"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}")
  # The generated source registers the image with winhost. Appending to the property
  # rather than calling target_link_libraries leaves the target's own signature free.
  set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES winhost::winhost)
endfunction()
