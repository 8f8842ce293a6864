# vardhash_library_objects(target): the target's objects are built to go
# into the library (lib/) as well as into the program: position-independent,
# for the shared library, and hidden, so that the library exports only the
# functions of its interface.
function(vardhash_library_objects target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
