# What a build leaves out for want of an optional dependency. The program
# needs nothing but a C++ compiler; its tests, oracles and benchmarks need
# libraries and tools that a machine may lack. Each part left out is noted
# where it is decided, and the configure step ends by naming them all.

# vardhash_left_out(what why): notes that `what` is not built, and why.
function(vardhash_left_out what why)
  set_property(GLOBAL APPEND PROPERTY VARDHASH_LEFT_OUT "${what}: ${why}")
endfunction()

# vardhash_report_left_out(): the closing list, printed once at the end of
# the top-level CMakeLists.txt.
function(vardhash_report_left_out)
  get_property(left_out GLOBAL PROPERTY VARDHASH_LEFT_OUT)
  if(NOT left_out)
    # What the options asked for, all of it: a build with the tests or the
    # benchmarks switched off says so rather than "everything".
    set(built "the program")
    if(VARDHASH_BUILD_TESTS)
      string(APPEND built ", its tests and oracles")
    endif()
    if(VARDHASH_BUILD_BENCH)
      string(APPEND built ", the benchmarks")
    endif()
    message(STATUS "Vardhash: built: ${built}; nothing left out for want of a dependency")
    return()
  endif()
  set(text "Vardhash: the program is built; left out of this build:\n")
  foreach(item IN LISTS left_out)
    string(APPEND text "  - ${item}\n")
  endforeach()
  string(APPEND text "bash scripts/install-deps (as root) installs what they need.")
  message(NOTICE "${text}")
endfunction()
