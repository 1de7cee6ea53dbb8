# Makes a man page from a program's --help text, so the two never disagree.
#   cmake -DPROGRAM=path -DNAME=pellator-cli -DSUMMARY="..." -DVERSION=4.3
#         -DOUTPUT=file.1
#         -P ManPage.cmake
# The help text goes in verbatim (its columns are laid out for a terminal), with
# the characters roff treats specially escaped.
foreach(var PROGRAM NAME SUMMARY VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help ERROR_VARIABLE help_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc}): ${help_err}")
endif()

string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# A line that starts with a dot or an apostrophe would be read as a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" name_escaped "${NAME}")
string(TOUPPER "${NAME}" title)
# The other program of the pair.
if(NAME STREQUAL "pellator-cli")
  set(other "pellator\\-sim")
else()
  set(other "pellator\\-cli")
endif()

set(page ".TH ${title} 1 \"\" \"Pellator ${VERSION}\" \"User Commands\"
.SH NAME
${name_escaped} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
.SH FILES
Beside the program when its directory can be written; installed, the
configuration in \\fI$XDG_CONFIG_HOME/pellator/\\fR (default \\fI~/.config/pellator/\\fR),
self\\-test reports in the documents folder's \\fIPellator/\\fR, language files and
the manual in \\fIshare/pellator/\\fR beside the program's \\fIbin/\\fR folder
(\\fI/usr/share/pellator/\\fR for the package). \\fBpellator\\-cli \\-\\-version\\fR shows the folders in use.
.SH SEE ALSO
.BR ${other} (1),
and the Pellator User Manual in \\fI/usr/share/pellator/\\fR.
")
file(WRITE ${OUTPUT} "${page}")
