# Installs the build into a fresh prefix and checks what landed there: the
# manual page, the known answers, the license, and a program that runs from
# the prefix and reports the known key of the empty password without a salt.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file share/man/man1/vardhash.1 share/doc/vardhash/known-answers.txt
             share/doc/vardhash/LICENSE)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The key of one run with the empty password and no salt, from the file.
file(STRINGS "${PREFIX}/share/doc/vardhash/known-answers.txt" cases REGEX "^1 - - [0-9a-f]+$")
list(GET cases 0 case)
string(SUBSTRING "${case}" 6 64 expected_key)

execute_process(COMMAND "${PREFIX}/bin/vardhash" 1i
                RESULT_VARIABLE result OUTPUT_VARIABLE report INPUT_FILE /dev/null)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed program exited with ${result}:\n${report}")
endif()
# execute_process turns CR LF into LF; the line endings themselves are
# checked by the known-answer program test.
string(FIND "${report}" "\nOutput Key: ${expected_key}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "installed program did not report key ${expected_key}:\n${report}")
endif()
