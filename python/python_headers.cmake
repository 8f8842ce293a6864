# vardhash_find_python_headers(OUT): the include folders of Python 3's C
# headers for the target, in OUT, or nothing (and the package named as left
# out). A native build takes the headers of VARDHASH_PYTHON, the build
# machine's Python. A cross build
# (Linux on aarch64) takes Debian's headers of that architecture
# (libpython3-dev:arm64): the folder of the architecture's pyconfig.h is
# put before the shared headers, whose own pyconfig.h only picks the
# architecture's from /usr/include, which a cross build must not search.
function(vardhash_find_python_headers out)
  set(${out} "" PARENT_SCOPE)
  if(WIN32 OR EMSCRIPTEN)
    return()
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    execute_process(
      COMMAND ${VARDHASH_PYTHON} -c "import sysconfig; print(sysconfig.get_path('include'))"
      OUTPUT_VARIABLE include_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed AND EXISTS ${include_dir}/Python.h)
      set(${out} ${include_dir} PARENT_SCOPE)
    else()
      vardhash_left_out("the Python package" "Python's headers not found (python3-dev)")
    endif()
    return()
  endif()
  file(GLOB configs /usr/include/${VARDHASH_TARGET_TRIPLE}/python3.*/pyconfig.h)
  list(SORT configs)
  if(NOT configs)
    vardhash_left_out("the Python package"
                      "Python's headers for ${VARDHASH_TARGET_TRIPLE} not found (libpython3-dev of its architecture)")
    return()
  endif()
  list(GET configs -1 config)
  get_filename_component(arch_dir ${config} DIRECTORY)
  get_filename_component(python_name ${arch_dir} NAME)
  # pyconfig.h of the shared folder includes <TRIPLE/pythonX.Y/pyconfig.h>:
  # a folder of the build's own answers it with the architecture's file.
  set(shim ${CMAKE_CURRENT_BINARY_DIR}/python-include)
  file(MAKE_DIRECTORY ${shim}/${VARDHASH_TARGET_TRIPLE}/${python_name})
  file(COPY ${config} DESTINATION ${shim}/${VARDHASH_TARGET_TRIPLE}/${python_name})
  set(${out} /usr/include/${python_name} ${shim} PARENT_SCOPE)
endfunction()
