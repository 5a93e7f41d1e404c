# Manual pages written at build time by help2man from each program's own
# --help and --version, so that they never fall behind the help texts. A
# program whose help lists commands ("Commands:" then "  NAME  ...") gets each
# command's --help in a COMMANDS section. Without help2man the pages are left
# out, with a note: run.sh does not install it, package.sh and test.sh do.
include(GNUInstallDirs)
find_program(HELP2MAN_PROGRAM help2man)
find_program(GZIP_PROGRAM gzip)
if(NOT HELP2MAN_PROGRAM OR NOT GZIP_PROGRAM)
  message(STATUS "help2man or gzip not found: no manual pages")
endif()

# tonestack_man_page(TARGET SUMMARY SEE_ALSO...): TARGET's page in section 1,
# installed gzipped beside the others.
function(tonestack_man_page target summary)
  if(NOT HELP2MAN_PROGRAM OR NOT GZIP_PROGRAM)
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  # The sections no --help can give (synopsis, description, files) are
  # written by hand beside this file.
  set(extra ${PROJECT_SOURCE_DIR}/cmake/man/${target}.h2m)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
            "-DSUMMARY=${summary}" "-DSEE_ALSO=${ARGN}" -DPAGE=${page} -DEXTRA=${extra}
            -DHELP2MAN=${HELP2MAN_PROGRAM} -DGZIP=${GZIP_PROGRAM}
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/WriteManPage.cmake ${extra}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
