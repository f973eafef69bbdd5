# Run by cpack on its staging directory before it packs the .deb: the manual
# pages compressed with gzip -9n (no name, no time stamp) and the changelog
# added as changelog.gz, as Debian wants of a package.
find_program(PELORIN_GZIP gzip REQUIRED)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE pages "${root}/*/share/man/man*/*.[1-9]")
file(GLOB_RECURSE copyrights "${root}/*/share/doc/pelorin/copyright")
if(NOT pages OR NOT copyrights)
  message(FATAL_ERROR "deb-staging: no manual page or no copyright file under ${root}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND "${PELORIN_GZIP}" -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(copyright IN LISTS copyrights)
  get_filename_component(docdir "${copyright}" DIRECTORY)
  execute_process(COMMAND "${PELORIN_GZIP}" -9nc "${CPACK_PELORIN_CHANGELOG}"
                  OUTPUT_FILE "${docdir}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
