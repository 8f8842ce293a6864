# vardhash_unit_test(name SOURCES file... [LIBRARIES lib...] [LABELS label...]
#                    [NO_PRETTY_VALUES]): a GoogleTest program of the project's
# tests, with its main from GoogleTest, the project's include root and
# warnings, and each of its tests registered with CTest when the tests run
# (so that a cross build needs its emulator only then), each with the
# tests' time limit (VARDHASH_TEST_TIMEOUT). NO_PRETTY_VALUES
# names value-parameterised cases by number, for parameters too long to
# print in a test's name.
function(vardhash_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_VALUES" "" "SOURCES;LIBRARIES;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  vardhash_warnings(${name})
  set(discovery DISCOVERY_MODE PRE_TEST)
  if(arg_NO_PRETTY_VALUES)
    list(APPEND discovery NO_PRETTY_VALUES)
  endif()
  # Each case has the tests' time limit (tests/CMakeLists.txt).
  list(APPEND discovery PROPERTIES TIMEOUT ${VARDHASH_TEST_TIMEOUT})
  if(arg_LABELS)
    list(APPEND discovery LABELS ${arg_LABELS})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()
