# The Debian package: `cpack -G DEB` in the build folder (or the package target) makes
# tavrel_<version>_<arch>.deb from what the build installs, and the files Debian asks for.
# The Windows build makes its ZIP instead. Both take their times from the commit
# (cpack_options.cmake.in), so that two builds of one commit give the same bytes.
set(tavrel_cpack_options ${PROJECT_BINARY_DIR}/cpack_options.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake.in ${tavrel_cpack_options} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staged_folders.cmake)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/package.cmake)
  return()
endif()

set(maintainer "The tavrel developers <developers@tavrel.invalid>")

# The copyright file in Debian's machine-readable form, its license text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(copyright_holder ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission" body_start)
string(SUBSTRING "${license}" ${body_start} -1 license_body)
string(STRIP "${license_body}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog changelog
  COMMAND gzip -9nf changelog
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_BINARY_DIR}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert comma-separated exports to tab-delimited text")
set(CPACK_PACKAGE_DESCRIPTION "\
tavrel turns a spreadsheet or database export (commas and double quotes) into
the tab-delimited text that desktop-publishing programs import: every comma
becomes a TAB, every double quote is left out and every other byte passes
unchanged, up to the end of the file or its first Ctrl-Z (1Ah) byte.

It runs full screen in an 80 by 24 terminal and asks for a folder and the names
of the source and output files; a script can pipe it the same keys instead.
A failure ends in a one-line report, and its error number is the exit code.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads ncursesw when it draws instead of linking it, so the library
# reads do not name it: the package does.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6)")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PROJECT_CONFIG_FILE ${tavrel_cpack_options})
include(CPack)
