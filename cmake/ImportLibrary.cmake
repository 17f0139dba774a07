# Run as a script (cmake -P) after a library is linked: writes the import library a C or C++
# host of another compiler links against, from the module definition the library was linked
# with and the symbols its objects define. On 32-bit Windows a WINAPI call is named with its
# argument bytes (_ZEBLAUNCH@24) while the library exports the plain name, so the import
# library maps the one to the other.
#
#   -DDEF=<module definition> -DOBJECTS=<objects, |-separated> -DNM=<nm> -DDLLTOOL=<dlltool>
#   -DMACHINE=<i386|i386:x86-64> -DDLL=<file name of the library> -DOUT=<import library>
file(STRINGS "${DEF}" lines)
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)")
    list(APPEND names "${CMAKE_MATCH_1}")
    set(ordinal_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()

string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${NM} -g --defined-only ${objects} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on the library's objects")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")

set(text "LIBRARY ${DLL}\nEXPORTS\n")
foreach(name IN LISTS names)
  set(entry "${name}")
  foreach(symbol IN LISTS symbols)
    # "00000000 T _ZEBLAUNCH@24": the call's own name, with its decoration when it has one.
    if(symbol MATCHES " T _?(${name}@[0-9]+)$")
      set(entry "${CMAKE_MATCH_1}")
      break()
    endif()
  endforeach()
  string(APPEND text "    ${entry} @${ordinal_${name}}\n")
endforeach()
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(WRITE "${out_dir}/imports.def" "${text}")
execute_process(COMMAND ${DLLTOOL} -m ${MACHINE} -k -d "${out_dir}/imports.def" -D "${DLL}" -l "${OUT}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DLLTOOL} could not write ${OUT}")
endif()
