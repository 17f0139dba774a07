# Turns a Windows 3.1 module definition into one a Win32 linker takes:
#   cmake -DIN=<16-bit .def> -DOUT=<Win32 .def> -P Win16Def.cmake
# Kept: LIBRARY, DESCRIPTION and EXPORTS with their ordinals. Dropped: NAME (the program's
# file name comes from the build), EXETYPE, CODE, DATA, HEAPSIZE (segment and local heap
# attributes Win32 does not have), STACKSIZE (16-bit stack sizes are far too small for a
# Win32 thread: the system's default stays), the RESIDENTNAME flags and comments.
file(STRINGS "${IN}" lines)
set(out "")
set(in_exports FALSE)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ";.*$" "" line "${line}")
  string(STRIP "${line}" stripped)
  if(stripped STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^[A-Za-z]+" keyword "${stripped}")
  string(TOUPPER "${keyword}" keyword)
  if(keyword MATCHES "^(LIBRARY|DESCRIPTION)$")
    set(in_exports FALSE)
    string(APPEND out "${stripped}\n")
  elseif(keyword STREQUAL "EXPORTS")
    set(in_exports TRUE)
    string(APPEND out "EXPORTS\n")
  elseif(keyword MATCHES "^(NAME|EXETYPE|CODE|DATA|HEAPSIZE|STACKSIZE|STUB|SEGMENTS|IMPORTS)$")
    set(in_exports FALSE)
  elseif(in_exports)
    string(REGEX REPLACE "[ \t]+RESIDENTNAME" "" stripped "${stripped}")
    string(REGEX REPLACE "[ \t]+NODATA" "" stripped "${stripped}")
    string(APPEND out "    ${stripped}\n")
  endif()
endforeach()
file(WRITE "${OUT}.new" "${out}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
