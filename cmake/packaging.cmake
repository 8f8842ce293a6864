# Installation: the program, its manual page, the known answers and the
# license. The release's archives and Debian package are made from the same
# files by scripts/release (packaging/).
include(GNUInstallDirs)

# The manual page shows the version and release date of the usage text, the
# one place where both are kept (the top-level file has read them).
set(VARDHASH_MANUAL_PAGE ${PROJECT_BINARY_DIR}/man/vardhash.1)
configure_file(${PROJECT_SOURCE_DIR}/man/vardhash.1.in ${VARDHASH_MANUAL_PAGE} @ONLY)

install(TARGETS vardhash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VARDHASH_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/testdata/known-answers.txt ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vardhash)
