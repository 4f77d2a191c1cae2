# Sources are UTF-8; every narrow literal is stored as GBK bytes, which is what
# the station's records, INI files and outside libraries exchange. GB18030 is
# byte-for-byte GBK for every character GBK has; naming it instead only lets
# the standard headers compile (libstdc++'s <chrono> holds a "\u00b5s" literal
# that GBK cannot encode).
add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8>
  $<$<COMPILE_LANGUAGE:C,CXX>:-fexec-charset=GB18030>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
)

if(NIMLA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test programs that provoke processor faults in plug-ins on purpose need the
# sanitizer to leave those signals to the program's own guard.
set(NIMLA_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# nimla_add_test(<name> SOURCES ... LIBS ...): one GoogleTest program, its cases
# registered with CTest one by one.
function(nimla_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # gtest_discover_tests splits a PROPERTIES value at its semicolons, so an
  # ENVIRONMENT list would lose all but its first entry. The environment goes
  # in front of the test command instead (env VAR=... program), the same way
  # for discovery and for every run; a cross build's emulator follows it.
  find_program(NIMLA_ENV_PROGRAM env REQUIRED)
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${NIMLA_ENV_PROGRAM} ${NIMLA_TEST_ENVIRONMENT} ${T_ENV} ${CMAKE_CROSSCOMPILING_EMULATOR})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60)
endfunction()
