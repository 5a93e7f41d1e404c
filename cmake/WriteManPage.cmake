# cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DSEE_ALSO=a;b -DPAGE=out.1
#       -DEXTRA=page.h2m -DHELP2MAN=... -DGZIP=... -P WriteManPage.cmake
# Writes PAGE and PAGE.gz (see ManPages.cmake).

# Text shown as it stands in the page: roff's escape, minus signs and control
# lines neutralised.
function(as_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()

file(READ ${EXTRA} include_text)
string(APPEND include_text "\n")
string(FIND "${help}" "\nCommands:\n" at)
if(at GREATER -1)
  string(SUBSTRING "${help}" ${at} -1 listed)
  string(REGEX MATCHALL "\n  [a-z][a-z-]*  " commands "${listed}")
  string(APPEND include_text "[COMMANDS]\n")
  foreach(command IN LISTS commands)
    string(STRIP "${command}" command)
    execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE command_help RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${rc})")
    endif()
    as_roff("${command_help}" command_help)
    string(APPEND include_text ".SS ${command}\n.nf\n${command_help}.fi\n")
  endforeach()
endif()
if(SEE_ALSO)
  set(refs "")
  foreach(other IN LISTS SEE_ALSO)
    list(APPEND refs "\\fB${other}\\fR(1)")
  endforeach()
  list(JOIN refs ", " refs)
  string(REPLACE "-" "\\-" refs "${refs}")
  string(APPEND include_text "[SEE ALSO]\n${refs}\n")
endif()
file(WRITE ${PAGE}.include "${include_text}")

# help2man runs in the C locale unless told, and then turns the accented
# letters and the units' signs into question marks.
execute_process(COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --name=${SUMMARY}
                        --include=${PAGE}.include --output=${PAGE}.tmp ${PROGRAM}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM} (${rc})")
endif()
# The build folder's path, which help2man takes from the program's name, is
# no part of the page.
file(READ ${PAGE}.tmp page)
get_filename_component(dir ${PROGRAM} DIRECTORY)
string(REPLACE "${dir}/" "" page "${page}")
file(WRITE ${PAGE} "${page}")
file(REMOVE ${PAGE}.tmp)
execute_process(COMMAND ${GZIP} -9 -n -c ${PAGE} OUTPUT_FILE ${PAGE}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${PAGE} (${rc})")
endif()
