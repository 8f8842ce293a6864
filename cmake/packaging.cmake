# Installation (the program, its manual page and the known answers) and the
# Debian package built from it with `cpack -G DEB`.
include(GNUInstallDirs)

# The manual page shows the version and release date of the usage text, the
# one place where both are kept (the top-level file has read its line).
if(NOT version_line MATCHES "published on ([0-9][0-9])/([0-9][0-9])/([0-9][0-9][0-9][0-9])")
  message(FATAL_ERROR "no release date in the usage text's version line")
endif()
set(VARDHASH_RELEASE_DATE "${CMAKE_MATCH_3}-${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
set(VARDHASH_MANUAL_PAGE ${PROJECT_BINARY_DIR}/man/vardhash.1)
configure_file(${PROJECT_SOURCE_DIR}/man/vardhash.1.in ${VARDHASH_MANUAL_PAGE} @ONLY)

install(TARGETS vardhash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VARDHASH_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/testdata/known-answers.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vardhash)

set(CPACK_PACKAGE_NAME vardhash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vardhash developers")
set(CPACK_PACKAGE_CONTACT "Vardhash developers <dev@vardhash.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Vardhash derives a 32-byte key from a password \
and an optional 32-byte salt by chaining scrypt runs (N=512, r=256, p=1), each \
salted with the previous run's output, and XOR-ing their outputs. The work is \
bounded by a run count or a duration. Its report is the reference that other \
implementations compare with, and known answers for them come with it.")
set(CPACK_STRIP_FILES ON)
if(UNIX)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime libraries the program links, with the versions its
# symbols need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
