# The release builds (the dist-* presets): what they make depends on the
# source alone, not on the folder it was built in. The compiler writes the
# source and build folders into its output under fixed names, and the
# Windows linker stamps the executable with SOURCE_DATE_EPOCH, the time of
# the commit, instead of the time of the link.
option(VARDHASH_REPRODUCIBLE "Build the same bytes from the same source in any folder" OFF)

if(VARDHASH_REPRODUCIBLE)
  add_compile_options(
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

  if(WIN32)
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "VARDHASH_REPRODUCIBLE: set SOURCE_DATE_EPOCH (seconds since 1970), "
                          "the time that the executables' PE header carries")
    endif()
    # The linker reads SOURCE_DATE_EPOCH for the PE time stamp; the launcher
    # hands it the value seen here, so a later `cmake --build` from another
    # shell stamps the same time.
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH})
    set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})
  endif()
endif()
