# Helpers shared by the program, test, benchmark and fuzz folders.

# winhost_install_program_link(<program> <link>)
# Installs <link> beside the installed <program> as a link to it: one program under the name
# the system knows it by as well.
function(winhost_install_program_link program link)
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink ${program}
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${link}\"
    COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

# winhost_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PROPERTIES <name value...>])
# One GoogleTest executable; every TEST in it becomes a CTest case.
function(winhost_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    WINHOST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    WINHOST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "WINHOST_DESKTOP=headless" ${ARG_PROPERTIES})
endfunction()

# winhost_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>] [SMOKE_ARGS <args...>])
# A Google Benchmark executable. CI runs each one once at a small size through the
# "bench_smoke" label; the full sizes are run by hand.
function(winhost_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # Inputs a benchmark makes are kept in the build tree, one set per tree.
  target_compile_definitions(${name} PRIVATE WINHOST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The goals and the no-wait check every benchmark shares.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  if(WINHOST_BUILD_TESTS)
    add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0 ${ARG_SMOKE_ARGS})
    # A benchmark that skips with an error still exits with 0: its report decides.
    set_tests_properties(${name}_smoke PROPERTIES LABELS bench_smoke
      ENVIRONMENT "WINHOST_BENCH_SMALL=1;WINHOST_DESKTOP=headless"
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endif()
endfunction()

# winhost_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] [CORPUS <dir>])
# With WINHOST_BUILD_FUZZ (clang) this is a libFuzzer binary. Otherwise it links a small
# driver that replays every file of the corpus once, which the sanitizer build runs as a test.
function(winhost_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(WINHOST_BUILD_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    # The sanitizers and coverage come from the whole build's options; this adds the
    # fuzzer's own main.
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/support/replay_main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(WINHOST_BUILD_TESTS AND NOT WINHOST_BUILD_FUZZ AND ARG_CORPUS)
    add_test(NAME ${name}_replay COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz_replay ENVIRONMENT "WINHOST_DESKTOP=headless")
  endif()
endfunction()

# winhost_install_pkg_config(<name> <description> <libs> <requires>)
# Installs <name>.pc for programs built without CMake. The prefix is found from where the
# file lies, so that an installed prefix works wherever it is moved.
function(winhost_install_pkg_config name description libs requires)
  file(RELATIVE_PATH pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  set(pc_name ${name})
  set(pc_description ${description})
  set(pc_libs ${libs})
  set(pc_requires ${requires})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkg-config.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
