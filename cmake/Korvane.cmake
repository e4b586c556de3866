# korvane_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#              [DEFINITIONS <NAME=value...>] [INCLUDES <folders...>] [DEPENDS <targets...>]
#              [ENVIRONMENT <VAR=value>] [FIXTURES_REQUIRED <fixtures...>] [AUTOMOC])
# One executable per test file keeps a broken test from hiding the others.
# DEFINITIONS come on top of the fixture folders every test gets; INCLUDES
# are a test folder's own helpers; DEPENDS are built first (a program the
# test runs); ENVIRONMENT and FIXTURES_REQUIRED go to every test CTest finds
# in the executable; AUTOMOC for helpers with Qt signals.
function(korvane_test name)
  cmake_parse_arguments(T "AUTOMOC" ""
    "SOURCES;LIBS;LABELS;DEFINITIONS;INCLUDES;DEPENDS;ENVIRONMENT;FIXTURES_REQUIRED" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KORVANE_FIXTURES="${KORVANE_FIXTURES}"
    KORVANE_SCHEMAS="${KORVANE_SCHEMAS}"
    KORVANE_TEST_FIXTURES="${KORVANE_TEST_FIXTURES}"
    ${T_DEFINITIONS})
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  # Labels are set once the tests are discovered: passed with the other
  # properties, a second label was read as a property name and swallowed the
  # properties after it (a test lost its PostgreSQL fixture that way).
  set(propriedades "")
  set(etiquetas "${CMAKE_CURRENT_BINARY_DIR}/${name}_etiquetas.cmake")
  file(WRITE "${etiquetas}"
    "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  if(T_FIXTURES_REQUIRED)
    list(APPEND propriedades FIXTURES_REQUIRED "${T_FIXTURES_REQUIRED}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND propriedades ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${propriedades})
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${etiquetas}")
endfunction()
