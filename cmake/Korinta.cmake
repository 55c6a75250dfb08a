# Under the sanitizers leaks are reported too, undefined behaviour with its stack, and every
# report ends the program with exit code 23, which no program or test of ours uses, so that a
# report can never pass for an expected failure. The programs run three to four times slower
# there, and a test may take three times as long.
set(KORINTA_SANITIZER_ENV)
set(KORINTA_TEST_TIMEOUT 120)
if(KORINTA_SANITIZE)
  set(KORINTA_SANITIZER_ENV
      ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:exitcode=23
      UBSAN_OPTIONS=print_stacktrace=1:exitcode=23)
  set(KORINTA_TEST_TIMEOUT 360)
endif()

# Environment every test runs in: Qt's offscreen platform and the Japanese user locale. Test
# programs are started through env(1), for discovery and for runs alike.
set(KORINTA_TEST_LAUNCHER /usr/bin/env QT_QPA_PLATFORM=offscreen LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    LANGUAGE=ja_JP ${KORINTA_SANITIZER_ENV})

# korinta_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [ENV <VAR=value...>])
# GUI tests link the shared main that creates the application object; the others use gtest_main.
# ENV adds to (or replaces in) the environment every test runs in.
function(korinta_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} korinta_gui_test_main GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  endif()
  set(launcher ${KORINTA_TEST_LAUNCHER} ${T_ENV})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           CROSSCOMPILING_EMULATOR "${launcher}")
  target_compile_definitions(${name} PRIVATE KORINTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KORINTA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(KORINTA_SANITIZE)
    target_compile_definitions(${name} PRIVATE KORINTA_SANITIZE=1)
  endif()
  # Each test is named by its suite, its name and (for a table of cases) the name its generator
  # gives, without the parameter's printed value, so that the names stay the same in every build.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${KORINTA_TEST_TIMEOUT})
endfunction()

# korinta_bench(<name> SOURCES <files...> LIBS <targets...> [GUI])
# GUI benchmarks link the shared main of bench/support that creates the application objects.
function(korinta_bench name)
  cmake_parse_arguments(B "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(B_GUI)
    target_link_libraries(${name} PRIVATE korinta_gui_bench_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
