# Run by ctest as a script: checks that each core library, and the simulator,
# reaches the folders below it and no other.
#
# The rows, bottom first, as the design draws them. A library may include the
# folders of the rows below its own; a folder in its own row or above must
# not be found at all. The simulator shares the codec and nothing above it.
#
#   4  app  gridform
#   3  pages  remote
#   2  shell  firmware  (the simulator)
#   1  link  trend
#   0  text  ui
set(ROW_text 0)
set(ROW_ui 0)
set(ROW_link 1)
set(ROW_trend 1)
set(ROW_shell 2)
set(ROW_firmware 2)
set(ROW_pages 3)
set(ROW_remote 3)
set(ROW_app 4)
set(ROW_gridform 4)
set(ROW_sim 2)
set(FOLDERS text ui link trend shell firmware pages remote app gridform)

include(${ROOTS_FILE})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# The first header of a folder, as a source outside the folder names it.
function(first_header folder out)
  if(folder STREQUAL "sim")
    file(GLOB headers RELATIVE ${SOURCE_DIR}/sim ${SOURCE_DIR}/sim/*.h)
  else()
    file(GLOB headers RELATIVE ${SOURCE_DIR}/core ${SOURCE_DIR}/core/${folder}/*.h)
  endif()
  list(SORT headers)
  list(GET headers 0 header)
  set(${out} ${header} PARENT_SCOPE)
endfunction()

# Preprocesses a probe that includes `header` with the include roots of
# `library`; `found` tells whether the include was found, `log` the output.
function(probe library header found log)
  string(MAKE_C_IDENTIFIER "${library}_${header}" name)
  set(source ${WORK_DIR}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(flags -std=c++20 -E)
  foreach(root ${ROOTS_${library}})
    list(APPEND flags -I${root})
  endforeach()
  execute_process(COMMAND ${CXX} ${flags} -o ${WORK_DIR}/${name}.i ${source}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${log} "${out}" PARENT_SCOPE)
  if(result EQUAL 0)
    set(${found} TRUE PARENT_SCOPE)
  else()
    set(${found} FALSE PARENT_SCOPE)
  endif()
endfunction()

foreach(own ${FOLDERS} sim)
  if(own STREQUAL "sim")
    set(library pellator_simulator)
  else()
    set(library pellator_${own})
  endif()
  if(NOT DEFINED ROOTS_${library})
    string(APPEND failures "${library}: the build wrote no include roots for it\n")
    continue()
  endif()

  # The probe itself works: the library's own headers are found and build.
  first_header(${own} header)
  probe(${library} ${header} found log)
  if(NOT found)
    string(APPEND failures "${library}: its own ${header} does not preprocess:\n${log}\n")
  endif()

  foreach(folder ${FOLDERS})
    if(folder STREQUAL own OR ROW_${folder} LESS ROW_${own})
      continue()
    endif()
    first_header(${folder} header)
    probe(${library} ${header} found log)
    if(found)
      string(APPEND failures "${library} reaches ${header} (row ${ROW_${folder}}, not below it)\n")
    elseif(NOT log MATCHES "${header}")
      string(APPEND failures "${library}: probing ${header} failed for another reason:\n${log}\n")
    endif()
  endforeach()
endforeach()

# A path that climbs out of its folder would pass by the include roots.
file(GLOB_RECURSE sources ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/sim/*.h
     ${SOURCE_DIR}/sim/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    if(line MATCHES "[\"<](/|[A-Za-z]:|.*\\.\\./)")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(APPEND failures "${name}: ${line} climbs past the include roots\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The layers do not hold:\n${failures}")
endif()
message(STATUS "Every core library and the simulator reach only the folders below them.")
