# What `cmake --install` puts in place and what `cpack -G DEB` packs: only the
# program, its terminal plugin (in a directory of its own under lib/, where
# the program looks for it), its manual page and its documents (README.md,
# the copyright and the cron and systemd examples). The tests and the tools
# are not installed.

install(TARGETS pelorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pelorin-terminal LIBRARY DESTINATION ${PELORIN_PLUGIN_DIR})
install(FILES doc/pelorin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME pelorin)
set(CPACK_PACKAGE_VERSION ${PELORIN_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelorin project")
set(CPACK_PACKAGE_CONTACT "Pelorin project <pelorin@pelorin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file lists for the sysop of a bulletin-board system")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pelorin reads a BBS's own binary files (status.dat, uploads.dat and a
file of each file area), never changing them, and writes two plain-text
lists for the callers to download: the Master list of every file of the
selected areas and the Recent list of the new ones, each packed with the
sysop's archiver.
.
Run with -M and -N from cron or a systemd timer it writes the lists and
ends; run plainly in a terminal it shows full-screen 80 x 25 setup screens.
The BBS's DOS drive letters map to directories through environment
variables.")
# In the .deb the manual page is gzipped and a Debian changelog is added.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staging.cmake)
set(CPACK_PELORIN_CHANGELOG ${PROJECT_SOURCE_DIR}/doc/changelog)
include(CPack)
