# The Windows package: `cpack` in the Windows build folder (or the package target)
# makes tavrel-<version>-win64.zip: the stripped tavrel.exe, README.txt (written
# for Windows users) and LICENSE.txt with the CR LF line ends Notepad and every
# Windows editor expect, and the samples README.txt's first example uses.
# Two builds of one commit give the same bytes: the program's header has no time
# stamp, no source path, and every file goes in with the commit's time in UTC,
# not the build's (see ../cpack_options.cmake.in).

# The documents, their lines ended for Windows; made again when their source
# changes.
foreach(document packaging/windows/README.txt:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" names ${document})
  list(GET names 0 source)
  list(GET names 1 packaged)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/package/${packaged} "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/package/${packaged} DESTINATION .)
endforeach()

# The first example's files: the export, and its keys as a file typed into the
# program (type samples\keys.txt | tavrel.exe), one answer a line.
file(WRITE ${PROJECT_BINARY_DIR}/package/keys.txt "SAMPLES\r\npeople.csv\r\npeople.txt\r\n")
install(FILES ${PROJECT_SOURCE_DIR}/samples/people.csv ${PROJECT_BINARY_DIR}/package/keys.txt
        DESTINATION samples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tavrel-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The program is linked stripped (app/CMakeLists.txt).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PROJECT_CONFIG_FILE ${tavrel_cpack_options})
include(CPack)
