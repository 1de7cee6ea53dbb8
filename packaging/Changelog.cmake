# The package's changelog (Debian's format), for the version of this build:
# one entry, dated like the commit it was built from, listing the changes
# since the last tag (at most the last 30), each wrapped at 78 columns.
#   cmake -DSOURCE_DIR=... -DVERSION_FILE=.../version.txt -DMAINTAINER="..."
#         -DOUTPUT=changelog -P Changelog.cmake
foreach(var SOURCE_DIR VERSION_FILE MAINTAINER OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Changelog.cmake needs -D${var}=...")
  endif()
endforeach()
file(STRINGS "${VERSION_FILE}" version LIMIT_COUNT 1)

set(subjects "")
set(date "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%aD
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --tags --abbrev=0 --match "v[0-9]*"
                  OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE rc)
  set(range HEAD)
  if(rc EQUAL 0 AND tag)
    set(range "${tag}..HEAD")
  endif()
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log --no-merges -30 --format=%s ${range}
                  OUTPUT_VARIABLE subjects ERROR_QUIET)
endif()
if(NOT date)
  # A tarball: the time of the build, or the one a reproducible build asks for.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

# One bullet per change, its words wrapped so that no line passes 78 columns.
set(body "")
string(REPLACE ";" "," subjects "${subjects}")
string(REPLACE "\n" ";" subjects "${subjects}")
foreach(subject IN LISTS subjects)
  if(subject STREQUAL "")
    continue()
  endif()
  string(REPLACE " " ";" words "${subject}")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" width)
    if(width GREATER 78 AND NOT line MATCHES "^ +\\*?$")
      string(APPEND body "${line}\n")
      set(line "    ${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND body "${line}\n")
endforeach()
if(body STREQUAL "")
  set(body "  * Release ${version}.\n")
endif()

file(WRITE "${OUTPUT}"
  "pellator (${version}) stable; urgency=medium\n\n${body}\n -- ${MAINTAINER}  ${date}\n")
