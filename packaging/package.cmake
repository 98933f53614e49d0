# The Debian package (bash scripts/package.sh): CPack's DEB generator over the install
# rules, prefix /usr, binaries stripped, Depends worked out by dpkg-shlibdeps from the
# shared libraries that the programs link.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/verlino)

# The changelog, gzipped as Debian keeps it; its newest entry must be this version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^verlino \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_top}\", not with version ${PROJECT_VERSION}")
endif()
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Building the package's changelog.gz")
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION share/doc/verlino)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verlino)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Verlino-Projekt <verlino@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zanprint draws every CP437 glyph in this font; no library names it. zanprint and mutari load
# libcups when they first speak to a print server, so the programs name it to no one either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libcups2 (>= 2.2)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.org)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode menu that prints directory listings")
# The lines after the summary: an English and a German paragraph (CPack indents them and
# marks the empty line between them).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "verlino is a DOS-style text-mode menu on an 80 x 25 terminal that prints the
directory listing of a chosen path through its print system: the previewer
zanview and the print program zanprint (PDF, CUPS). mutari is its printer-setup
dialog.

verlino ist ein Menü im Textmodus im Stil von DOS (80 x 25 Zeichen). Es
druckt das Inhaltsverzeichnis eines Pfades über sein Drucksystem aus: die
Druckvorschau zanview und das Druckprogramm zanprint (PDF, CUPS). mutari ist
sein Dialog zur Druckereinrichtung.")
include(CPack)
