# The version of this build, from the repository: the last tag vX.Y[.Z] and
# the commits since it (X.Y.N), or, before any tag, the project's version and
# the number of commits (4.3.N). So every build of a later commit is a later
# version, and apt upgrades one package with the next.
#
# Where there is no repository (a tarball made by the `dist` target), the
# VERSION file the tarball carries holds it; -DPELLATOR_VERSION=... overrides
# all of that for a packager with a version of their own.
#
# Run at build time, so that a build after new commits carries the new number
# without configuring again:
#   cmake -DSOURCE_DIR=... -DBASE=4.3 -DOUTPUT_DIR=... [-DPELLATOR_VERSION=...]
#         -P Version.cmake
# It writes OUTPUT_DIR/version.txt and OUTPUT_DIR/Version.cpp, each only when
# its text changes, so that an unchanged version rebuilds nothing.

function(pellator_find_version source_dir base out)
  if(PELLATOR_VERSION)
    set(${out} "${PELLATOR_VERSION}" PARENT_SCOPE)
    return()
  endif()
  find_program(PELLATOR_GIT git)
  if(PELLATOR_GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${PELLATOR_GIT}" -C "${source_dir}" describe --tags --long
                            --match "v[0-9]*"
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND described MATCHES "^v([0-9][0-9.]*)-([0-9]+)-g[0-9a-f]+$")
      set(${out} "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}" PARENT_SCOPE)
      return()
    endif()
    execute_process(COMMAND "${PELLATOR_GIT}" -C "${source_dir}" rev-list --count HEAD
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND count MATCHES "^[0-9]+$")
      set(${out} "${base}.${count}" PARENT_SCOPE)
      return()
    endif()
  endif()
  if(EXISTS "${source_dir}/VERSION")
    file(STRINGS "${source_dir}/VERSION" from_file LIMIT_COUNT 1)
    if(from_file MATCHES "^[0-9][0-9.]*$")
      set(${out} "${from_file}" PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${out} "${base}.0" PARENT_SCOPE)
endfunction()

function(pellator_write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(var SOURCE_DIR BASE OUTPUT_DIR)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "Version.cmake needs -D${var}=...")
    endif()
  endforeach()
  pellator_find_version("${SOURCE_DIR}" "${BASE}" version)
  pellator_write_if_changed("${OUTPUT_DIR}/version.txt" "${version}\n")
  string(CONCAT source
    "// Made by the build from the repository's history; not kept in it.\n"
    "#include \"BuildVersion.h\"\n\n"
    "namespace pel {\nconst std::string_view VersionString = \"${version}\";\n}\n")
  pellator_write_if_changed("${OUTPUT_DIR}/Version.cpp" "${source}")
endif()
