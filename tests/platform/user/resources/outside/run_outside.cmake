# Installs the built winhost into a fresh prefix, then configures, builds and runs the
# outside program against it. Arguments: BINARY_DIR, SOURCE_DIR, WORK_DIR, GENERATOR,
# BUILD_TYPE, SANITIZE.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${WORK_DIR}/prefix")
set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=address,undefined")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix"
  "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")

# The typed name "Ada" after OK gives status 13.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env WINHOST_DESKTOP=headless
    "WINHOST_SCRIPT=${SOURCE_DIR}/outside_script.txt" "WINHOST_PREFIX=${WORK_DIR}/machine"
    "${WORK_DIR}/build/outside_program"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 13)
  message(FATAL_ERROR "outside_program ended with ${status}, expected 13\n${out}\n${err}")
endif()
