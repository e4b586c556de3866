# korvane_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One executable per test file keeps a broken test from hiding the others.
function(korvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KORVANE_FIXTURES="${KORVANE_FIXTURES}"
    KORVANE_SCHEMAS="${KORVANE_SCHEMAS}"
    KORVANE_TEST_FIXTURES="${KORVANE_TEST_FIXTURES}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
