# vardhash_library_objects(target): the target's objects are built to go
# into the library (lib/) as well as into the program: position-independent,
# for the shared library, and hidden, so that the library exports only the
# functions of its interface. They carry debug information, from which the
# interface's types are read for its check against the baseline
# (lib/abi/); -g changes no instruction, and what ships is stripped.
function(vardhash_library_objects target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE -g)
  endif()
endfunction()
