# Sanitizers and fuzzing for the whole build.
#
#   VARDHASH_SANITIZE       a list of sanitizers ("address;undefined") that
#                           instruments every target: the libraries, the
#                           program and every test. Undefined behaviour
#                           aborts on its first finding, so a run with one
#                           fails instead of printing a note and passing.
#   VARDHASH_BUILD_FUZZERS  the libFuzzer harnesses of tests/fuzz (clang).
#                           Every target is then built with coverage for the
#                           fuzzer and under address and undefined, unless
#                           VARDHASH_SANITIZE names others.
#
# Included before the subdirectories: the options below are directory-wide
# and reach only targets created after them.

set(VARDHASH_SANITIZE "" CACHE STRING
    "Sanitizers that instrument every target, e.g. address;undefined")
option(VARDHASH_BUILD_FUZZERS "Build the libFuzzer harnesses (needs clang)" OFF)

if(VARDHASH_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARDHASH_BUILD_FUZZERS needs clang (libFuzzer); "
                        "configure with the fuzz preset")
  endif()
  if(NOT VARDHASH_SANITIZE)
    set(VARDHASH_SANITIZE address undefined)
  endif()
  # Coverage for the fuzzer in every library it drives; the harnesses
  # themselves link -fsanitize=fuzzer, which brings the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VARDHASH_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "VARDHASH_SANITIZE is for GCC and clang builds")
  endif()
  list(JOIN VARDHASH_SANITIZE "," vardhash_sanitizers)
  add_compile_options(-fsanitize=${vardhash_sanitizers} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${vardhash_sanitizers})
  if("undefined" IN_LIST VARDHASH_SANITIZE)
    # A finding ends the run with an error instead of a note on stderr.
    add_compile_options(-fno-sanitize-recover=all)
  endif()
  message(STATUS "Sanitizers on every target: ${vardhash_sanitizers}")
endif()
