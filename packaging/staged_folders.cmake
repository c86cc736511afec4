# Run by cpack between staging the files and packing them: every staged folder gets
# rwxr-xr-x, since those cpack makes itself take the umask of whoever packs (a
# umask of 027 gave the .deb's /usr rwxr-x---).
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS staged)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endforeach()
